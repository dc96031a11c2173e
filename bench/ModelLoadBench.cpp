// Loading the generated 50,000-triangle KOB and DOB models, beside a plain read() of the same
// bytes into memory. Bytes are the file's size; the goal is a load within 3x of the read. No
// renderer stands, so no texture is made resident: what is measured is the reading, the DOB
// grouping and the preparation of the parts.

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/scene/DOBLoader.h"
#include "engine/scene/KOBLoader.h"
#include "engine/scene/KOBModel.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"

namespace {

std::string ModelPath(const char* name) {
    return std::string(QVEDITOR_SAMPLEDATA_DIR) + "/data/models/" + name;
}

// A plain read of the whole file as a load would do it: open, size, a buffer of that size
// allocated for this read (left uninitialised, as read() fills it), one read(), close.
void ReadWhole(benchmark::State& state, const char* name) {
    const std::string path = ModelPath(name);
    int64_t bytes = 0;
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            state.SkipWithError("no sample model; build the sampledata target");
            return;
        }
        const off_t size = lseek(fd, 0, SEEK_END);
        lseek(fd, 0, SEEK_SET);
        std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size)]);
        const ssize_t got = read(fd, buffer.get(), static_cast<size_t>(size));
        close(fd);
        if (got != size) {
            state.SkipWithError("short read");
            return;
        }
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
        bytes += got;
    }
    state.SetBytesProcessed(bytes);
}

template <typename Loader, typename Model>
void Load(benchmark::State& state, const char* name) {
    InitSqrtTables();
    Log().SetDebugOutput(false);
    const std::string path = ModelPath(name);
    const FileName file(path.c_str());
    Loader loader;
    int64_t bytes = 0;
    const int fd = open(path.c_str(), O_RDONLY);
    const off_t size = fd < 0 ? 0 : lseek(fd, 0, SEEK_END);
    if (fd >= 0)
        close(fd);
    for (auto _ : state) {
        Model model;
        if (!loader.Load(file, model, false)) {
            state.SkipWithError("the model did not load");
            return;
        }
        benchmark::DoNotOptimize(model.GetPartCount());
        bytes += size;
    }
    state.SetBytesProcessed(bytes);
}

void BM_ReadKob(benchmark::State& state) {
    ReadWhole(state, "big_50k.kob");
}

void BM_LoadKob(benchmark::State& state) {
    Load<KOBLoader, KOBModel>(state, "big_50k.kob");
}

void BM_ReadDob(benchmark::State& state) {
    ReadWhole(state, "big_50k.dob");
}

void BM_LoadDob(benchmark::State& state) {
    Load<DOBLoader, LitModel>(state, "big_50k.dob");
}

} // namespace

BENCHMARK(BM_ReadKob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadKob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDob)->Unit(benchmark::kMillisecond);
