#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/directsound/DirectSound.h"
#include "platform/directsound/SoundStandIn.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/TestSupport.h"

namespace soundtest {

constexpr uint32_t kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// OpenAL Soft reads its configuration once per process, at its first call: every test of the
// suite runs with dithering off (so loopback output is exact) and with the wave-writer back end
// as the default device, writing what PlaySound plays to CaptureFile().
inline const std::filesystem::path& SuiteFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("qv-sound-tests-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}
inline std::filesystem::path CaptureFile() {
    return SuiteFolder() / "capture.wav";
}

// Little-endian 16-bit PCM samples as file bytes.
inline std::string SampleBytes(const std::vector<int16_t>& samples) {
    qvtest::ByteBuilder bytes;
    for (int16_t s : samples)
        bytes.U16(static_cast<uint16_t>(s));
    return bytes.Str();
}

// A sine of the given frequency and peak, interleaved over the channels.
inline std::vector<int16_t> Tone(double hertz, double peak, uint32_t frames, uint32_t channels = 1,
                                 uint32_t rate = kRate) {
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i) {
        const auto value = static_cast<int16_t>(std::lround(peak * std::sin(2.0 * kPi * hertz * i / rate)));
        for (uint32_t c = 0; c < channels; ++c)
            samples.push_back(value);
    }
    return samples;
}

// The bytes of a PCM WAVE file, written field by field here, not by the code under test.
inline std::string WaveBytes(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data) {
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    qvtest::ByteBuilder fmt;
    fmt.U16(1).U16(channels).U32(rate).U32(rate * align).U16(align).U16(bits);
    qvtest::ByteBuilder body;
    body.Raw("WAVE").Raw("fmt ").U32(16).Append(fmt).Raw("data").U32(uint32_t(data.size())).Raw(data);
    if (data.size() & 1)
        body.U8(0);
    qvtest::ByteBuilder file;
    file.Raw("RIFF").U32(uint32_t(body.Size())).Append(body);
    return file.Str();
}

inline void WriteWave(const std::filesystem::path& file, const std::vector<int16_t>& samples,
                      uint16_t channels = 1, uint32_t rate = kRate) {
    qvtest::WriteFileBytes(file, WaveBytes(channels, rate, 16, SampleBytes(samples)));
}

inline double Rms(const std::vector<int16_t>& samples, size_t first = 0, size_t step = 1,
                  size_t count = SIZE_MAX) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = first; i < samples.size() && n < count; i += step, ++n)
        sum += double(samples[i]) * samples[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Which channel of interleaved stereo frames is more than twice as loud as the other, if either.
enum class Side { Left, Right, Neither };
inline Side LouderSide(const std::vector<int16_t>& stereo) {
    const double left = Rms(stereo, 0, 2);
    const double right = Rms(stereo, 1, 2);
    if (right > 2.0 * left)
        return Side::Right;
    if (left > 2.0 * right)
        return Side::Left;
    return Side::Neither;
}
inline void PrintTo(Side side, std::ostream* out) {
    *out << (side == Side::Left ? "left" : side == Side::Right ? "right" : "neither");
}

inline double Decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

// Upward zero crossings of one channel of interleaved frames, per second: the pitch of a tone.
inline double MeasuredPitch(const std::vector<int16_t>& frames, uint32_t channels, uint32_t channel,
                            uint32_t rate = kRate) {
    int crossings = 0;
    size_t firstCrossing = 0;
    size_t lastCrossing = 0;
    const size_t count = frames.size() / channels;
    for (size_t i = 1; i < count; ++i) {
        if (frames[(i - 1) * channels + channel] < 0 && frames[i * channels + channel] >= 0) {
            if (crossings == 0)
                firstCrossing = i;
            lastCrossing = i;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return double(crossings - 1) * rate / double(lastCrossing - firstCrossing);
}

// One channel of rendered stereo frames.
inline std::vector<int16_t> Channel(const std::vector<int16_t>& stereo, uint32_t channel) {
    std::vector<int16_t> out;
    for (size_t i = channel; i < stereo.size(); i += 2)
        out.push_back(stereo[i]);
    return out;
}

// The stand-in in loopback mode with a device made on it, as every loopback test uses.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        qvdirectsound::ResetConfig();
        qvdirectsound::Config().loopback = true;
        ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
        ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override {
        if (device)
            device->Release();
        qvdirectsound::ResetConfig();
        EXPECT_EQ(qvdirectsound::LiveObjectCount(), 0);
    }
    std::vector<int16_t> Render(uint32_t frames) { return qvdirectsound::RenderLoopback(device, frames); }

    IDirectSound* device = nullptr;
    qvtest::TempDir dir;
};

// Points the temporary copies of unloaded sounds at a folder of the test's own.
class ScopedTempFolder {
public:
    explicit ScopedTempFolder(const std::filesystem::path& folder) {
        setenv("QVEDITOR_TEMP", folder.c_str(), 1);
    }
    ~ScopedTempFolder() { unsetenv("QVEDITOR_TEMP"); }
    ScopedTempFolder(const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;
};

} // namespace soundtest
