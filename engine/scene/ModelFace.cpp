/*
 * Copies, reads and writes a triangle face's stored indices, the 12-byte body of three vertex
 * indices, then the plane, part and group indices. Read and CopyFrom leave the corner, plane and
 * owner pointers untouched.
 */
#include "engine/scene/ModelFace.h"

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"

void ModelFace::CopyFrom(const ModelFace& other) {
    mTexture = other.mTexture;
    for (int k = 0; k < 3; ++k)
        mVertexIndices[k] = other.mVertexIndices[k];
    mPlaneIndex = other.mPlaneIndex;
    mPartIndex = other.mPartIndex;
    mGroupIndex = other.mGroupIndex;
}

bool ModelFace::Read(std::istream& in) {
    BoundedReader reader(in);
    uint16_t fields[6];
    // The six u16 fields are read in one call, and nothing is assigned unless all of them arrive.
    if (!reader.ReadArray(fields, 6))
        return false;
    for (int k = 0; k < 3; ++k)
        mVertexIndices[k] = fields[k];
    mPlaneIndex = fields[3];
    mPartIndex = fields[4];
    mGroupIndex = fields[5];
    return true;
}

bool ModelFace::Write(std::ostream& out) const {
    ByteWriter writer(out);
    writer.WriteArray<uint16_t>(mVertexIndices, 3);
    writer.Write<uint16_t>(mPlaneIndex);
    writer.Write<uint16_t>(mPartIndex);
    writer.Write<uint16_t>(mGroupIndex);
    return writer.Ok();
}
