/*
 * Loads a QOB model file into a LitModel in a fixed order: the tag, the material list, then a
 * geometry chunk holding the vertex table and the parts. After that the model works out part state
 * changes, vertex lists and bounds. Every read goes through a BoundedReader, and each element
 * count is checked with CheckBodyCount against the bytes left before any array is sized for it.
 * The materials fill mSurfaces and mMaterials, which parts later index. The modelload helpers,
 * shared with other loaders, turn a material's texture name and the renderer's material record
 * into part attributes.
 */
#include "engine/scene/QOBLoader.h"

#include "engine/scene/BodyCount.h"
#include "engine/scene/ChunkHeader.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelFileBuffer.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/BoundedReader.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"
#include "renderer/MaterialRecord.h"
#include "renderer/Renderer.h"
#include "renderer/Surface.h"
#include "renderer/SurfaceManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <memory>
#include <utility>

namespace {

constexpr const char* kNotQob = "QOBLoader: File is not of type .QOB\n";

void LogLine(const char* text) {
    Log() << text;
    Log().Emit();
}

// Nearest byte of a 0..1 channel, kept within 0..255.
uint32_t ChannelByte(float value) {
    // NaN and values at or below 0 give 0, values at or above 1 give 255, and the rest round. For
    // example, 0.5 becomes 127.5, which rounds to 128.
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint32_t>(std::lround(scaled));
}

// Chooses the branch in ApplyMaterialRecord that uses a colour key for both keying and blending.
bool DrawsWithSoftwareRasteriser() {
    return gRenderer != nullptr && !gRenderer->IsHardware() && gRenderer->UsesSoftwareRasteriser();
}

} // namespace

namespace modelload {

int32_t TruncateToInt(float value) {
    // NaN, infinities and magnitudes of 2^31 or more give 0. Other values truncate, so 3.9 gives 3
    // and -3.9 gives -3.
    if (!(std::fabs(value) < 2147483648.0f))
        return 0;
    return static_cast<int32_t>(value);
}

Surface* SurfaceForTexture(const String& lowerName) {
    // The names are compared in lower case, so callers pass an already lower-cased name.
    if (lowerName.Length() == 0 || lowerName == "null" || lowerName == "none")
        return nullptr;
    if (gRenderer == nullptr || gRenderer->GetSurfaceManager() == nullptr)
        return nullptr;
    Surface* surface = gRenderer->GetSurfaceManager()->GetSurface(FileName(lowerName), 1);
    // A surface that was found is loaded through the renderer before it is returned.
    if (surface != nullptr)
        gRenderer->LoadSurface(surface, 0);
    return surface;
}

bool ReadMaterialTexture(BoundedReader& in, String& lowerName, Surface*& surface) {
    // surface is cleared first, so a failed string read leaves it null.
    surface = nullptr;
    if (!ReadString(in.Stream(), lowerName))
        return false;
    lowerName.ToLower();
    surface = SurfaceForTexture(lowerName);
    return true;
}

void ApplyGreyLevel(Surface* surface, const String& lowerName, float grey) {
    const char* text = lowerName.Text();
    // A name with no text counts as not containing "none".
    if (surface != nullptr && grey > 0.0f && (text == nullptr || std::strstr(text, "none") == nullptr))
        surface->SetFlatColour(true, grey);
}

void ApplyMaterialRecord(ModelMesh& part, Surface* surface, uint32_t& textureState, uint32_t& filter,
                         bool depthWithBlend) {
    // Without a surface, a renderer or a record, textureState and filter keep the caller's values.
    if (surface == nullptr || gRenderer == nullptr)
        return;
    const MaterialRecord* record = gRenderer->FindMaterial(surface->GetName());
    if (record == nullptr)
        return;
    const uint32_t red = ChannelByte(record->mColourKey.r);
    const uint32_t green = ChannelByte(record->mColourKey.g);
    const uint32_t blue = ChannelByte(record->mColourKey.b);
    const bool keyed = (record->mFlags & MaterialRecord::kColourKey) != 0;
    const bool blended = (record->mFlags & MaterialRecord::kAlphaBlend) != 0;
    // In software a colour key stands in for blending: a keyed or blended record gets a key and a
    // LessEqual depth attribute. A record with neither flag adds nothing.
    if (DrawsWithSoftwareRasteriser()) {
        // The software rasteriser keys what it would blend: magenta when no key is given.
        if (keyed || blended) {
            if (keyed)
                part.AddAttribute(gRenderer->GetColorKeyAttribute(StateSwitch::On, red, green, blue));
            else
                part.AddAttribute(gRenderer->GetColorKeyAttribute(StateSwitch::On, 255, 0, 255));
            part.AddAttribute(gRenderer->GetZBufferAttribute(1, ZFunction::LessEqual, 0, 0, 0));
            part.mDeferred = 1;
            textureState = kTextureStateKeyed;
        }
    } else {
        // On hardware, keying and blending are added independently. A record with both flags gets
        // both attributes, and either one makes the state keyed.
        if (keyed) {
            part.AddAttribute(gRenderer->GetColorKeyAttribute(StateSwitch::On, red, green, blue));
            textureState = kTextureStateKeyed;
        }
        if (blended) {
            part.AddAttribute(gRenderer->GetAlphaBlendAttribute(StateSwitch::On, BlendFactor::SourceAlpha,
                                                                BlendFactor::InvSourceAlpha));
            if (depthWithBlend)
                part.AddAttribute(gRenderer->GetZBufferAttribute(1, ZFunction::LessEqual, 0, 0, 0));
            part.mDeferred = 1;
            textureState = kTextureStateKeyed;
        }
    }
    // Once a record is found, the filter is always rewritten, whichever branch ran.
    filter = (record->mFlags & MaterialRecord::kMipmap) != 0 ? kFilterMipmapped : kFilterPlain;
}

} // namespace modelload

void QOBLoader::ResetMaterials() {
    mSurfaces.SetSize(0);
    mMaterials.SetSize(0);
}

bool QOBLoader::Load(const FileName& path, LitModel& model, bool resolve) {
    FileName file(path);
    // The file locator runs only with resolve. Without a renderer, resolving fails at once.
    if (resolve && (gRenderer == nullptr || !gRenderer->FindFile(file, path)))
        return false;
    ModelFileBuffer buffer;
    // A file that cannot be read (an empty one among them) holds no tag.
    if (!buffer.Open(file)) {
        // The tables are emptied here as well, because LoadStream, which would reset them, is
        // never reached.
        ResetMaterials();
        LogLine(kNotQob);
        return false;
    }
    std::istream stream(&buffer);
    return LoadStream(stream, model);
}

bool QOBLoader::LoadStream(std::istream& stream, LitModel& model) {
    // The reset comes before any read, so even a load that fails early starts from empty tables.
    ResetMaterials();
    BoundedReader in(stream);
    if (!CheckHeader(in)) {
        LogLine(kNotQob);
        return false;
    }
    if (!LoadMaterials(in)) {
        LogLine("QOBLoader: Problem loading materials.\n");
        return false;
    }
    if (!LoadGeometry(in, model)) {
        LogLine("QOBLoader: Problem loading geometry.\n");
        return false;
    }
    // These run only after every chunk has been read, since they work from the full set of parts
    // and vertex records.
    model.ComputePartStateChanges();
    model.BuildVertexListsAndBounds();
    return true;
}

bool QOBLoader::CheckHeader(BoundedReader& in) {
    String tag;
    // A tag whose text is null fails like a read error.
    if (!ReadString(in.Stream(), tag) || tag.Text() == nullptr)
        return false;
    // The tag's count includes its NUL; a tag without one is still text up to the count.
    return std::strstr(tag.Text(), "BeginModel") != nullptr;
}

bool QOBLoader::LoadMaterials(BoundedReader& in) {
    ChunkHeader header;
    if (!ReadChunkHeader(in, header) || header.mId != chunkid::kMaterialList) {
        LogLine("QOBLoader: Invalid material list header.\n");
        return false;
    }
    // An empty material chunk fails, but a chunk that lists 0 materials succeeds with empty
    // tables.
    if (header.mSize == 0)
        return false;
    uint32_t count = 0;
    if (!in.Read(count))
        return false;
    if (count == 0)
        return true;
    // A material takes at least its header (12 bytes) and its record (69 bytes).
    if (!CheckBodyCount(in, count, 12 + 69))
        return false;
    // Both tables are sized before the loop so LoadMaterial can store by index. A failed
    // allocation is reported through in.Fail().
    if (!mSurfaces.SetSize(static_cast<int32_t>(count)) || !mMaterials.SetSize(static_cast<int32_t>(count)))
        return in.Fail();
    for (uint32_t i = 0; i < count; ++i) {
        // The progress callback runs once per material.
        Progress();
        if (!ReadChunkHeader(in, header) || header.mId != chunkid::kMaterialEntry) {
            LogLine("QOBLoader: Error reading material header.\n");
            return false;
        }
        if (!LoadMaterial(in, i)) {
            Log() << "QOBLoader: Unable to load material [" << i << "]\n";
            Log().Emit();
            return false;
        }
    }
    return true;
}

bool QOBLoader::LoadMaterial(BoundedReader& in, uint32_t index) {
    String name;
    Surface* surface = nullptr;
    if (!modelload::ReadMaterialTexture(in, name, surface))
        return false;
    // The surface is stored before the rest of the record is read. A record cut short still leaves
    // it in the table, though the load then fails.
    mSurfaces[static_cast<int32_t>(index)] = surface;

    float reserved = 0.0f;
    float grey = 0.0f;
    uint32_t reservedWord = 0;
    float colours[12];
    float power = 0.0f;
    uint8_t reservedByte = 0;
    // Record layout after the name: a float, the grey level, a word, three RGBA colours (12
    // floats), the power and a byte.
    if (!in.Read(reserved) || !in.Read(grey) || !in.Read(reservedWord) || !in.ReadArray(colours, 12) ||
        !in.Read(power) || !in.Read(reservedByte))
        return false;
    modelload::ApplyGreyLevel(surface, name, grey);
    // Colour A (colours 0..3) is not used.
    MaterialColours& block = mMaterials[static_cast<int32_t>(index)];
    // Colours 4..7 become the diffuse colour and 8..11 the specular. The ambient colour is always
    // white, whatever the file says.
    block.mDiffuse = Colour(colours[4], colours[5], colours[6], colours[7]);
    block.mAmbient = Colour(1.0f, 1.0f, 1.0f, 1.0f);
    block.mSpecular = Colour(colours[8], colours[9], colours[10], colours[11]);
    // The power is truncated toward zero, so 12.7 gives 12.
    block.mPower = static_cast<uint32_t>(modelload::TruncateToInt(power));
    return true;
}

bool QOBLoader::LoadGeometry(BoundedReader& in, LitModel& model) {
    ChunkHeader header;
    if (!ReadChunkHeader(in, header) || header.mId != chunkid::kGeometry || header.mSize == 0) {
        LogLine("QOBLoader: Error reading geometry header.\n");
        return false;
    }
    // This word is read only to move past it.
    uint32_t skipped = 0;
    if (!in.Read(skipped))
        return false;
    // The nested model-body chunk supplies the version passed on to the body reader.
    if (!ReadChunkHeader(in, header) || header.mId != chunkid::kModelBody) {
        LogLine(kNotQob);
        return false;
    }
    if (header.mSize == 0)
        return false;
    Progress();
    return ReadGeometryBody(in, model, header.mVersion);
}

bool QOBLoader::ReadGeometryBody(BoundedReader& in, LitModel& model, uint32_t version) {
    // Vertices come first because ReadPart checks corner indices against the number of vertex
    // records.
    return ReadVertices(in, model) && ReadParts(in, model, version);
}

bool QOBLoader::ReadVertices(BoundedReader& in, LitModel& model) {
    uint32_t count = 0;
    // Each vertex takes three floats, 12 bytes.
    if (!in.Read(count) || !CheckBodyCount(in, count, 12))
        return false;
    ++model.mChangeCounters[1];
    // One read of the whole table (its size was checked against the bytes left), then each new
    // record made with its position and the defaults of the rest; records the model held take
    // the position only.
    mVertexScratch.resize(size_t{count} * 3);
    if (!in.ReadArray(mVertexScratch.data(), uint64_t{count} * 3))
        return false;
    const float* xyz = mVertexScratch.data();
    // held counts the records that exist both before and after the resize. If the model held 10
    // and the file has 4, held is 4, the table shrinks to 4 and the loop rewrites positions 0..3.
    // If the model held 4 and the file has 10, records 4..9 come from the lambda and the loop
    // rewrites 0..3.
    const int32_t held = std::min(model.mVertexRecords.Count(), static_cast<int32_t>(count));
    if (!model.mVertexRecords.SetSizeWith(static_cast<int32_t>(count), [xyz](int32_t i) {
            TransformedVertex record;
            record.mPosition = Vector3(xyz[size_t(i) * 3], xyz[size_t(i) * 3 + 1], xyz[size_t(i) * 3 + 2]);
            return record;
        }))
        return in.Fail();
    for (int32_t i = 0; i < held; ++i)
        model.mVertexRecords[i].mPosition =
            Vector3(xyz[size_t(i) * 3], xyz[size_t(i) * 3 + 1], xyz[size_t(i) * 3 + 2]);
    return true;
}

bool QOBLoader::ReadParts(BoundedReader& in, LitModel& model, uint32_t version) {
    uint32_t count = 0;
    // The shortest part: material index, face count and part vertex count.
    if (!in.Read(count) || !CheckBodyCount(in, count, 12))
        return false;
    // The old parts are dropped only after the part count has passed its check. The colour-mode
    // attribute is added to the model itself, not to a part.
    model.ClearParts();
    if (gRenderer != nullptr)
        model.AddAttribute(
            gRenderer->GetColorModeAttribute(ColourMode::LayerColour, Colour(0.0f, 0.0f, 0.0f, 1.0f), 1.0f));
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadPart(in, model, i, version))
            return false;
    }
    return true;
}

bool QOBLoader::ReadPart(BoundedReader& in, LitModel& model, uint32_t, uint32_t) {
    // The part joins the model before any of it is read, so a failed read leaves a partly filled
    // part in the model.
    auto owned = std::make_unique<ModelMesh>();
    ModelMesh& part = *owned;
    model.AddPart(std::move(owned));

    uint32_t material = 0;
    if (!in.Read(material))
        return false;
    // With kNoMaterial, a part gets no material or texture attribute.
    if (material != kNoMaterial) {
        // The index is checked against the materials of this file only.
        if (material >= MaterialCount()) {
            LogLine("QOBLoader: Invalid material index.\n");
            return in.Fail();
        }
        uint32_t textureState = modelload::kTextureStatePlain;
        uint32_t filter = modelload::kFilterPlain;
        Surface* surface = mSurfaces[static_cast<int32_t>(material)];
        if (gRenderer != nullptr) {
            // Attribute order: the material, then what the record adds, then the texture with the
            // final state and filter.
            part.AddAttribute(gRenderer->GetMaterialAttribute(mMaterials[static_cast<int32_t>(material)]));
            modelload::ApplyMaterialRecord(part, surface, textureState, filter, true);
            part.AddAttribute(gRenderer->GetTextureAttribute(surface, textureState, 0, filter));
        }
    }

    uint32_t faces = 0;
    // Per face: a plane (16 bytes) and two index triples (12 bytes).
    if (!in.Read(faces) || !CheckBodyCount(in, faces, 28))
        return false;
    // faces × 3 is computed in 64 bits before narrowing. The count was already bounded by the
    // bytes left.
    const int32_t corners = static_cast<int32_t>(uint64_t{faces} * 3);
    part.mTriangleCount = faces;
    // The reads below fill every entry: the counts were checked against the bytes left.
    if (!part.mPlanes.SetSizeForBytes(static_cast<int32_t>(faces)) ||
        !part.mModelIndices.SetSizeForOverwrite(corners) || !part.mPartIndices.SetSizeForOverwrite(corners))
        return in.Fail();
    static_assert(sizeof(Plane) == 16);
    // Each plane is read as four floats straight into the array, a layout the static_assert pins.
    if (!in.ReadArray(reinterpret_cast<float*>(part.mPlanes.Items()), uint64_t{faces} * 4) ||
        !in.ReadArray(part.mModelIndices.Items(), static_cast<uint64_t>(corners)) ||
        !in.ReadArray(part.mPartIndices.Items(), static_cast<uint64_t>(corners)))
        return false;

    uint32_t vertices = 0;
    // Per part vertex: a normal (12), texture coordinates (8) and a colour (16).
    if (!in.Read(vertices) || !CheckBodyCount(in, vertices, 36))
        return false;
    const uint32_t records = static_cast<uint32_t>(model.mVertexRecords.Count());
    const uint16_t* modelIndices = part.mModelIndices.Items();
    const uint16_t* partIndices = part.mPartIndices.Items();
    // Indices are checked before the per-vertex arrays are read, so no part keeps an index beyond
    // the model's vertex records or its own vertex count.
    if (!CornerIndicesWithin(modelIndices, partIndices, static_cast<uint64_t>(corners), records, vertices)) {
        LogLine("QOBLoader: Invalid vertex index.\n");
        return in.Fail();
    }
    const int32_t n = static_cast<int32_t>(vertices);
    part.mVertexCount = vertices;
    part.mPartVertexCount = vertices;
    part.mLayerCount = 1;
    static_assert(sizeof(Vector3) == 12);
    if (!part.mNormals.SetSizeForBytes(n) || !part.mTexCoords.SetSizeForBytes(n) ||
        !part.mColours.SetSizeForBytes(n))
        return in.Fail();
    if (!in.ReadArray(reinterpret_cast<float*>(part.mNormals.Items()), uint64_t{vertices} * 3) ||
        !in.ReadArray(reinterpret_cast<float*>(part.mTexCoords.Items()), uint64_t{vertices} * 2) ||
        !in.ReadArray(reinterpret_cast<float*>(part.mColours.Items()), uint64_t{vertices} * 4))
        return false;

    // With a gamma of 1, the colours are left as read.
    if (gRenderer != nullptr && gRenderer->GetGamma() != 1.0f) {
        const uint8_t* table = gRenderer->GetGammaTable();
        constexpr float kByteScale = 0.003921569f;
        // Each RGB channel becomes a byte from 0 to 255 that indexes the gamma table, and the
        // result is scaled back by about 1/255. For example, 0.5 uses entry 128. Alpha is left
        // unchanged.
        for (Colour& c : part.mColours) {
            c.r = table[ChannelByte(c.r)] * kByteScale;
            c.g = table[ChannelByte(c.g)] * kByteScale;
            c.b = table[ChannelByte(c.b)] * kByteScale;
        }
    }
    return true;
}
