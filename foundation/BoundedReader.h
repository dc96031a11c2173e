#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <istream>

#include "foundation/ExactCast.h"
#include "foundation/MemoryStreamBuffer.h"
#include <type_traits>
#include <typeinfo>
#include <vector>

// Little-endian field reads from a binary stream (as a rule a MappedFileStream) that check every
// size taken from the file against the bytes still in the stream, so a damaged count fails the
// read instead of overrunning or allocating without bound. A failed read fails the stream, and
// every read after it fails too. Over a MemoryStreamBuffer (a mapped or read-whole file) a field
// is copied straight from the buffer's bytes, moving the buffer's own position, so that a reader
// may mix field reads with reads of its own through Stream().
//
//     BoundedReader in(*stream.Stream());
//     uint32_t count = 0;
//     if (!in.Read(count) || !in.Fits(count, sizeof(Vertex))) return false;
// A little-endian field of T from bytes already read and checked in one block (a fixed-size
// record read whole): the decoding every read of the reader uses.
template <typename T>
T LittleEndianAt(const unsigned char* bytes) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "fields are read one by one");
    unsigned char field[sizeof(T)];
    std::memcpy(field, bytes, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(field, field + sizeof(T));
    T value;
    std::memcpy(&value, field, sizeof(T));
    return value;
}

class BoundedReader {
public:
    explicit BoundedReader(std::istream& in) : mIn(in) {
        std::streambuf* buffer = in.rdbuf();
        if (!buffer)
            return;
        // Readers nest one per record part, so the exact type is tried before the cast.
        mMemory = ExactOrDynamicCast<MemoryStreamBuffer>(buffer);
        if (mMemory != nullptr)
            return;
        const auto here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
        const auto end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
        if (here != std::streampos(-1) && end != std::streampos(-1)) {
            buffer->pubseekpos(here, std::ios::in);
            mEnd = static_cast<int64_t>(end);
        }
    }

    std::istream& Stream() { return mIn; }
    bool Ok() const { return !mIn.fail(); }

    // Bytes from the read position to the end: 0 once the stream has failed, and for a stream
    // that cannot seek, whose length is unknown.
    uint64_t BytesLeft() const {
        if (mMemory != nullptr)
            return mIn.fail() ? 0 : mMemory->Available();
        if (mIn.fail() || mEnd < 0)
            return 0;
        const auto here = mIn.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
        if (here == std::streampos(-1) || static_cast<int64_t>(here) > mEnd)
            return 0;
        return static_cast<uint64_t>(mEnd - static_cast<int64_t>(here));
    }

    // Whether count items of itemSize bytes are still in the stream; does not fail it.
    bool Fits(uint64_t count, uint64_t itemSize) const {
        const uint64_t left = BytesLeft();
        return itemSize == 0 || count <= left / itemSize;
    }

    template <typename T>
    bool Read(T& value) {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "fields are read one by one");
        // The common case over memory: a good stream with the field's bytes all there.
        if (mMemory != nullptr && mIn.rdstate() == std::ios::goodbit && mMemory->Available() >= sizeof(T)) {
            value = LittleEndianAt<T>(reinterpret_cast<const unsigned char*>(mMemory->Next()));
            mMemory->Advance(sizeof(T));
            return true;
        }
        unsigned char bytes[sizeof(T)];
        if (!ReadExact(bytes, sizeof(T)))
            return false;
        value = LittleEndianAt<T>(bytes);
        return true;
    }

    // count fields of T in one piece; fails without reading when they are not all there.
    template <typename T>
    bool ReadArray(T* items, uint64_t count) {
        static_assert(std::is_arithmetic_v<T>, "arrays of plain fields only");
        // The common case over memory, as in Read.
        if constexpr (std::endian::native == std::endian::little) {
            if (mMemory != nullptr && mIn.rdstate() == std::ios::goodbit &&
                count <= mMemory->Available() / sizeof(T)) {
                if (count != 0)
                    std::memcpy(items, mMemory->Next(), count * sizeof(T));
                mMemory->Advance(count * sizeof(T));
                return true;
            }
        }
        if (!Fits(count, sizeof(T)))
            return Fail();
        if (!ReadExact(items, count * sizeof(T)))
            return false;
        if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
            auto* bytes = reinterpret_cast<unsigned char*>(items);
            for (uint64_t i = 0; i < count; ++i)
                std::reverse(bytes + i * sizeof(T), bytes + (i + 1) * sizeof(T));
        }
        return true;
    }

    bool ReadBytes(void* data, uint64_t size) {
        if (!Fits(size, 1))
            return Fail();
        return ReadExact(data, size);
    }

    // size bytes for the caller to decode: where the stream is over memory, the bytes where
    // they lie (valid while the stream's bytes are), otherwise a copy in scratch. Checked and
    // failing as ReadBytes.
    bool ReadView(const unsigned char*& bytes, uint64_t size, std::vector<unsigned char>& scratch) {
        if (!Fits(size, 1))
            return Fail();
        if (mMemory == nullptr) {
            scratch.resize(size);
            bytes = scratch.data();
            return ReadExact(scratch.data(), size);
        }
        if (mIn.fail())
            return false;
        // As ReadExact: a stream at its end fails.
        if (!mIn.good()) {
            mIn.setstate(std::ios::eofbit | std::ios::failbit);
            return false;
        }
        bytes = reinterpret_cast<const unsigned char*>(mMemory->Next());
        mMemory->Advance(size);
        return true;
    }

    // For a decoder of many small fields: over memory and a good stream, the bytes from the read
    // position to the end where they lie (valid while the stream's bytes are), their number in
    // available; the decoder checks every field against that number itself, then passes over what
    // it used with Skip. Null, with available 0, on any other stream or state: the caller reads
    // field by field.
    const unsigned char* Peek(uint64_t& available) const {
        available = 0;
        if (mMemory == nullptr || mIn.rdstate() != std::ios::goodbit)
            return nullptr;
        available = mMemory->Available();
        return reinterpret_cast<const unsigned char*>(mMemory->Next());
    }

    // Passes over size of the bytes Peek handed out, which the decoder has checked against its
    // available; fails like Skip on anything more.
    bool Consume(uint64_t size) {
        if (mMemory == nullptr || size > mMemory->Available() || mIn.rdstate() != std::ios::goodbit)
            return Skip(size);
        mMemory->Advance(size);
        return true;
    }

    bool Skip(uint64_t size) {
        if (!Fits(size, 1))
            return Fail();
        if (mMemory != nullptr) {
            if (mIn.rdstate() != std::ios::goodbit)
                mIn.clear(mIn.rdstate() & ~std::ios::eofbit);
            if (mIn.fail())
                return false;
            mMemory->Advance(size);
            return true;
        }
        mIn.seekg(static_cast<std::streamoff>(size), std::ios::cur);
        return Ok();
    }

    // For a value the caller finds out of range: fails the stream, returns false.
    bool Fail() {
        mIn.setstate(std::ios::failbit);
        return false;
    }

private:
    bool ReadExact(void* data, uint64_t size) {
        if (mIn.fail())
            return false;
        if (mMemory != nullptr) {
            // As istream::read: a stream at its end fails, and a short read takes what is left.
            const uint64_t available = mMemory->Available();
            if (!mIn.good() || available < size) {
                mMemory->Advance(mIn.good() ? available : 0);
                mIn.setstate(std::ios::eofbit | std::ios::failbit);
                return false;
            }
            // An empty table may have no storage at all.
            if (size != 0)
                std::memcpy(data, mMemory->Next(), size);
            mMemory->Advance(size);
            return true;
        }
        mIn.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
        if (static_cast<uint64_t>(mIn.gcount()) != size)
            return Fail();
        return true;
    }

    std::istream& mIn;
    MemoryStreamBuffer* mMemory = nullptr;
    int64_t mEnd = -1;
};
