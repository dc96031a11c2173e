#pragma once

#include "engine/scene/DOBLoader.h"
#include "engine/scene/KOBLoader.h"
#include "engine/scene/ModelManager.h"

// The application's model manager: KOB files besides QOB and DOB, by exact extension, and copies
// prepared for drawing.
class VarnekModelManager : public ModelManager {
public:
    VarnekModelManager() = default;
    ~VarnekModelManager() override = default;

    // As the base, but a clone is prepared for drawing at once and a load always goes through
    // the renderer's file locator.
    LitModel* GetModelCopy(const FileName& name, bool resolve) override;
    // "QOB"/"qob", "DOB"/"dob" or "KOB"/"kob"; any other extension is logged and refused.
    std::unique_ptr<LitModel> LoadModel(const FileName& name, bool resolve) override;

private:
    KOBLoader mKOBLoader;
    DOBLoader mOwnDOBLoader;
};
