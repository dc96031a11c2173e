#pragma once

#include <functional>
#include <memory>

class FileName;
class LitModel;

// What the renderer keeps of the scene engine's model manager. The renderer sits below the scene
// engine, so the start-up hands it a factory that makes the manager, and the renderer owns what
// the factory made.
class RendererModelManager {
public:
    virtual ~RendererModelManager() = default;

    // The model of that file, loaded on the first request and shared after.
    virtual LitModel* GetModelQOB(const FileName& name, bool resolve) = 0;
    virtual LitModel* GetModelDOB(const FileName& name, bool resolve) = 0;
    virtual void ReleaseModel(LitModel* model) = 0;
};

using RendererModelManagerFactory = std::function<std::unique_ptr<RendererModelManager>()>;
