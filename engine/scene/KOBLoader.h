#pragma once

#include "engine/scene/QOBLoader.h"

#include <cstdint>
#include <vector>

class KOBModel;
class Plane;

// Reads KOB model files (QOBLoader::Load on a KOBLoader and a KOBModel): the QOB material list
// and model body, then the extras: the model's own vectors and planes, its faces and face
// groups. The map loader reads every geometry entry with ReadModelBody.
class KOBLoader : public QOBLoader {
public:
    KOBLoader() = default;
    ~KOBLoader() override = default;

    // QOBLoader::LoadMaterials; then each surface takes its material record's flags.
    bool LoadMaterials(BoundedReader& in) override;
    bool LoadGeometry(BoundedReader& in, LitModel& model) override;
    // False for a loader that skips the extras (the plain map loader).
    virtual bool ReadsModelExtras() const { return true; }

    // A KOB body of size bytes: the nested model-body header, the model body and the extras,
    // which are read into a KOBModel or skipped.
    bool ReadModelBody(BoundedReader& in, LitModel& model, uint32_t size, uint32_t version);

private:
    bool ReadExtras(BoundedReader& in, KOBModel& model);

    std::vector<unsigned char> mScratch;
    std::vector<Surface*> mPartTextures;
    std::vector<const Plane*> mPartPlanes;
    std::vector<uint32_t> mPartPlaneCounts;
};
