#pragma once

#include "foundation/GrowArray.h"
#include "renderer/MaterialColours.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

class BoundedReader;
class FileName;
class LitModel;
class ModelMesh;
class String;
class Surface;

// Reads QOB model files into a LitModel: a tag containing "BeginModel", the material list and
// the geometry chunk with the model body. Also the base of the KOB loader, whose body reader
// reuses ReadGeometryBody. The loader owns neither the surfaces (the renderer's surface manager
// does) nor the model it fills; a failed load leaves the model partly filled for the caller to
// delete.
class QOBLoader {
public:
    using ProgressCallback = void (*)();
    static constexpr uint32_t kNoMaterial = 0xFFFFFFFF;

    QOBLoader() = default;
    QOBLoader(const QOBLoader&) = delete;
    QOBLoader& operator=(const QOBLoader&) = delete;
    virtual ~QOBLoader() = default;

    // With resolve the path is first found through the renderer's file locator; a path it
    // cannot find fails without a message.
    bool Load(const FileName& path, LitModel& model, bool resolve);
    // The same from a stream holding the whole file.
    bool LoadStream(std::istream& stream, LitModel& model);

    virtual bool CheckHeader(BoundedReader& in);
    virtual bool LoadMaterials(BoundedReader& in);
    virtual bool LoadMaterial(BoundedReader& in, uint32_t index);
    virtual bool LoadGeometry(BoundedReader& in, LitModel& model);

    // The model body: vertex list and parts; the caller builds the vertex lists and bounds. Also
    // the first half of a KOB body.
    bool ReadGeometryBody(BoundedReader& in, LitModel& model, uint32_t version);

    void SetProgressCallback(ProgressCallback callback) { mProgress = callback; }

    // The materials of the file being loaded, emptied at the start of every load so that a
    // file never reaches the surfaces of the one before it. A surface is null for a material
    // without texture.
    GrowArray<Surface*> mSurfaces;
    GrowArray<MaterialColours> mMaterials;

protected:
    // The number of materials the current file listed; part material indices are checked
    // against it.
    uint32_t MaterialCount() const { return static_cast<uint32_t>(mMaterials.Count()); }
    void ResetMaterials();
    void Progress() const {
        if (mProgress != nullptr)
            mProgress();
    }

    bool ReadVertices(BoundedReader& in, LitModel& model);
    bool ReadParts(BoundedReader& in, LitModel& model, uint32_t version);
    bool ReadPart(BoundedReader& in, LitModel& model, uint32_t index, uint32_t version);

    ProgressCallback mProgress = nullptr;
    // The position table as read, reused from load to load.
    std::vector<float> mVertexScratch;
};

// Shared by the model loaders.
namespace modelload {
// The blend kinds and filters the loaders give a part's texture attribute: a plain texture, or
// one drawn with a colour key or alpha blend; point filtering, or mip-mapped.
constexpr uint32_t kTextureStatePlain = 3;
constexpr uint32_t kTextureStateKeyed = 4;
constexpr uint32_t kFilterPlain = 1;
constexpr uint32_t kFilterMipmapped = 5;

// The texture name of a material record, lower-cased: null for "null", "none" or empty,
// otherwise the surface of that file made resident.
Surface* SurfaceForTexture(const String& lowerName);
// A material record's texture name, lower-cased, and its surface (see SurfaceForTexture).
bool ReadMaterialTexture(BoundedReader& in, String& lowerName, Surface*& surface);
// A material's grey level switches the surface's flat colour on when it is above 0 and the name
// does not contain "none".
void ApplyGreyLevel(Surface* surface, const String& lowerName, float grey);
// The render attributes a surface's material record asks for: colour key, blending and
// depth, the deferred flag; the texture-state word and filter word come back. depthWithBlend is
// false for the DOB parts, which blend without the depth attribute on hardware.
void ApplyMaterialRecord(ModelMesh& part, Surface* surface, uint32_t& textureState, uint32_t& filter,
                         bool depthWithBlend);
// float to integer toward zero, 0 for what no 32-bit integer holds.
int32_t TruncateToInt(float value);

} // namespace modelload
