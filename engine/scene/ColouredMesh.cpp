/*
 * Reads and writes a mesh's per-vertex colours and texture-coordinate layers, which come after the
 * drawable body and two flag bytes. Reading first tries a fast path over bytes the reader can show
 * in memory, checking both counts against those bytes before copying anything. Otherwise it reads
 * field by field and checks each count before allocating. ColoursChanged and VertexDataChanged
 * bump separate change counters.
 */
#include "engine/scene/ColouredMesh.h"

#include "engine/scene/BodyCount.h"
#include "foundation/ByteWriter.h"

#include <istream>
#include <limits>
#include <ostream>

bool ColouredMesh::Read(std::istream& in) {
    BoundedReader reader(in);
    return ReadColouredMesh(reader);
}

bool ColouredMesh::ReadColouredMesh(BoundedReader& reader) {
    if (!ReadDrawable(reader))
        return false;
    if (!reader.Read(mHasColours) || !reader.Read(mHasTexCoords))
        return false;
    uint32_t vertexCount = 0;
    uint32_t layerCount = 0;
    if (!ReadColourLayers(reader, vertexCount, layerCount))
        return false;
    // The vertex count is stored only after both tables were read.
    mVertexCount = vertexCount;
    return true;
}

bool ColouredMesh::ReadColourLayers(BoundedReader& reader, uint32_t& vertexCount, uint32_t& layerCount) {
    // Over memory, both tables with their counts decoded where they lie when they are all there;
    // otherwise field by field, failing where the bytes run out.
    uint64_t available = 0;
    const unsigned char* bytes = reader.Peek(available);
    if (bytes != nullptr && available >= 8) {
        constexpr uint64_t kMaxCount = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
        // Layout: a u32 vertex count, four floats per colour, a u32 layer count, then vertices ×
        // layers texture coordinates of two floats each.
        const uint32_t vertices = LittleEndianAt<uint32_t>(bytes);
        const uint64_t colourBytes = uint64_t{vertices} * sizeof(Colour);
        // The subtraction is safe only because available was checked to be at least 8.
        if (vertices <= kMaxCount && colourBytes <= available - 8) {
            const uint32_t layers = LittleEndianAt<uint32_t>(bytes + 4 + colourBytes);
            const uint64_t pairs = uint64_t{vertices} * layers;
            // The remaining bytes are divided rather than the pair count multiplied, so a huge
            // layer count cannot overflow the check.
            if (pairs <= kMaxCount && pairs <= (available - 8 - colourBytes) / sizeof(TexCoord)) {
                vertexCount = vertices;
                if (!SizeForTable(mColours, vertices)) {
                    // Before failing, the reader is moved past the fields already decoded, which
                    // is where the field-by-field path would stop.
                    reader.Consume(4);
                    return reader.Fail();
                }
                CopyFields(reinterpret_cast<float*>(mColours.Items()), bytes + 4, uint64_t{vertices} * 4);
                layerCount = layers;
                if (!SizeForTable(mTexCoords, pairs)) {
                    reader.Consume(8 + colourBytes);
                    return reader.Fail();
                }
                CopyFields(reinterpret_cast<float*>(mTexCoords.Items()), bytes + 8 + colourBytes, pairs * 2);
                mLayerCount = layers;
                return reader.Consume(8 + colourBytes + pairs * sizeof(TexCoord));
            }
        }
    }
    // Each count is checked against the bytes left before anything is allocated, so a corrupt
    // count fails the read instead of allocating.
    if (!reader.Read(vertexCount) || !CheckBodyCount(reader, vertexCount, sizeof(Colour)))
        return false;
    if (!SizeForTable(mColours, vertexCount))
        return reader.Fail();
    if (!reader.ReadArray(reinterpret_cast<float*>(mColours.Items()), uint64_t{vertexCount} * 4))
        return false;
    if (!reader.Read(layerCount))
        return false;
    // The product of two 32-bit counts fits in 64 bits; CheckBodyCount rejects it above the 32-bit
    // signed limit.
    const uint64_t pairs = uint64_t{vertexCount} * layerCount;
    if (!CheckBodyCount(reader, pairs, sizeof(TexCoord)))
        return false;
    if (!SizeForTable(mTexCoords, pairs))
        return reader.Fail();
    if (!reader.ReadArray(reinterpret_cast<float*>(mTexCoords.Items()), pairs * 2))
        return false;
    mLayerCount = layerCount;
    return true;
}

bool ColouredMesh::Write(std::ostream& out) {
    if (!Drawable::Write(out))
        return false;
    ByteWriter writer(out);
    writer.Write<uint8_t>(mHasColours);
    writer.Write<uint8_t>(mHasTexCoords);
    return WriteColourLayers(out, mVertexCount);
}

bool ColouredMesh::WriteColourLayers(std::ostream& out, uint32_t vertexCount) {
    const uint64_t pairs = uint64_t{vertexCount} * mLayerCount;
    // Refuses counts that claim more entries than the arrays hold, so nothing past them is
    // written.
    if (vertexCount > static_cast<uint32_t>(mColours.Count()) ||
        pairs > static_cast<uint64_t>(mTexCoords.Count()))
        return false;
    ByteWriter writer(out);
    writer.Write<uint32_t>(vertexCount);
    writer.WriteArray<float>(reinterpret_cast<const float*>(mColours.Items()), std::size_t{vertexCount} * 4);
    writer.Write<uint32_t>(mLayerCount);
    writer.WriteArray<float>(reinterpret_cast<const float*>(mTexCoords.Items()),
                             static_cast<std::size_t>(pairs) * 2);
    return writer.Ok();
}

void ColouredMesh::ColoursChanged() {
    ++mColourVersion;
}

void ColouredMesh::VertexDataChanged() {
    ++mVertexDataVersion;
}

void ColouredMesh::SetAllColours(const Colour& colour) {
    // Neither setter bumps the colour version.
    for (Colour& c : mColours)
        c = colour;
}

void ColouredMesh::SetColour(uint32_t index, const Colour& colour) {
    // Out-of-range indices are ignored.
    if (index < static_cast<uint32_t>(mColours.Count()))
        mColours[static_cast<int32_t>(index)] = colour;
}

void ColouredMesh::CopyFrom(const ColouredMesh& other) {
    if (this == &other)
        return;
    // Copies the data and counts but not the two change counters.
    Drawable::operator=(other);
    mHasColours = other.mHasColours;
    mHasTexCoords = other.mHasTexCoords;
    mVertexCount = other.mVertexCount;
    mColours = other.mColours;
    mTexCoords = other.mTexCoords;
    mLayerCount = other.mLayerCount;
}
