#pragma once

#include "engine/scene/DOBLoader.h"
#include "engine/scene/QOBLoader.h"
#include "foundation/GrowArray.h"
#include "foundation/String.h"
#include "renderer/RendererModelManager.h"

#include <cstdint>
#include <memory>
#include <unordered_set>

class Drawable;
class FileName;
class LitModel;
class Surface;

// Loads model files on request and shares them: every model it loaded or was handed sits in a
// name table, a second request for the same name gets the same model, and private copies can be
// had. It owns every model in its table. The base manager loads QOB and DOB files.
class ModelManager : public RendererModelManager {
public:
    static constexpr uint32_t kBucketCount = 223;
    static constexpr int32_t kBucketGrowStep = 16;
    // The last characters of a name that choose its bucket.
    static constexpr uint32_t kKeyLength = 12;

    enum class FileKind : uint32_t { Qob = 0, Dob = 1 };

    // The lift of the program's decal builder, stored in it by the constructor.
    static constexpr float kDecalLift = 5.0f;

    ModelManager();
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;
    // Deletes every model of the table, bucket by bucket.
    ~ModelManager() override;

    // The decal builder lives in the simulation library, above this one: it hands over its lift
    // field before main runs.
    static void SetDecalLiftField(float* field);

    // The factory the start-up hands to the renderer.
    static RendererModelManagerFactory Factory();

    // Set the file kind and get the model; the file's extension decides the loader all the same.
    LitModel* GetModelQOB(const FileName& name, bool resolve) override;
    LitModel* GetModelDOB(const FileName& name, bool resolve) override;
    // The model held under the file's base name, or the one loaded and entered under it.
    virtual LitModel* GetModel(const FileName& name, bool resolve);
    // A clone of the model held under the base name, entered as a further entry; the first
    // request for a name gets the loaded model itself.
    virtual LitModel* GetModelCopy(const FileName& name, bool resolve);
    // A new model from the file, named after the whole file name; null when it does not load.
    // Enters nothing.
    virtual std::unique_ptr<LitModel> LoadModel(const FileName& name, bool resolve);
    void ReleaseModel(LitModel*) override {}

    // Takes the model under its own name and hands it to the renderer's scrolling list. A model
    // already held is left as it is.
    void AddModel(LitModel* model);
    LitModel* Lookup(const String& name) const;
    LitModel* FindModel(const FileName& name) const;
    bool Holds(const LitModel* model) const { return mHeld.count(model) != 0; }

    // The bucket of a name: its last twelve characters summed as signed bytes, modulo the bucket
    // count, kept within the table for bytes above 127 too.
    static uint32_t NameKey(const String& name);

    FileKind GetFileKind() const { return mFileKind; }

protected:
    struct Entry {
        String mName;
        LitModel* mModel = nullptr;
    };

    // Takes ownership and appends the entry.
    void Enter(const String& key, std::unique_ptr<LitModel> model);

    FileKind mFileKind = FileKind::Qob;
    QOBLoader mQOBLoader;
    DOBLoader mDOBLoader;

private:
    std::unique_ptr<GrowArray<Entry>[]> mBuckets;
    std::unordered_set<const LitModel*> mHeld;
};

// Gives a drawable the render states of a surface: vertex colours always; with a surface, the
// colour key, blending and depth its material record asks for, and the texture (its second
// parameter given here).
void ApplySurfaceAttributes(Drawable& drawable, Surface* surface, uint32_t secondTextureWord = 0);
