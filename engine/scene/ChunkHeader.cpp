/*
 * Reads a header's size, id and name, and takes a second name when the first is the Version
 * marker; SkipChunk never skips past the end of the stream.
 */
#include "engine/scene/ChunkHeader.h"

#include "foundation/BoundedReader.h"

#include <istream>

bool ReadChunkHeader(BoundedReader& in, ChunkHeader& header) {
    // Reset, so a header without the marker reads as version 0.
    header.mVersion = 0;
    if (!in.Read(header.mSize) || !in.Read(header.mId))
        return false;
    if (!ReadString(in.Stream(), header.mName))
        return false;
    if (header.mName == "Version") {
        if (!in.Read(header.mVersion))
            return false;
        if (!ReadString(in.Stream(), header.mName))
            return false;
    }
    return in.Ok();
}

void SkipChunk(BoundedReader& in, const ChunkHeader& header) {
    const uint64_t left = in.BytesLeft();
    in.Skip(header.mSize < left ? header.mSize : left);
}
