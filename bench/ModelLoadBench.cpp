// Loading the generated 50,000-triangle KOB, DOB and QOB models, beside two baselines over the
// same bytes: a plain read() of the file into memory (the floor), and a plain decoder that reads
// the file the same way and decodes every number of it, field by field with its bounds checked,
// into flat arrays (what any reader of the format must do; before timing its numbers are checked
// equal to the loaded model's). Bytes are the file's size; the goal is a load within 3x of the
// plain decoder and within 6x of the read. No renderer stands, so no texture is made resident:
// what the load adds over the decoder is the model's own structures (parts, render vertices,
// face groups, planes, bounds). A third line, the read after a walk over the caches, is there
// to read the figures by, not a goal's baseline.
//
// Figures (release build, one pinned core, medians of 5 repetitions, CPU time, eight runs of
// today's loaders interleaved with the code before on a machine at load 1-4): load / decoder KOB
// 1.0-1.15, QOB 0.85-1.0, DOB 2.1-2.4; load / read() KOB 3.1-4.0, QOB 2.5-3.8, DOB 4.0-5.9; load
// / cold read KOB 3.0-3.9, QOB 2.4-3.5, DOB 3.7-5.2 (the code before: DOB 2.8-3.0 the decoder,
// 6.4-7.0 the read()). All three formats move together by 10-15 % with where the kernel placed
// the file's pages (a fresh copy of the same file changed both the loads and the decoder), so
// only same-run ratios mean anything. The loaders read each table straight from the file into
// the model (DOB in 256 KB pieces, a small buffer for the fields between), so the kernel's copy
// out of the page cache is the only copy; beyond that and the decoder they spend their time on
// the render vertices and KOB faces (80 bytes each, written once), each part's vertex lists and
// sphere (one walk of every corner for the lists and extremes, one for the sphere's growth,
// which writes the corner list) and the model's box and sphere, four coordinates at a time. DOB
// also groups its faces as they are decoded, by material alone while each position comes with
// one attribute (the general grouping takes over at the first position with a second), and
// gives each a plane; callgrind, one DOB load 20.3 M instructions before that grouping, 15.7 M
// after. On a machine at load 9-17 (five runs, medians of 3 repetitions) the same ratios spread
// wider, the read() the most: load / read() KOB 3.9-6.4, QOB 4.5-7.1, DOB 5.7-11.1; load /
// decoder KOB 1.24-1.51, QOB 1.08-1.26, DOB 2.28-2.89.
//
// The loads above are those of a process whose allocator keeps what a load frees: the check
// before timing frees a block of the whole file's size, which raises glibc's mmap and trim
// thresholds to it. BM_FreshProcess* start a new process for each sample, which times itself in
// CPU seconds (its kernel's page faults included, as in the CPU column above) and counts its page
// faults: a read() of the file, the first load (the model kept, as the program keeps it), and each
// of eight loads after an untimed first (each model freed, as above). Four runs at load 9-17: the
// first load takes 3.0-3.4x the warm load for KOB, 2.8-3.4x for DOB, 2.6-3.2x for QOB, and 3.7-4.5,
// 4.1-6.6 and 3.0-3.5x the read() in a new process; the loads after it 3.0-3.2, 2.2-2.6 and
// 2.8-3.1x the warm load. With the thresholds at their defaults, each table over 128 KB of the first
// load is mapped on its own; once they are freed the next model is made on the heap, whose top
// is given back after every load (a model takes more than twice its largest table), so each load
// faults all its pages in again (DOB 1,448 faults a load). With the thresholds raised before the
// process starts (GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=
// 268435456: nothing trimmed, nothing mapped, which no order or grouping of a load's allocations
// can better) the loads after the first come to 0.7-1.1x the warm ones, but the first load stays
// at 2.4-4.0x, with the same faults (DOB 2,290 of 2,300): 9 MB of pages new to the process, 6.6 MB
// of them the model's own and the rest the tables the loader keeps for its next load, at about
// 4 us a fault on this machine. The first load's extra time is those faults, so one allocation for
// a model's tables would only spare the loads after the first in a process that frees each model
// before it loads the next, which the program does not do (it keeps its models, and frees a
// level's models together).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/scene/DOBLoader.h"
#include "engine/scene/KOBLoader.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/ModelFace.h"
#include "engine/scene/ModelMesh.h"
#include "engine/scene/QOBLoader.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"

extern char** environ;

namespace {

std::string ModelPath(const char* name) {
    std::string path(QVEDITOR_SAMPLEDATA_DIR);
    path += "/data/models/";
    path += name;
    return path;
}

// A plain read of the whole file as a load would do it: open, size, a buffer of that size
// allocated for this read (left uninitialised, as read() fills it), one read(), close.
std::unique_ptr<unsigned char[]> ReadFile(const std::string& path, size_t& size) {
    size = 0;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return nullptr;
    const off_t length = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[static_cast<size_t>(length)]);
    const ssize_t got = read(fd, buffer.get(), static_cast<size_t>(length));
    close(fd);
    if (got != length)
        return nullptr;
    size = static_cast<size_t>(length);
    return buffer;
}

// Little-endian fields from a buffer, each checked against the bytes left; a short field
// fails the cursor and reads as zero.
struct Cursor {
    const unsigned char* p;
    const unsigned char* end;
    bool ok = true;

    bool Has(uint64_t bytes) {
        if (static_cast<uint64_t>(end - p) >= bytes)
            return true;
        ok = false;
        p = end;
        return false;
    }
    template <typename T>
    T Get() {
        T value{};
        if (Has(sizeof(T))) {
            std::memcpy(&value, p, sizeof(T));
            p += sizeof(T);
        }
        return value;
    }
    // A field whose bytes the caller has checked with Has.
    template <typename T>
    T Take() {
        T value;
        std::memcpy(&value, p, sizeof(T));
        p += sizeof(T);
        return value;
    }
    // count fields of T, checked once as a table, then each decoded on its own.
    template <typename T>
    void GetArray(std::vector<T>& out, uint64_t count) {
        if (!Has(count * sizeof(T)))
            return;
        out.resize(count);
        T* items = out.data();
        for (uint64_t i = 0; i < count; ++i)
            items[i] = Take<T>();
    }
    void Skip(uint64_t bytes) {
        if (Has(bytes))
            p += bytes;
    }
    // A counted string (its bytes, NUL included); true when it is the given text.
    bool String(const char* text = nullptr) {
        const uint32_t count = Get<uint32_t>();
        if (!Has(count))
            return false;
        const size_t length = text != nullptr ? std::strlen(text) : 0;
        const bool same = text != nullptr && count >= length && std::memcmp(p, text, length) == 0 &&
                          (count == length || p[length] == 0);
        p += count;
        return same;
    }
    uint32_t ChunkHeader() {
        uint32_t id = 0;
        VersionedHeader(id);
        return ok ? id : 0xFFFFFFFF;
    }
    // The version of a chunk header whose id is checked by the caller.
    uint32_t VersionedHeader(uint32_t& id) {
        Get<uint32_t>();
        id = Get<uint32_t>();
        uint32_t version = 0;
        if (String("Version")) {
            version = Get<uint32_t>();
            String();
        }
        return version;
    }
};

struct PlainPart {
    uint32_t material = 0;
    std::vector<float> planes;
    std::vector<uint16_t> modelIndices;
    std::vector<uint16_t> partIndices;
    std::vector<float> normals;
    std::vector<float> texCoords;
    std::vector<float> colours;
};

struct PlainGroup {
    uint32_t id = 0;
    std::vector<uint16_t> faces;
};

// Every number of a QOB, KOB or DOB file, in flat arrays.
struct PlainModel {
    std::vector<float> materials;
    std::vector<float> positions;
    std::vector<PlainPart> parts;
    // KOB extras.
    std::vector<float> vectors;
    std::vector<float> ownPlanes;
    std::vector<uint16_t> faces;
    std::vector<PlainGroup> groups;
    // DOB.
    std::vector<float> attributeFloats;
    std::vector<uint32_t> attributeColours;
    std::vector<uint32_t> facePositions;
    std::vector<uint32_t> faceAttributes;
    std::vector<float> faceNormals;
    std::vector<uint32_t> faceWords;
};

constexpr uint32_t kMaterialListId = 8, kMaterialEntryId = 2, kGeometryId = 7, kModelBodyId = 3,
                   kKobModelBodyId = 35;

enum class Format { Qob, Kob, Dob };

bool DecodeMaterials(Cursor& in, PlainModel& model, Format format) {
    in.String();
    if (in.ChunkHeader() != kMaterialListId)
        return false;
    const uint32_t count = in.Get<uint32_t>();
    model.materials.clear();
    for (uint32_t i = 0; i < count && in.ok; ++i) {
        if (in.ChunkHeader() != kMaterialEntryId)
            return false;
        in.String();
        for (int k = 0; k < 2; ++k)
            model.materials.push_back(in.Get<float>());
        in.Get<uint32_t>();
        for (int k = 0; k < (format == Format::Dob ? 9 : 12); ++k)
            model.materials.push_back(format == Format::Dob ? static_cast<float>(in.Get<uint32_t>())
                                                            : in.Get<float>());
        model.materials.push_back(in.Get<float>());
        in.Get<uint8_t>();
    }
    return in.ok;
}

bool DecodeQobBody(Cursor& in, PlainModel& model) {
    in.GetArray(model.positions, uint64_t{in.Get<uint32_t>()} * 3);
    const uint32_t parts = in.Get<uint32_t>();
    if (!in.Has(uint64_t{parts} * 12))
        return false;
    model.parts.resize(parts);
    for (PlainPart& part : model.parts) {
        part.material = in.Get<uint32_t>();
        const uint32_t faces = in.Get<uint32_t>();
        in.GetArray(part.planes, uint64_t{faces} * 4);
        in.GetArray(part.modelIndices, uint64_t{faces} * 3);
        in.GetArray(part.partIndices, uint64_t{faces} * 3);
        const uint32_t vertices = in.Get<uint32_t>();
        in.GetArray(part.normals, uint64_t{vertices} * 3);
        in.GetArray(part.texCoords, uint64_t{vertices} * 2);
        in.GetArray(part.colours, uint64_t{vertices} * 4);
    }
    return in.ok;
}

bool DecodeModelFile(const unsigned char* bytes, size_t size, PlainModel& model, Format format) {
    Cursor in{bytes, bytes + size};
    if (!DecodeMaterials(in, model, format) || in.ChunkHeader() != kGeometryId)
        return false;
    in.Get<uint32_t>();
    uint32_t id = 0;
    const uint32_t version = in.VersionedHeader(id);
    if (format == Format::Qob)
        return id == kModelBodyId && DecodeQobBody(in, model);
    if (format == Format::Kob) {
        if (id != kKobModelBodyId)
            return false;
        in.ChunkHeader();
        if (!DecodeQobBody(in, model))
            return false;
        in.GetArray(model.vectors, uint64_t{in.Get<uint32_t>()} * 3);
        in.GetArray(model.ownPlanes, uint64_t{in.Get<uint32_t>()} * 4);
        const uint32_t faces = in.Get<uint32_t>();
        if (!in.Has(uint64_t{faces} * 16))
            return false;
        model.faces.resize(size_t{faces} * 6);
        for (uint32_t f = 0; f < faces; ++f) {
            uint16_t* face = &model.faces[size_t{f} * 6];
            for (int k = 0; k < 4; ++k)
                face[k] = in.Take<uint16_t>();
            face[4] = static_cast<uint16_t>(in.Take<uint32_t>());
            face[5] = static_cast<uint16_t>(in.Take<uint32_t>());
        }
        const uint32_t groups = in.Get<uint32_t>();
        if (!in.Has(uint64_t{groups} * 12))
            return false;
        model.groups.resize(groups);
        for (PlainGroup& group : model.groups) {
            in.String();
            group.id = in.Get<uint32_t>();
            in.GetArray(group.faces, in.Get<uint32_t>());
        }
        return in.ok;
    }
    if (id != kModelBodyId)
        return false;
    if (version > 0)
        in.Skip(8);
    in.GetArray(model.positions, uint64_t{in.Get<uint32_t>()} * 3);
    const uint32_t attributes = in.Get<uint32_t>();
    if (!in.Has(uint64_t{attributes} * 36))
        return false;
    model.attributeFloats.resize(size_t{attributes} * 6);
    model.attributeColours.resize(size_t{attributes} * 3);
    for (uint32_t a = 0; a < attributes; ++a) {
        for (int k = 0; k < 6; ++k)
            model.attributeFloats[size_t{a} * 6 + k] = in.Take<float>();
        for (int k = 0; k < 3; ++k)
            model.attributeColours[size_t{a} * 3 + k] = in.Take<uint32_t>();
    }
    const uint32_t faces = in.Get<uint32_t>();
    if (!in.Has(uint64_t{faces} * 44))
        return false;
    model.facePositions.resize(size_t{faces} * 3);
    model.faceAttributes.resize(size_t{faces} * 3);
    model.faceNormals.resize(size_t{faces} * 3);
    model.faceWords.resize(size_t{faces} * 2);
    for (uint32_t f = 0; f < faces; ++f) {
        for (int k = 0; k < 3; ++k)
            model.facePositions[size_t{f} * 3 + k] = in.Take<uint32_t>();
        for (int k = 0; k < 3; ++k)
            model.faceAttributes[size_t{f} * 3 + k] = in.Take<uint32_t>();
        for (int k = 0; k < 3; ++k)
            model.faceNormals[size_t{f} * 3 + k] = in.Take<float>();
        model.faceWords[size_t{f} * 2] = in.Take<uint32_t>();
        model.faceWords[size_t{f} * 2 + 1] = in.Take<uint32_t>();
    }
    const uint32_t trailer = in.Get<uint32_t>();
    for (uint32_t i = 0; i < trailer && in.ok; ++i) {
        in.Get<uint32_t>();
        in.String();
        for (int list = version != 1 ? 0 : 1; list < 2; ++list)
            in.Skip(uint64_t{in.Get<uint32_t>()} * 4);
        in.Get<uint32_t>();
        in.String();
        in.Get<uint32_t>();
    }
    return in.ok;
}

template <typename T, typename U>
bool SameValues(const std::vector<T>& plain, const U* loaded, size_t count) {
    return plain.size() == count && std::equal(plain.begin(), plain.end(), loaded);
}

bool SamePositions(const PlainModel& plain, const LitModel& model) {
    if (plain.positions.size() != static_cast<size_t>(model.mVertexRecords.Count()) * 3)
        return false;
    for (int32_t i = 0; i < model.mVertexRecords.Count(); ++i) {
        const Vector3& p = model.mVertexRecords[i].mPosition;
        const float* q = &plain.positions[static_cast<size_t>(i) * 3];
        if (p.x != q[0] || p.y != q[1] || p.z != q[2])
            return false;
    }
    return true;
}

// The parts as stored, for QOB and KOB.
bool SameParts(const PlainModel& plain, const LitModel& model) {
    if (!SamePositions(plain, model) || plain.parts.size() != model.GetPartCount())
        return false;
    for (uint32_t i = 0; i < model.GetPartCount(); ++i) {
        const PlainPart& p = plain.parts[i];
        const ModelMesh& m = *model.GetPart(i);
        const size_t corners = size_t{m.mTriangleCount} * 3;
        if (!SameValues(p.planes, reinterpret_cast<const float*>(m.mPlanes.Items()),
                        size_t{m.mTriangleCount} * 4) ||
            !SameValues(p.modelIndices, m.mModelIndices.Items(), corners) ||
            !SameValues(p.partIndices, m.mPartIndices.Items(), corners) ||
            !SameValues(p.normals, reinterpret_cast<const float*>(m.mNormals.Items()),
                        size_t{m.mPartVertexCount} * 3) ||
            !SameValues(p.texCoords, reinterpret_cast<const float*>(m.mTexCoords.Items()),
                        size_t{m.mPartVertexCount} * 2) ||
            !SameValues(p.colours, reinterpret_cast<const float*>(m.mColours.Items()),
                        size_t{m.mPartVertexCount} * 4))
            return false;
    }
    return true;
}

bool SameKob(const PlainModel& plain, const KOBModel& model) {
    if (!SameParts(plain, model) ||
        !SameValues(plain.vectors, reinterpret_cast<const float*>(model.mVectors.Items()),
                    static_cast<size_t>(model.mVectors.Count()) * 3) ||
        !SameValues(plain.ownPlanes, reinterpret_cast<const float*>(model.mOwnPlanes.Items()),
                    static_cast<size_t>(model.mOwnPlanes.Count()) * 4) ||
        plain.faces.size() != size_t{model.GetFaceCount()} * 6 ||
        plain.groups.size() != model.GetGroupCount())
        return false;
    for (uint32_t f = 0; f < model.GetFaceCount(); ++f) {
        const ModelFace& face = *model.GetFace(f);
        const uint16_t* p = &plain.faces[size_t{f} * 6];
        if (face.mVertexIndices[0] != p[0] || face.mVertexIndices[1] != p[1] ||
            face.mVertexIndices[2] != p[2] || face.mPlaneIndex != p[3] || face.mGroupIndex != p[4] ||
            face.mPartIndex != p[5])
            return false;
    }
    for (uint32_t g = 0; g < model.GetGroupCount(); ++g) {
        const FaceGroup& group = *model.GetGroup(g);
        if (group.mId != plain.groups[g].id || !SameValues(plain.groups[g].faces, group.mFaces.Items(),
                                                           static_cast<size_t>(group.mFaces.Count())))
            return false;
    }
    return true;
}

// The DOB's parts regroup its faces: the same position triples, in another order, and each
// part vertex with the attribute of its corner.
bool SameDob(const PlainModel& plain, const LitModel& model) {
    if (!SamePositions(plain, model))
        return false;
    std::vector<std::array<uint32_t, 3>> stored, loaded;
    for (size_t f = 0; f < plain.facePositions.size() / 3; ++f)
        stored.push_back(
            {plain.facePositions[f * 3], plain.facePositions[f * 3 + 1], plain.facePositions[f * 3 + 2]});
    for (uint32_t i = 0; i < model.GetPartCount(); ++i) {
        const ModelMesh& m = *model.GetPart(i);
        for (uint32_t f = 0; f < m.mTriangleCount; ++f) {
            const int32_t c = static_cast<int32_t>(f * 3);
            loaded.push_back({m.mModelIndices[c], m.mModelIndices[c + 1], m.mModelIndices[c + 2]});
        }
    }
    std::sort(stored.begin(), stored.end());
    std::sort(loaded.begin(), loaded.end());
    return stored == loaded;
}

// A plain read() of the file into a fresh buffer: the floor under every load.
//
// Cold: the same read after the caches have been walked over by as many bytes as a load of the model
// writes (outside the timed part): the file's page-cache pages and the kernel's lookup of them
// are then no longer in the processor's caches, as in a load, which writes the model's
// structures between one read of the file and the next. Not a goal's baseline: it shows how much
// of a load is the read itself.
void TimedReads(benchmark::State& state, const char* name, size_t walkedBytes) {
    const std::string path = ModelPath(name);
    std::vector<unsigned char> walked(walkedBytes);
    int64_t bytes = 0;
    unsigned char stamp = 0;
    for (auto _ : state) {
        if (!walked.empty()) {
            state.PauseTiming();
            std::memset(walked.data(), ++stamp, walked.size());
            benchmark::DoNotOptimize(walked.data());
            benchmark::ClobberMemory();
            state.ResumeTiming();
        }
        size_t size = 0;
        std::unique_ptr<unsigned char[]> buffer = ReadFile(path, size);
        if (!buffer) {
            state.SkipWithError("no sample model; build the sampledata target");
            return;
        }
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
        bytes += static_cast<int64_t>(size);
    }
    state.SetBytesProcessed(bytes);
}

void BM_Read(benchmark::State& state, const char* name) {
    TimedReads(state, name, 0);
}

void BM_ReadCold(benchmark::State& state, const char* name) {
    TimedReads(state, name, size_t{16} << 20);
}

void BM_Decode(benchmark::State& state, const char* name, Format format) {
    const std::string path = ModelPath(name);
    PlainModel model;
    int64_t bytes = 0;
    for (auto _ : state) {
        size_t size = 0;
        std::unique_ptr<unsigned char[]> buffer = ReadFile(path, size);
        if (!buffer || !DecodeModelFile(buffer.get(), size, model, format)) {
            state.SkipWithError("the plain decoder failed");
            return;
        }
        benchmark::DoNotOptimize(model.positions.data());
        benchmark::ClobberMemory();
        bytes += static_cast<int64_t>(size);
    }
    state.SetBytesProcessed(bytes);
}

template <typename Loader, typename Model>
void Load(benchmark::State& state, const char* name, Format format) {
    InitSqrtTables();
    Log().SetDebugOutput(false);
    const std::string path = ModelPath(name);
    const FileName file(path.c_str());
    Loader loader;
    size_t size = 0;
    {
        // The decoder's numbers and the loader's must agree before either is timed.
        std::unique_ptr<unsigned char[]> buffer = ReadFile(path, size);
        PlainModel plain;
        Model model;
        if (!buffer || !DecodeModelFile(buffer.get(), size, plain, format) ||
            !loader.Load(file, model, false)) {
            state.SkipWithError("no sample model; build the sampledata target");
            return;
        }
        bool same = false;
        if constexpr (std::is_same_v<Model, KOBModel>)
            same = SameKob(plain, model);
        else
            same = format == Format::Dob ? SameDob(plain, model) : SameParts(plain, model);
        if (!same) {
            state.SkipWithError("the plain decoder and the loader disagree");
            return;
        }
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        Model model;
        if (!loader.Load(file, model, false)) {
            state.SkipWithError("the model did not load");
            return;
        }
        benchmark::DoNotOptimize(model.GetPartCount());
        bytes += static_cast<int64_t>(size);
    }
    state.SetBytesProcessed(bytes);
}

void BM_Load(benchmark::State& state, const char* name, Format format) {
    if (format == Format::Kob)
        Load<KOBLoader, KOBModel>(state, name, format);
    else if (format == Format::Dob)
        Load<DOBLoader, LitModel>(state, name, format);
    else
        Load<QOBLoader, LitModel>(state, name, format);
}

// --- In a new process ---
//
// A process that has made no large allocation yet: every page a load writes is new to it, and the
// allocator's thresholds are still its defaults. Each sample starts this program again in a mode
// of its own (kFreshProcessMode), which times one thing in CPU seconds and prints them.

constexpr const char* kFreshProcessMode = "--fresh-process";
// The loads timed after the first one in the later-loads mode.
constexpr int kLaterLoads = 8;

const char* FormatName(Format format) {
    return format == Format::Kob ? "kob" : format == Format::Dob ? "dob" : "qob";
}

const char* ModelName(Format format) {
    return format == Format::Kob ? "big_50k.kob" : format == Format::Dob ? "big_50k.dob" : "big_50k.qob";
}

// The process's CPU time, its kernel's work for it (page faults, copies out of the page cache)
// included: what the CPU column of the cases in this process counts.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The page faults the process has taken so far.
long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The seconds and page faults of the first load, the model kept as a program keeps it; or of each
// load after an untimed first one, each model freed after its load as BM_Load frees it.
template <typename Loader, typename Model>
double TimeLoads(const FileName& file, bool first, double& faults) {
    Loader loader;
    if (first) {
        Model model;
        const long faultsBefore = PageFaults();
        const double start = CpuSeconds();
        const bool loaded = loader.Load(file, model, false);
        const double seconds = CpuSeconds() - start;
        faults = static_cast<double>(PageFaults() - faultsBefore);
        return loaded ? seconds : -1.0;
    }
    {
        Model model;
        if (!loader.Load(file, model, false))
            return -1.0;
    }
    const long faultsBefore = PageFaults();
    const double start = CpuSeconds();
    for (int i = 0; i < kLaterLoads; ++i) {
        Model model;
        if (!loader.Load(file, model, false))
            return -1.0;
        benchmark::DoNotOptimize(model.GetPartCount());
    }
    const double seconds = (CpuSeconds() - start) / kLaterLoads;
    faults = static_cast<double>(PageFaults() - faultsBefore) / kLaterLoads;
    return seconds;
}

// The new process: "read" times one read() of the model file, "first" the first load, "later"
// each of the loads after an untimed first one. Prints the seconds and the page faults, or
// nothing on a failure.
int RunFreshProcess(const char* mode, const char* formatName) {
    Format format = Format::Qob;
    if (std::strcmp(formatName, "kob") == 0)
        format = Format::Kob;
    else if (std::strcmp(formatName, "dob") == 0)
        format = Format::Dob;
    const std::string path = ModelPath(ModelName(format));
    double seconds = -1.0;
    double faults = 0.0;
    if (std::strcmp(mode, "read") == 0) {
        size_t size = 0;
        const long faultsBefore = PageFaults();
        const double start = CpuSeconds();
        std::unique_ptr<unsigned char[]> buffer = ReadFile(path, size);
        seconds = CpuSeconds() - start;
        faults = static_cast<double>(PageFaults() - faultsBefore);
        if (!buffer)
            seconds = -1.0;
    } else {
        InitSqrtTables();
        Log().SetDebugOutput(false);
        const FileName file(path.c_str());
        const bool first = std::strcmp(mode, "first") == 0;
        if (format == Format::Kob)
            seconds = TimeLoads<KOBLoader, KOBModel>(file, first, faults);
        else if (format == Format::Dob)
            seconds = TimeLoads<DOBLoader, LitModel>(file, first, faults);
        else
            seconds = TimeLoads<QOBLoader, LitModel>(file, first, faults);
    }
    if (seconds < 0.0)
        return 1;
    std::printf("%.9f %.1f\n", seconds, faults);
    return 0;
}

// Starts this program in the fresh-process mode and reads its seconds and page faults; negative
// seconds on a failure.
double InFreshProcess(const char* mode, Format format, double& faults) {
    const char* argv[] = {"/proc/self/exe", kFreshProcessMode, mode, FormatName(format), nullptr};
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return -1.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1.0;
    }
    std::string said;
    char bytes[64];
    ssize_t got = 0;
    while ((got = read(out[0], bytes, sizeof bytes)) > 0)
        said.append(bytes, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || said.empty())
        return -1.0;
    char* end = nullptr;
    const double seconds = std::strtod(said.c_str(), &end);
    faults = std::strtod(end, nullptr);
    return seconds;
}

void FreshProcess(benchmark::State& state, const char* mode, Format format) {
    int64_t bytes = 0;
    size_t size = 0;
    if (!ReadFile(ModelPath(ModelName(format)), size)) {
        state.SkipWithError("no sample model; build the sampledata target");
        return;
    }
    double faults = 0.0;
    for (auto _ : state) {
        double sampleFaults = 0.0;
        const double seconds = InFreshProcess(mode, format, sampleFaults);
        if (seconds < 0.0) {
            state.SkipWithError("the new process failed");
            return;
        }
        state.SetIterationTime(seconds);
        faults += sampleFaults;
        bytes += static_cast<int64_t>(size);
    }
    state.SetBytesProcessed(bytes);
    // Page faults a load (or read) takes.
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

// A plain read() of the file in a new process: the floor under a first load.
void BM_FreshProcessRead(benchmark::State& state, Format format) {
    FreshProcess(state, "read", format);
}

void BM_FreshProcessFirstLoad(benchmark::State& state, Format format) {
    FreshProcess(state, "first", format);
}

// Each load after the first in a new process, the model freed after each, as BM_Load times them
// in a process that has made and freed large blocks before.
void BM_FreshProcessLaterLoads(benchmark::State& state, Format format) {
    FreshProcess(state, "later", format);
}

} // namespace

BENCHMARK_CAPTURE(BM_Read, Kob, "big_50k.kob")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadCold, Kob, "big_50k.kob")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, Kob, "big_50k.kob", Format::Kob)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Kob, "big_50k.kob", Format::Kob)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcessRead, Kob, Format::Kob)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcessFirstLoad, Kob, Format::Kob)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcessLaterLoads, Kob, Format::Kob)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, Dob, "big_50k.dob")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadCold, Dob, "big_50k.dob")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, Dob, "big_50k.dob", Format::Dob)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Dob, "big_50k.dob", Format::Dob)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcessRead, Dob, Format::Dob)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcessFirstLoad, Dob, Format::Dob)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcessLaterLoads, Dob, Format::Dob)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, Qob, "big_50k.qob")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadCold, Qob, "big_50k.qob")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, Qob, "big_50k.qob", Format::Qob)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Qob, "big_50k.qob", Format::Qob)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcessRead, Qob, Format::Qob)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcessFirstLoad, Qob, Format::Qob)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshProcessLaterLoads, Qob, Format::Qob)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The benchmarks, or with kFreshProcessMode one sample of a new process.
int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kFreshProcessMode) == 0)
        return RunFreshProcess(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
