/*
 * Holds surfaces and material records in two hash tables of kBucketCount growable buckets. Both
 * are keyed by a lower-cased base name and spread by BucketOf. GetSurface looks a name up, or else
 * asks the back end to create the surface; it counts references, and ReleaseSurface gives them
 * back. Material records come from a free list carved out of fixed blocks that the manager owns,
 * and the material file parser fills them through AddMaterial. ReleaseAll drops device resources
 * but leaves the surfaces registered.
 */
#include "renderer/SurfaceManager.h"

#include <fstream>
#include <new>

#include "foundation/FileName.h"
#include "platform/files/PathResolver.h"
#include "renderer/MaterialFile.h"
#include "renderer/Renderer.h"
#include "renderer/Surface.h"
#include "renderer/TextureCache.h"
#include "renderer/TextureManager.h"

namespace {

template <typename Bucket>
std::unique_ptr<Bucket[]> MakeBuckets() {
    auto buckets = std::make_unique<Bucket[]>(SurfaceManager::kBucketCount);
    for (uint32_t i = 0; i < SurfaceManager::kBucketCount; ++i) {
        buckets[i] = Bucket(1);
        buckets[i].SetGrowStep(16);
    }
    return buckets;
}

// Gives the table key of a file: the base name of the lower-cased path. AddSurface and
// ReleaseSurface use it to reach the bucket that GetSurface used.
String KeyOf(const String& fileName) {
    String lower(fileName);
    lower.ToLower();
    return FileName(lower).GetBaseName();
}

// A null text and an empty text both count as no name.
bool HasText(const String& text) {
    return text.Text() != nullptr && text.Text()[0] != '\0';
}

} // namespace

SurfaceManager::SurfaceManager()
    : mSurfaces(MakeBuckets<SurfaceBucket>()), mMaterials(MakeBuckets<MaterialBucket>()) {
    AddRecordBlocks();
}

SurfaceManager::~SurfaceManager() {
    for (uint32_t b = 0; b < kBucketCount; ++b) {
        for (SurfaceEntry& entry : mSurfaces[b])
            DeleteSurface(entry.mSurface);
    }
}

uint32_t SurfaceManager::BucketOf(const String& key) {
    const char* text = key.Text() != nullptr ? key.Text() : "";
    const uint32_t length = key.Length();
    // Worked: a 20-character key sums only characters 8 to 19; a 5-character key sums all five.
    const uint32_t start = length > 12 ? length - 12 : 0;
    uint32_t sum = 0;
    // Bytes above 127 count as 128 to 255, never as negative values.
    for (uint32_t i = start; i < length; ++i)
        sum += static_cast<unsigned char>(text[i]);
    // Keys that differ only before their last twelve characters share a bucket, so lookups still
    // compare whole keys.
    return sum % kBucketCount;
}

TextureCache* SurfaceManager::CurrentCache() {
    if (gRenderer == nullptr || gRenderer->GetTextureManager() == nullptr)
        return nullptr;
    return gRenderer->GetTextureManager()->GetCache();
}

void SurfaceManager::DeleteSurface(Surface* surface) {
    // The surface leaves the texture cache's lists in its own destructor.
    delete surface;
}

Surface* SurfaceManager::GetSurface(const String& fileName, uint32_t loadFlag) {
    if (!HasText(fileName))
        return nullptr;
    String name(fileName);
    name.ToLower();
    const String key = FileName(name).GetBaseName();
    if (Surface* found = FindSurface(key)) {
        // An id of 0 marks a surface that has not been looked up since ResetSurfaceIds.
        if (found->mId == 0)
            found->mId = Surface::TakeNextId();
        ++found->mReferenceCount;
        return found;
    }
    // The back end gets the full lower-cased name, while the table key is only its base name.
    Surface* created = CreateSurfaceForFile(name, loadFlag);
    if (created == nullptr)
        return nullptr;
    Append(key, created);
    ++created->mReferenceCount;
    return created;
}

void SurfaceManager::Append(const String& key, Surface* surface) {
    SurfaceBucket& bucket = mSurfaces[BucketOf(key)];
    SurfaceEntry entry;
    entry.mKey = key;
    entry.mSurface = surface;
    // The surface is deleted before the throw, so no caller may use it after the exception.
    if (!bucket.Append(entry)) {
        DeleteSurface(surface);
        throw std::bad_alloc();
    }
}

Surface* SurfaceManager::FindSurface(const String& key) const {
    if (key.Text() == nullptr)
        return nullptr;
    for (const SurfaceEntry& entry : mSurfaces[BucketOf(key)]) {
        if (entry.mKey == key)
            return entry.mSurface;
    }
    return nullptr;
}

Surface* SurfaceManager::FindSurfaceById(uint32_t id) const {
    for (uint32_t b = 0; b < kBucketCount; ++b) {
        for (const SurfaceEntry& entry : mSurfaces[b]) {
            // After ResetSurfaceIds every entry has id 0, so a lookup of 0 returns the first entry
            // in bucket order.
            if (entry.mSurface->mId == id)
                return entry.mSurface;
        }
    }
    return nullptr;
}

void SurfaceManager::AddSurface(Surface* surface) {
    if (surface != nullptr)
        Append(KeyOf(surface->GetFile()), surface);
}

void SurfaceManager::ReleaseSurface(Surface* surface) {
    if (surface == nullptr)
        return;
    // A count already at 0 is not wrapped below zero; such a surface is removed at once.
    if (surface->mReferenceCount > 0)
        --surface->mReferenceCount;
    if (surface->mReferenceCount > 0)
        return;
    // The bucket comes from the surface's own file name, which must give the key it was registered
    // under.
    SurfaceBucket& bucket = mSurfaces[BucketOf(KeyOf(surface->GetFile()))];
    for (int32_t i = 0; i < bucket.Count(); ++i) {
        if (bucket[i].mSurface != surface)
            continue;
        for (int32_t j = i + 1; j < bucket.Count(); ++j)
            bucket[j - 1] = std::move(bucket[j]);
        bucket.SetSize(bucket.Count() - 1);
        DeleteSurface(surface);
        return;
    }
}

void SurfaceManager::ResetSurfaceIds() {
    for (uint32_t b = 0; b < kBucketCount; ++b) {
        for (SurfaceEntry& entry : mSurfaces[b])
            entry.mSurface->mId = 0;
    }
    Surface::RestartIds();
}

void SurfaceManager::ReleaseAll() {
    TextureCache* cache = CurrentCache();
    for (uint32_t b = 0; b < kBucketCount; ++b) {
        for (SurfaceEntry& entry : mSurfaces[b]) {
            Surface& surface = *entry.mSurface;
            if (cache != nullptr) {
                for (uint32_t pool = 0; pool < Surface::kPoolCount; ++pool) {
                    if (surface.mTexture[pool] != nullptr)
                        cache->ReleaseFromPool(&surface, pool);
                }
                cache->Forget(surface);
            }
            ReleaseDeviceSurface(surface);
            // Marks the images to be uploaded again when the surface next becomes resident.
            surface.mUploadPending = 1;
        }
    }
}

// --- Materials ---

void SurfaceManager::AddRecordBlocks() {
    // Blocks are chained so the first block's first record is taken first.
    MaterialRecord* chain = mFreeRecords;
    // The new records are chained block by block in order, and the old free list follows the last
    // new record.
    std::vector<std::unique_ptr<MaterialRecord[]>> added;
    for (uint32_t b = 0; b < kBlocksPerGrowth; ++b)
        added.push_back(std::make_unique<MaterialRecord[]>(kRecordsPerBlock));
    for (auto block = added.rbegin(); block != added.rend(); ++block) {
        for (uint32_t i = kRecordsPerBlock; i > 0; --i) {
            (*block)[i - 1].mNextFree = chain;
            chain = &(*block)[i - 1];
        }
    }
    // Blocks move into mRecordBlocks only after all of them were built, so a failed allocation
    // leaves the manager unchanged.
    for (auto& block : added)
        mRecordBlocks.push_back(std::move(block));
    mFreeRecords = chain;
}

MaterialRecord* SurfaceManager::TakeRecord() {
    // An empty free list grows by kBlocksPerGrowth more blocks, so taking a record fails only by
    // throwing.
    if (mFreeRecords == nullptr)
        AddRecordBlocks();
    MaterialRecord* record = mFreeRecords;
    mFreeRecords = record->mNextFree;
    record->mNextFree = nullptr;
    return record;
}

void SurfaceManager::AddMaterial(const String& key, const MaterialRecord& values) {
    MaterialRecord* record = TakeRecord();
    *record = values;
    record->mNextFree = nullptr;
    MaterialEntry entry;
    entry.mKey = key;
    entry.mRecord = record;
    // A duplicate key is appended too, and FindMaterial returns the earlier entry.
    if (!mMaterials[BucketOf(key)].Append(entry))
        throw std::bad_alloc();
}

const MaterialRecord* SurfaceManager::FindMaterial(const String& key) const {
    if (key.Text() == nullptr)
        return nullptr;
    for (const MaterialEntry& entry : mMaterials[BucketOf(key)]) {
        if (entry.mKey == key)
            return entry.mRecord;
    }
    return nullptr;
}

bool SurfaceManager::ParseMaterialFile(const String& path) {
    if (gRenderer == nullptr || !HasText(path))
        return false;
    FileName found;
    if (!gRenderer->FindFile(found, FileName(path)))
        return false;
    std::ifstream in;
    if (!qvplatform::OpenInputFile(in, found.Text()))
        return false;
    // Each record the reader yields goes through AddMaterial. The result is true once the file
    // opened, whatever the reader found in it.
    MaterialFile::Read(in,
                       [this](const String& key, const MaterialRecord& record) { AddMaterial(key, record); });
    return true;
}
