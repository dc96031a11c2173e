// Start-up's options load against the registry file it reads. A full file holds every option
// value; the large variant adds one 1 MB text value that no option reads (a user's note, another
// program's value), which costs a loader that reads the file once per value 120 times over.
// Baselines in the same run: a plain read() of the same file, and for a first run one atomic
// replace of the finished file (write, fsync, rename), which any loader must at least do.
#include "foundation/LogStream.h"
#include "foundation/Options.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A folder of its own in the system's temporary folder, with the registry file pointed into it.
struct Files {
    Files() {
        Log().SetDebugOutput(false);
        std::random_device rd;
        dir = fs::temp_directory_path() / ("qvbench-options-" + std::to_string(rd()));
        fs::create_directories(dir);
        registry = dir / "registry.reg";
        ::setenv("QVEDITOR_REGISTRY", registry.c_str(), 1);

        // The first run's file is the full file.
        fs::remove(registry);
        Options options;
        options.Load();
        full = Read(registry);
        large = full;
        large.insert(large.rfind("\"DetailLevel\""), "\"Notes\"=\"" + std::string(1 << 20, 'n') + "\"\n");
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& bytes) const {
        std::ofstream(registry, std::ios::binary | std::ios::trunc) << bytes;
    }

    fs::path dir;
    fs::path registry;
    std::string full;
    std::string large;
};

Files& TheFiles() {
    static Files files;
    return files;
}

const std::string& Contents(const Files& files, int64_t which) {
    return which == 0 ? files.full : files.large;
}

void BM_PlainRead(benchmark::State& state) {
    Files& files = TheFiles();
    files.Write(Contents(files, state.range(0)));
    std::string buffer(files.large.size() + 1, '\0');
    for (auto _ : state) {
        const int fd = ::open(files.registry.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t total = 0;
        for (ssize_t n; (n = ::read(fd, buffer.data() + total, buffer.size() - total)) > 0;)
            total += n;
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(Contents(files, state.range(0)).size()));
}
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->ArgName("large")->Unit(benchmark::kMicrosecond);

void BM_OptionsLoadFullFile(benchmark::State& state) {
    Files& files = TheFiles();
    files.Write(Contents(files, state.range(0)));
    for (auto _ : state) {
        Options options;
        if (!options.Load())
            state.SkipWithError("Options::Load failed");
        benchmark::DoNotOptimize(options.mGammaValue);
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(Contents(files, state.range(0)).size()));
}
BENCHMARK(BM_OptionsLoadFullFile)->Arg(0)->Arg(1)->ArgName("large")->Unit(benchmark::kMicrosecond);

// One atomic replace of the finished file.
void BM_AtomicWriteOnce(benchmark::State& state) {
    Files& files = TheFiles();
    const std::string temp = files.registry.string() + ".tmp";
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        benchmark::DoNotOptimize(::write(fd, files.full.data(), files.full.size()));
        ::fsync(fd);
        ::close(fd);
        ::rename(temp.c_str(), files.registry.c_str());
    }
}
BENCHMARK(BM_AtomicWriteOnce)->Unit(benchmark::kMicrosecond);

// The first run: no file, so every value is written with its default.
void BM_OptionsLoadFirstRun(benchmark::State& state) {
    Files& files = TheFiles();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(files.registry);
        state.ResumeTiming();
        Options options;
        if (!options.Load())
            state.SkipWithError("Options::Load failed");
    }
}
BENCHMARK(BM_OptionsLoadFirstRun)->Unit(benchmark::kMicrosecond);

} // namespace
