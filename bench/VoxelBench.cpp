// Ray casts through the rooms' voxel grids against a plain search of every face and object of
// the room, on the sample level, on generated levels and in single rooms of random faces of
// growing number: the same rays, the same face and object tests, only without the grid. The
// grid costs its walk from cell to cell, so it pays only in rooms with enough faces to leave out:
// measured (release, one core), it is 1.4x slower at 12 faces a room, 1.5x faster at 25, 2.9x
// at 50, 7.6x at 200 and 11x at 1,000, so it starts to pay between 12 and 25 faces; on the
// sample and generated levels (12 to 16 faces a room) the plain search is the faster one (1.9x
// on the 50-room level). Three runs on a machine at load 8-13 (release build with GCC 12, one
// pinned core, CPU time, medians of 3): 1.5-1.6x slower at 12 faces, 1.1-1.3x faster at 25,
// 2.5x at 50 and 9-10x at 1,000; 1.5-1.75x slower on the sample level and 2.1-2.2x on the
// 50-room one.
#include "bench/GeneratedLevel.h"
#include "bench/SampleTreeCopy.h"
#include "engine/scene/FaceGroup.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/ModelFace.h"
#include "engine/sim/RayHit.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"
#include "foundation/maths/GeometricQueries.h"
#include "foundation/maths/Plane.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRays = 4096;

// The sample level on a copy of the sample tree, removed at exit: building it writes the level's
// simulation cache beside its map.
std::string SampleMap() {
    struct Copy {
        std::filesystem::path root = CopySampleTree("qveditor-voxel-bench");
        ~Copy() { std::filesystem::remove_all(root); }
    };
    static const Copy copy;
    return (copy.root / "data" / "map" / "sample.map").string();
}

struct CastRay {
    SimRoom* room;
    Ray ray;
};

// A level built from its map, with random rays from points inside its rooms.
struct Level {
    explicit Level(const std::string& path) {
        InitSqrtTables();
        Log().SetDebugOutput(false);
        if (path.empty())
            return;
        const FileName map(path.c_str());
        auto scene = loader.LoadScene(map);
        if (!scene)
            return;
        SimScene* current = scene.get();
        manager.SetScene(std::move(scene));
        current->Build(&manager, &loader, map, true);
        std::vector<SimRoom*> rooms;
        for (Room* room : current->mRooms) {
            auto* simRoom = dynamic_cast<SimRoom*>(room);
            if (simRoom != nullptr && simRoom->GetModel() != nullptr)
                rooms.push_back(simRoom);
        }
        if (rooms.empty())
            return;
        std::mt19937 random(14);
        std::uniform_real_distribution<float> unit(-1, 1);
        for (int i = 0; i < kRays; ++i) {
            SimRoom* room = rooms[random() % rooms.size()];
            const BoundingBox& box = room->mBounds;
            std::uniform_real_distribution<float> x(box.min.x, box.max.x), y(box.min.y, box.max.y),
                z(box.min.z, box.max.z);
            Vector3 d(unit(random), unit(random), unit(random));
            if (d.LengthSquared() < 0.01f)
                d = Vector3(0.3f, -0.5f, 0.8f);
            d.Normalize();
            rays.push_back(CastRay{room, Ray{Vector3(x(random), y(random), z(random)), d}});
        }
        for (SimRoom* room : rooms)
            faceCount += static_cast<int64_t>(room->GetModel()->GetFaceCount());
        roomCount = static_cast<int64_t>(rooms.size());
    }

    SceneManager manager;
    VarnekMAPLoader loader{&manager, nullptr};
    std::vector<CastRay> rays;
    int64_t faceCount = 0;
    int64_t roomCount = 0;
};

// One room of 1,000 x 400 x 1,000 holding count random triangles of up to 60 units: a room far
// denser than the generated ones, where the grid has faces to leave out.
struct DenseRoom {
    explicit DenseRoom(int count) {
        InitSqrtTables();
        auto model = std::make_unique<KOBModel>();
        model->mVectors.SetSize(3 * count);
        model->SetPlaneCount(static_cast<uint32_t>(count));
        model->SetFaceCount(static_cast<uint32_t>(count));
        std::mt19937 random(1400);
        std::uniform_real_distribution<float> x(60, 940), y(60, 340), z(60, 940), unit(-1, 1);
        for (int i = 0; i < count; ++i) {
            const Vector3 c(x(random), y(random), z(random));
            for (int k = 0; k < 3; ++k)
                model->mVectors[3 * i + k] =
                    Vector3(c.x + 30 * unit(random), c.y + 30 * unit(random), c.z + 30 * unit(random));
            const Vector3& a = model->mVectors[3 * i];
            Vector3 n;
            Vector3::Cross(model->mVectors[3 * i + 1] - a, model->mVectors[3 * i + 2] - a, n);
            n.Normalize();
            model->mOwnPlanes[i] = Plane(n, -Vector3::Dot(n, a));
            ModelFace& face = *model->GetFace(static_cast<uint32_t>(i));
            for (int k = 0; k < 3; ++k)
                face.mVertexIndices[k] = static_cast<uint16_t>(3 * i + k);
            face.mPlaneIndex = static_cast<uint16_t>(i);
            face.mPartIndex = ModelFace::kNone;
            model->ResolveFace(face);
        }
        room.mGeometry = std::move(model);
        room.mBounds = BoundingBox(Vector3(0, 0, 0), Vector3(1000, 400, 1000));
        room.BuildVoxelGrid();
        std::uniform_real_distribution<float> ox(0, 1000), oy(0, 400), oz(0, 1000);
        for (int i = 0; i < kRays; ++i) {
            Vector3 d(unit(random), unit(random), unit(random));
            if (d.LengthSquared() < 0.01f)
                d = Vector3(0.3f, -0.5f, 0.8f);
            d.Normalize();
            rays.push_back(CastRay{&room, Ray{Vector3(ox(random), oy(random), oz(random)), d}});
        }
    }
    SimRoom room;
    std::vector<CastRay> rays;
};

Level& LevelFor(int rooms) {
    static std::map<int, std::unique_ptr<Level>> levels;
    auto& level = levels[rooms];
    if (!level)
        level = std::make_unique<Level>(rooms == 0 ? SampleMap() : benchlevel::GeneratedLevel(rooms));
    return *level;
}

// Every face of the room the grid lists (groups flagged 0x04 or 0x08 stay out) and every object,
// with the cast's own tests, nearest hit kept.
bool BruteForceCast(SimRoom& room, const Ray& ray, RayHit& hit) {
    hit.mDistance = std::numeric_limits<float>::max();
    hit.mFace = nullptr;
    hit.mObject = nullptr;
    const KOBModel& model = *room.GetModel();
    bool found = false;
    for (uint32_t i = 0; i < model.GetFaceCount(); ++i) {
        ModelFace& face = *model.GetFace(i);
        const FaceGroup* group =
            face.mGroupIndex == ModelFace::kNone ? nullptr : model.GetGroup(face.mGroupIndex);
        if (group != nullptr && (group->mId & 0x0C) != 0)
            continue;
        const Vector3& a = *face.mCorners[0];
        const Vector3& n = face.mPlane->normal;
        if (!(Vector3::Dot(a - ray.origin, n) < 0.0f))
            continue;
        Vector3 point;
        float t = 0.0f;
        if (!IntersectRayPlane(ray, *face.mPlane, point, t) || t < 0.0f)
            continue;
        if (!PointInTriangle(point, a, *face.mCorners[1], *face.mCorners[2], n))
            continue;
        const float distance = FastSqrt((ray.origin - point).LengthSquared());
        if (distance < hit.mDistance) {
            hit.mDistance = distance;
            hit.mPoint = point;
            hit.mFace = &face;
            found = true;
        }
    }
    for (auto* node = room.mSimObjects.Head(); node; node = node->Next()) {
        auto* object = dynamic_cast<SimObject*>(node->Item());
        Vector3 point;
        Vector3 normal;
        float t = 0.0f;
        if (object != nullptr &&
            object->IntersectRay(ray.origin, ray.direction, ray.origin, point, t, normal) &&
            t < hit.mDistance) {
            hit.mDistance = t;
            hit.mObject = object;
            hit.mFace = nullptr;
            found = true;
        }
    }
    return found;
}

template <bool kGrid>
void Cast(benchmark::State& state) {
    const int arg = static_cast<int>(state.range(0));
    static std::map<int, std::unique_ptr<DenseRoom>> denseRooms;
    const bool isDense = arg < 0;
    if (isDense && !denseRooms[-arg])
        denseRooms[-arg] = std::make_unique<DenseRoom>(-arg);
    Level* level = isDense ? nullptr : &LevelFor(arg);
    const std::vector<CastRay>& rays = isDense ? denseRooms[-arg]->rays : level->rays;
    if (rays.empty()) {
        state.SkipWithError("the level did not load");
        return;
    }
    int64_t casts = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        for (const CastRay& cast : rays) {
            RayHit hit;
            const bool found =
                kGrid ? cast.room->CastRay(cast.ray, hit, 0) : BruteForceCast(*cast.room, cast.ray, hit);
            hits += found ? 1 : 0;
            benchmark::DoNotOptimize(hit);
        }
        casts += static_cast<int64_t>(rays.size());
    }
    state.SetItemsProcessed(casts);
    state.counters["rooms"] = isDense ? 1.0 : static_cast<double>(level->roomCount);
    state.counters["faces"] = isDense ? static_cast<double>(-arg) : static_cast<double>(level->faceCount);
    state.counters["hit%"] = casts ? 100.0 * static_cast<double>(hits) / static_cast<double>(casts) : 0.0;
}

// Argument 0 is the sample level, a negative one a single room of that many faces (-5000: 5,000);
// any other is a generated level of that many rooms.
void BM_CastRayThroughGrid(benchmark::State& state) {
    Cast<true>(state);
}
BENCHMARK(BM_CastRayThroughGrid)
    ->Arg(0)
    ->Arg(50)
    ->Arg(-12)
    ->Arg(-25)
    ->Arg(-50)
    ->Arg(-200)
    ->Arg(-500)
    ->Arg(-1000)
    ->Arg(-5000);

void BM_CastRayBruteForce(benchmark::State& state) {
    Cast<false>(state);
}
BENCHMARK(BM_CastRayBruteForce)
    ->Arg(0)
    ->Arg(50)
    ->Arg(-12)
    ->Arg(-25)
    ->Arg(-50)
    ->Arg(-200)
    ->Arg(-500)
    ->Arg(-1000)
    ->Arg(-5000);

} // namespace
