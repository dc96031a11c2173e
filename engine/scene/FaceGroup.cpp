/*
 * Copies a face group's name, id and face indices, and reads or writes them as a string, a u32 id,
 * a u32 count and that many u16 indices. The count is checked against what the stream still holds
 * before the index array is sized.
 */
#include "engine/scene/FaceGroup.h"

#include "engine/scene/BodyCount.h"
#include "foundation/ByteWriter.h"

#include <istream>

void FaceGroup::CopyFrom(const FaceGroup& other) {
    mName = other.mName;
    mId = other.mId;
    mFaces = other.mFaces;
}

bool FaceGroup::Read(std::istream& in) {
    ReadString(in, mName);
    BoundedReader reader(in);
    uint32_t count = 0;
    if (!reader.Read(mId) || !reader.Read(count))
        return false;
    // Two bytes per index must remain, so a huge count fails here instead of allocating.
    if (!CheckBodyCount(reader, count, sizeof(uint16_t)))
        return false;
    // The read fills every index.
    if (!mFaces.SetSizeForBytes(static_cast<int32_t>(count)))
        return reader.Fail();
    return reader.ReadArray(mFaces.Items(), count);
}

// Writes in the same order and widths that Read expects; the answer is the writer's Ok.
bool FaceGroup::Write(std::ostream& out) const {
    ByteWriter writer(out);
    WriteString(writer.Stream(), mName);
    writer.Write<uint32_t>(mId);
    writer.Write<uint32_t>(static_cast<uint32_t>(mFaces.Count()));
    writer.WriteArray<uint16_t>(mFaces.Items(), static_cast<std::size_t>(mFaces.Count()));
    return writer.Ok();
}
