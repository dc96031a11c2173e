#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/GrowArray.h"
#include "foundation/String.h"
#include "renderer/MaterialRecord.h"

class Surface;
class TextureCache;

// The renderer's registry of textures and materials: every surface under the lower-cased base
// name of its image file, with a reference count, and the material records of the material file.
// The back end derives from it and creates the surfaces.
class SurfaceManager {
public:
    static constexpr uint32_t kBucketCount = 223;
    static constexpr uint32_t kRecordsPerBlock = 16;
    static constexpr uint32_t kBlocksPerGrowth = 16;

    SurfaceManager();
    SurfaceManager(const SurfaceManager&) = delete;
    SurfaceManager& operator=(const SurfaceManager&) = delete;
    // Deletes every surface of the table and every material record.
    virtual ~SurfaceManager();

    // --- Implemented by the back end ---
    virtual Surface* CreateSurface(uint32_t width, uint32_t height) = 0;
    // A surface for the (lower-cased) image file with its material applied; null when it cannot
    // be made. The load flag is handed to the image loader.
    virtual Surface* CreateSurfaceForFile(const String& fileName, uint32_t loadFlag) = 0;
    // Deletes the surface's device surface and any system copy left, clearing the pointers.
    virtual void ReleaseDeviceSurface(Surface& surface) = 0;

    // The surface of that file name, made when it does not exist yet; null when it cannot be.
    // Each call adds a reference. A surface found with id 0 takes the next id.
    Surface* GetSurface(const String& fileName, uint32_t loadFlag);
    // The material record of a lower-cased base name, or null. Of two blocks with one name the
    // first is found.
    const MaterialRecord* FindMaterial(const String& key) const;
    // Reads the material file found through the renderer's file search; false when it cannot be
    // found.
    bool ParseMaterialFile(const String& path);
    // Every surface's id becomes 0 and the counter restarts at 1, so ids are handed out afresh in
    // the order in which surfaces are looked up.
    void ResetSurfaceIds();
    // Gives up every surface's texture, system copy and device surface when the display
    // environment goes. The surfaces themselves stay, and stay registered: texture attributes and
    // model faces keep pointing at them, and the next use makes them resident again.
    void ReleaseAll();

    // Takes one reference away; at 0 the surface leaves the table and is deleted.
    void ReleaseSurface(Surface* surface);
    // Registers a surface under the base name of its file without looking it up first.
    void AddSurface(Surface* surface);
    Surface* FindSurface(const String& key) const;
    Surface* FindSurfaceById(uint32_t id) const;

    uint32_t GetMaterialRecordCapacity() const {
        return static_cast<uint32_t>(mRecordBlocks.size()) * kRecordsPerBlock;
    }

    // The bucket of a key: the byte values (0 to 255) of its last twelve characters, summed.
    static uint32_t BucketOf(const String& key);

private:
    struct SurfaceEntry {
        String mKey;
        Surface* mSurface = nullptr;
    };
    struct MaterialEntry {
        String mKey;
        MaterialRecord* mRecord = nullptr;
    };
    using SurfaceBucket = GrowArray<SurfaceEntry>;
    using MaterialBucket = GrowArray<MaterialEntry>;

    MaterialRecord* TakeRecord();
    void AddRecordBlocks();
    void AddMaterial(const String& key, const MaterialRecord& values);
    void Append(const String& key, Surface* surface);
    void DeleteSurface(Surface* surface);
    static TextureCache* CurrentCache();

    std::unique_ptr<SurfaceBucket[]> mSurfaces;
    std::unique_ptr<MaterialBucket[]> mMaterials;
    std::vector<std::unique_ptr<MaterialRecord[]>> mRecordBlocks;
    MaterialRecord* mFreeRecords = nullptr;
};
