// Floor containment as the level queries run it: a prepared floor triangle's edge lines and
// inside flags (no division per test) beside the geometry library's barycentric test of the same
// corners, over the same probe points; and the sample map's room records read beside a plain copy
// of their bytes.
#include <benchmark/benchmark.h>

#include "engine/scene/ChunkHeader.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/MAPLoader.h"
#include "engine/scene/ModelFace.h"
#include "engine/sim/FloorTriangle.h"
#include "engine/sim/SimRoom.h"
#include "foundation/BoundedReader.h"
#include "foundation/FastSqrt.h"
#include "foundation/LogStream.h"
#include "foundation/maths/GeometricQueries.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each iteration tests every probe against every triangle: 1024 x 256 = 262,144 containment tests,
// the item count both containment benchmarks report.
constexpr int kTriangles = 256;
constexpr int kProbes = 1024;

// One model of 256 separate triangles on the y = 0 plane, three vertices and one plane each, with
// their prepared floor triangles and the probe points; the fixed seed 7 gives both benchmarks the
// same corners and probes on every run.
struct Floors {
    Floors() {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
        // The vertex, plane and face stores are sized before the loop below fetches and resolves
        // faces by index.
        model.mVectors.SetSize(3 * kTriangles);
        model.SetPlaneCount(kTriangles);
        model.SetFaceCount(kTriangles);
        // y is 0 throughout, so only x and z matter to the tests; corners and probes share the
        // range -500 to 500, so some probes fall inside some triangles.
        for (int i = 0; i < 3 * kTriangles; ++i)
            model.mVectors[i] = Vector3(coordinate(random), 0.0f, coordinate(random));
        triangles.resize(kTriangles);
        for (int i = 0; i < kTriangles; ++i) {
            ModelFace& face = *model.GetFace(static_cast<uint32_t>(i));
            for (int k = 0; k < 3; ++k)
                face.mVertexIndices[k] = static_cast<uint16_t>(3 * i + k);
            face.mPlaneIndex = static_cast<uint16_t>(i);
            face.mPartIndex = ModelFace::kNone;
            model.ResolveFace(face);
            triangles[static_cast<size_t>(i)].Set(&face, static_cast<uint16_t>(i));
        }
        for (int i = 0; i < kProbes; ++i)
            probes.emplace_back(coordinate(random), 0.0f, coordinate(random));
    }
    KOBModel model;
    std::vector<FloorTriangle> triangles;
    std::vector<Vector3> probes;
};

// A function-local static builds the floors once, on first use and outside the timed loops, and
// both containment benchmarks read the same data.
const Floors& SharedFloors() {
    static const Floors floors;
    return floors;
}

void FloorTriangleContainsXZ(benchmark::State& state) {
    const Floors& floors = SharedFloors();
    for (auto _ : state) {
        int inside = 0;
        for (const Vector3& p : floors.probes)
            for (const FloorTriangle& t : floors.triangles)
                inside += t.ContainsXZ(p) ? 1 : 0;
        // The count goes to DoNotOptimize so the tests cannot be dropped as unused work.
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * kProbes * kTriangles);
}
BENCHMARK(FloorTriangleContainsXZ);

void BarycentricBaseline(benchmark::State& state) {
    const Floors& floors = SharedFloors();
    for (auto _ : state) {
        int inside = 0;
        for (const Vector3& p : floors.probes) {
            // The probe and each corner are projected to (x, z) for the library test, the same
            // plane the floor triangles test in.
            const Vector2 q(p.x, p.z);
            for (const FloorTriangle& t : floors.triangles) {
                const Vector3& a = t.Corner(0);
                const Vector3& b = t.Corner(1);
                const Vector3& c = t.Corner(2);
                inside +=
                    PointInTriangle2D(q, Vector2(a.x, a.z), Vector2(b.x, b.z), Vector2(c.x, c.z)) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * kProbes * kTriangles);
}
BENCHMARK(BarycentricBaseline);

// The room list's bytes of the sample map, from its count to the transition lines.
std::string RoomListBytes() {
    // The whole file is read into memory; a missing file gives no bytes, the first read below then
    // fails and the result is empty.
    std::ifstream file(std::string(QVEDITOR_SAMPLEDATA_DIR) + "/data/map/sample.map", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream in(bytes, std::ios::binary);
    BoundedReader reader(in);
    String tag;
    // The file opens with a string tag and a 32-bit word, read past before the room list chunk is
    // searched for; ReadString takes the stream itself, the one the reader wraps.
    ReadString(in, tag);
    uint32_t word = 0;
    ChunkHeader header;
    if (!reader.Read(word) || !MAPLoader::FindChunk(reader, chunkid::kRoomList, &header))
        return {};
    // The chunk starts at the file length less what the reader has left: with a 10,000-byte file
    // and 9,200 bytes left, the room list begins at offset 800 and runs for header.mSize bytes.
    const size_t at = bytes.size() - reader.BytesLeft();
    return bytes.substr(at, header.mSize);
}

void SampleRoomRecords(benchmark::State& state) {
    InitSqrtTables();
    Log().SetDebugOutput(false);
    const std::string bytes = RoomListBytes();
    // A skip before the loop means the timed loop runs no iterations.
    if (bytes.empty())
        state.SkipWithError("the sample map has no room list (build the sampledata target)");
    for (auto _ : state) {
        std::istringstream in(bytes, std::ios::binary);
        BoundedReader reader(in);
        // Each iteration parses the chunk from its start: the room count, then per room an id and
        // a name, and when that name is "Version" a version number followed by the real name;
        // without that tag the version stays 0.
        uint32_t count = 0;
        reader.Read(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = 0;
            uint32_t version = 0;
            String name;
            reader.Read(id);
            ReadString(in, name);
            if (name == "Version") {
                reader.Read(version);
                ReadString(in, name);
            }
            SimRoom room;
            benchmark::DoNotOptimize(room.Read(reader, static_cast<int32_t>(version)));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(SampleRoomRecords);

// Copies the same bytes out of a fresh string stream each iteration, so the gap to
// SampleRoomRecords is the cost of parsing rather than of the stream.
void SampleRoomRecordsCopyBaseline(benchmark::State& state) {
    const std::string bytes = RoomListBytes();
    if (bytes.empty())
        state.SkipWithError("the sample map has no room list (build the sampledata target)");
    std::vector<char> target(bytes.size());
    for (auto _ : state) {
        std::istringstream in(bytes, std::ios::binary);
        in.read(target.data(), static_cast<std::streamsize>(target.size()));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(SampleRoomRecordsCopyBaseline);

} // namespace
