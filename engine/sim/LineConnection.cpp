/*
 * Keeps a walk's node indices in an array sized once, and writes a connection as its count, that
 * many int32 indices, its length and its two line indices. Read checks the count against the
 * reader's remaining bytes before SetPointCount allocates, so an oversized count ends in Fail
 * without allocating.
 */
#include "engine/sim/LineConnection.h"

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"

bool LineConnection::SetPointCount(int32_t n) {
    if (mPoints || n < 1)
        return false;
    // make_unique value-initialises the array, so indices never set read as 0.
    mPoints = std::make_unique<int32_t[]>(static_cast<std::size_t>(n));
    mCount = n;
    return true;
}

bool LineConnection::SetPoint(int32_t i, int32_t index) {
    if (i < 0 || i >= mCount || index < 0)
        return false;
    mPoints[i] = index;
    return true;
}

bool LineConnection::GetPoint(int32_t i, int32_t& index) const {
    if (i < 0 || i >= mCount)
        return false;
    index = mPoints[i];
    return true;
}

bool LineConnection::Write(std::ostream& out) const {
    ByteWriter writer(out);
    writer.Write(mCount);
    if (mCount > 0)
        writer.WriteArray(mPoints.get(), static_cast<uint64_t>(mCount));
    writer.Write(mLength);
    writer.Write(mLineA);
    writer.Write(mLineB);
    return writer.Ok();
}

bool LineConnection::Read(BoundedReader& in) {
    int32_t count = 0;
    if (!in.Read(count))
        return false;
    if (count < 0 || !in.Fits(static_cast<uint64_t>(count), sizeof(int32_t)))
        return in.Fail();
    // A count of 0 reads no array, as Write writes none for it.
    if (count >= 1) {
        if (!SetPointCount(count) || !in.ReadArray(mPoints.get(), static_cast<uint64_t>(count)))
            return in.Fail();
    }
    return in.Read(mLength) && in.Read(mLineA) && in.Read(mLineB);
}

LineConnection* LineConnectionList::Add() {
    // The list owns each connection, so the pointer stays valid until Clear, whatever later Adds
    // do to the vector.
    mItems.push_back(std::make_unique<LineConnection>());
    return mItems.back().get();
}

LineConnection* LineConnectionList::Get(int32_t i) const {
    if (i < 0 || i >= Count())
        return nullptr;
    return mItems[static_cast<std::size_t>(i)].get();
}
