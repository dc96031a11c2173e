#pragma once

#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/FastSqrt.h"
#include "foundation/LogStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

// The loaders compute bounds through the square-root tables and log their refusals.
inline void PrepareModelFuzzing() {
    InitSqrtTables();
    Log().SetDebugOutput(false);
}

// Every corner of a loaded model names a vertex record and a part vertex that exist, and the
// parts' vertex lists are built.
inline void CheckLoadedModel(const LitModel& model) {
    const uint32_t records = static_cast<uint32_t>(model.mVertexRecords.Count());
    for (uint32_t p = 0; p < model.GetPartCount(); ++p) {
        const ModelMesh& part = *model.GetPart(p);
        const uint64_t corners = uint64_t{part.mTriangleCount} * 3;
        if (static_cast<uint64_t>(part.mModelIndices.Count()) < corners ||
            static_cast<uint64_t>(part.mPartIndices.Count()) < corners ||
            static_cast<uint32_t>(part.mColours.Count()) < part.mPartVertexCount)
            std::abort();
        for (uint64_t k = 0; k < corners; ++k) {
            if (part.mModelIndices[static_cast<int32_t>(k)] >= records ||
                part.mPartIndices[static_cast<int32_t>(k)] >= part.mPartVertexCount)
                std::abort();
        }
    }
    if (model.mBuilt != 1)
        std::abort();
}
