/*
 * Lit models for the application: a name already entered is cloned and prepared for drawing;
 * otherwise the file is loaded by the loader its extension picks. Both paths hand ownership to the
 * manager through Enter and return a pointer to the entered model.
 */
#include "engine/scene/VarnekModelManager.h"

#include "engine/scene/KOBModel.h"
#include "foundation/FileName.h"
#include "foundation/HeaderTables.h"
#include "foundation/LogStream.h"

LitModel* VarnekModelManager::GetModelCopy(const FileName& name, bool) {
    // Entries are keyed by the base name, not the full path.
    const String key = name.GetBaseName();
    if (LitModel* found = Lookup(key)) {
        // The clone is prepared before it is entered, and its pointer is taken before the move
        // hands ownership to Enter.
        std::unique_ptr<LitModel> clone = found->Clone();
        clone->BuildPartVertexLists();
        clone->ComputePartStateChanges();
        clone->ComputeBounds();
        LitModel* copy = clone.get();
        Enter(key, std::move(clone));
        return copy;
    }
    std::unique_ptr<LitModel> loaded = LoadModel(name, true);
    if (!loaded)
        return nullptr;
    loaded->BuildPartVertexLists();
    loaded->ComputePartStateChanges();
    LitModel* model = loaded.get();
    Enter(key, std::move(loaded));
    return model;
}

std::unique_ptr<LitModel> VarnekModelManager::LoadModel(const FileName& name, bool resolve) {
    const String extension = name.GetExtension();
    std::unique_ptr<LitModel> model;
    bool loaded = false;
    if (extension == "QOB" || extension == "qob") {
        // Only the QOB loader is given a progress callback, which is reset before each load.
        mQOBLoader.SetProgressCallback(NullLoadCallback);
        model = std::make_unique<LitModel>();
        loaded = mQOBLoader.Load(name, *model, resolve);
    } else if (extension == "DOB" || extension == "dob") {
        model = std::make_unique<LitModel>();
        loaded = mOwnDOBLoader.Load(name, *model, resolve);
    } else if (extension == "KOB" || extension == "kob") {
        // KOB files make a KOBModel, returned through its LitModel base.
        model = std::make_unique<KOBModel>();
        loaded = mKOBLoader.Load(name, *model, resolve);
    } else {
        Log() << "VarnekModelManager: Invalid extension: " << name << '\n';
        Log().Emit();
        return nullptr;
    }
    if (!loaded)
        return nullptr;
    model->SetName(name);
    return model;
}
