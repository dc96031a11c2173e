// Sound: loading a WAVE file into a sound buffer beside a plain read() of the same file, and the
// cost of mixing one second of sound through the loopback device with 0, 1 and 16 buffers
// playing, beside a plain loop that adds 16 streams of samples with clipping.
#include "platform/directsound/DirectSound.h"
#include "platform/directsound/SoundStandIn.h"
#include "sound/SoundBuffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Samples per second per channel; a stereo 16-bit frame is 4 bytes, so the byte rate below is
// 22050 * 4 = 88200.
constexpr uint32_t kRate = 22050;
constexpr uint32_t kSeconds = 2;

// Appends the low `bytes` bytes of value, least significant first: Put(out, 0x1234, 2) appends
// 0x34 then 0x12, and higher bytes are dropped.
void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

// A two-second stereo 16-bit WAVE file of a chord.
struct Files {
    Files() {
        // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed and
        // then holds the created folder's name.
        std::string pattern = (fs::temp_directory_path() / "qvsoundbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a folder under " + fs::temp_directory_path().string());
        root = pattern;
        std::string data;
        // Each frame is a 440 Hz left sample and a 554 Hz right sample at amplitude 6000; a
        // negative int16 such as -6000 sign-extends to 0xFFFFE890 and Put keeps 0x90, 0xE8, its
        // two's-complement bytes.
        for (uint32_t i = 0; i < kRate * kSeconds; ++i) {
            const double t = double(i) / kRate;
            Put(data, uint32_t(int16_t(6000 * std::sin(2 * M_PI * 440 * t))), 2);
            Put(data, uint32_t(int16_t(6000 * std::sin(2 * M_PI * 554 * t))), 2);
        }
        std::string file = "RIFF";
        // The RIFF size counts everything after its own 8 bytes: "WAVE" (4), the fmt chunk (8 +
        // 16) and the data header (8) make 36, plus the samples.
        Put(file, uint32_t(36 + data.size()), 4);
        file += "WAVEfmt ";
        Put(file, 16, 4);
        // PCM format 1, two channels, the rate, bytes per second, block align of 4 bytes per frame
        // and 16 bits per sample.
        Put(file, 1, 2);
        Put(file, 2, 2);
        Put(file, kRate, 4);
        Put(file, kRate * 4, 4);
        Put(file, 4, 2);
        Put(file, 16, 2);
        file += "data";
        // 22050 * 2 frames * 4 bytes = 176400 bytes of samples, so the whole file is 176444 bytes.
        Put(file, uint32_t(data.size()), 4);
        file += data;
        std::ofstream(Wave(), std::ios::binary) << file;
        size = file.size();
    }
    // The error_code overload keeps removal failures from throwing out of the destructor.
    ~Files() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path Wave() const { return root / "chord.wav"; }
    fs::path root;
    size_t size = 0;
};

// Built once on first use and shared by every benchmark, so the file is written only once per
// process.
const Files& TheFiles() {
    static Files files;
    return files;
}

IDirectSound* Device() {
    // Loopback is set in the configuration before the device is made; the device is made once and
    // kept for the whole process.
    static IDirectSound* device = [] {
        qvdirectsound::Config().loopback = true;
        IDirectSound* made = nullptr;
        if (DirectSoundCreate(nullptr, &made, nullptr) != DS_OK)
            throw std::runtime_error("no loopback device");
        made->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
        return made;
    }();
    return device;
}

void BM_PlainReadOfWave(benchmark::State& state) {
    const Files& files = TheFiles();
    // Sized to the whole file so that one read can take all of it.
    std::vector<char> buffer(files.size);
    for (auto _ : state) {
        const int fd = ::open(files.Wave().c_str(), O_RDONLY);
        benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
        ::close(fd);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files.size));
}
BENCHMARK(BM_PlainReadOfWave);

void BM_WaveLoadIntoSoundBuffer(benchmark::State& state) {
    const Files& files = TheFiles();
    IDirectSound* device = Device();
    for (auto _ : state) {
        // Constructed and destroyed inside the timed loop, so each iteration times a full load
        // into a fresh buffer, including its destruction.
        SoundBuffer sound;
        if (!sound.Load(files.Wave().c_str(), nullptr, device, false, 0))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(sound.GetSize());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files.size));
}
BENCHMARK(BM_WaveLoadIntoSoundBuffer);

// One second of the loopback device's mix with the given number of looping buffers playing;
// items are seconds of sound.
void BM_MixOneSecond(benchmark::State& state) {
    const Files& files = TheFiles();
    IDirectSound* device = Device();
    std::vector<std::unique_ptr<SoundBuffer>> sounds;
    for (int64_t i = 0; i < state.range(0); ++i) {
        // Each buffer is loaded and started before timing, so the timed loop measures only mixing.
        sounds.push_back(std::make_unique<SoundBuffer>());
        sounds.back()->Load(files.Wave().c_str(), nullptr, device, false, 0);
        sounds.back()->Play(20.0f, 1);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(qvdirectsound::RenderLoopback(device, kRate));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_MixOneSecond)->Arg(0)->Arg(1)->Arg(16);

// The plain baseline: 16 stereo streams added sample by sample with clipping, one second.
void BM_PlainSumOf16Streams(benchmark::State& state) {
    // 16 interleaved stereo streams, kRate * 2 samples each, one second.
    std::vector<std::vector<int16_t>> streams(16, std::vector<int16_t>(kRate * 2));
    for (size_t s = 0; s < streams.size(); ++s) {
        for (size_t i = 0; i < streams[s].size(); ++i)
            streams[s][i] = int16_t((i * (s + 3)) % 4000);
    }
    std::vector<int16_t> out(kRate * 2);
    for (auto _ : state) {
        for (size_t i = 0; i < out.size(); ++i) {
            // A 32-bit sum cannot overflow: 16 values under 4000 sum to at most 63984, which the
            // clamp then holds to 32767.
            int32_t sum = 0;
            for (const auto& stream : streams)
                sum += stream[i];
            out[i] = int16_t(std::clamp(sum, -32768, 32767));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PlainSumOf16Streams);

} // namespace
