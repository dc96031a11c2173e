#pragma once

#include "foundation/GrowArray.h"
#include "renderer/MaterialColours.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>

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

    // The model body: vertex list and parts. Also the first half of a KOB body.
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
};

// Shared by the model loaders.
namespace modelload {
// The texture name of a material record, lower-cased: null for "null", "none" or empty,
// otherwise the surface of that file made resident.
Surface* SurfaceForTexture(const String& lowerName);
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

// A whole model file read into memory with one read() and offered as a seekable input stream.
// The loaders walk a file front to back once, so this costs one copy out of the page cache
// and no mapping to set up and tear down. Files that cannot be opened, are not regular, are
// empty or longer than 32 bits can count are refused, as the mapped files are.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // The stream over the bytes, or null when the file cannot be read whole.
    std::istream* Open(const FileName& name);

private:
    class Buffer : public std::streambuf {
    public:
        void Set(char* data, uint32_t size) { setg(data, data, data + size); }

    protected:
        pos_type seekoff(off_type offset, std::ios::seekdir dir, std::ios::openmode which) override;
        pos_type seekpos(pos_type position, std::ios::openmode which) override;
    };

    std::unique_ptr<char[]> mBytes;
    Buffer mBuffer;
    std::unique_ptr<std::istream> mStream;
};
} // namespace modelload
