/*
 * Checks that PlaySoundA plays a WAVE file through the default device before it returns, and that
 * it quickly refuses anything it cannot play. It also checks that timeGetTime follows the steady
 * clock. The device's output is captured to a WAVE file, and CapturedSamples walks that file's
 * chunks to get the samples back. The captured level is then compared with the source tone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SoundTestSupport.h"
#include "platform/winmm/MultimediaTimer.h"
#include "platform/winmm/PlaySound.h"

namespace {

using Clock = std::chrono::steady_clock;

// The samples of a 16-bit PCM WAVE file as OpenAL Soft's wave writer leaves it, read here by
// walking its chunks.
std::vector<int16_t> CapturedSamples(const std::filesystem::path& file, uint32_t& channels) {
    const std::string bytes = qvtest::ReadFileBytes(file);
    const auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    std::vector<int16_t> samples;
    // Reading starts at 12 to skip the RIFF id, size and form type. Each step needs 8 bytes for a
    // chunk's id and size.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        uint32_t size = u32(at + 4);
        if (id == "fmt ")
            channels = uint8_t(bytes[at + 10]);
        if (id == "data") {
            // The size is clamped to the bytes that remain, so a data size that was never fixed
            // up, or one that is too large, reads only what the file holds.
            size = std::min<uint32_t>(size, uint32_t(bytes.size() - at - 8));
            for (size_t i = 0; i + 1 < size; i += 2)
                samples.push_back(int16_t(uint8_t(bytes[at + 8 + i]) | uint8_t(bytes[at + 9 + i]) << 8));
        }
        // Chunks are padded to an even length, so a size of 3 advances 8 + 3 + 1 = 12 bytes.
        at += 8 + size + (size & 1);
    }
    return samples;
}

TEST(PlaySound, PlaysTheWholeToneOnTheDefaultDeviceBeforeReturning) {
    qvdirectsound::ResetConfig();
    qvtest::TempDir dir;
    const auto file = dir / "Preview.wav";
    // 6615 samples at 22050 Hz last 0.3 s, which is where the 300 ms lower bound below comes from.
    const std::vector<int16_t> tone = soundtest::Tone(440.0, 12000.0, 6615);
    soundtest::WriteWave(file, tone);
    // Removing the old capture ensures that the file read below holds only this play.
    std::filesystem::remove(soundtest::CaptureFile());

    const auto start = Clock::now();
    // Found whatever the case of the name.
    ASSERT_TRUE(PlaySoundA((dir / "PREVIEW.WAV").c_str(), nullptr, SND_FILENAME));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));

    uint32_t channels = 0;
    const std::vector<int16_t> captured = CapturedSamples(soundtest::CaptureFile(), channels);
    ASSERT_EQ(channels, 2u);
    // The tone's part of the capture: from its first to its last loud sample.
    size_t first = 0;
    size_t last = 0;
    for (size_t i = 0; i < captured.size(); ++i) {
        if (std::abs(captured[i]) > 2000) {
            first = first ? first : i;
            last = i;
        }
    }
    ASSERT_GT(last, first);
    const double heard =
        soundtest::Rms(std::vector<int16_t>(captured.begin() + first, captured.begin() + last + 1));
    // The RMS of the loud stretch must be within 1 dB of the source tone's RMS, so the level
    // survives playback and capture.
    EXPECT_NEAR(soundtest::Decibels(heard / soundtest::Rms(tone)), 0.0, 1.0);
}

TEST(PlaySound, RefusesAtOnceWhatItCannotPlay) {
    qvdirectsound::ResetConfig();
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "text.wav", "not a sound at all");
    std::string truncated = soundtest::WaveBytes(1, 22050, 16, std::string(2000, '\x01'));
    // Cut to 500 bytes, the file keeps a data chunk that still claims 2000 bytes.
    truncated.resize(500);
    qvtest::WriteFileBytes(dir / "truncated.wav", truncated);
    soundtest::WriteWave(dir / "good.wav", soundtest::Tone(440.0, 1000.0, 100));
    struct Case {
        const char* label;
        std::string name;
        uint32_t flags;
    };
    const Case cases[] = {
        {"a missing file", (dir / "missing.wav").string(), SND_FILENAME},
        {"a file that is not a WAVE file", (dir / "text.wav").string(), SND_FILENAME},
        {"a WAVE file shorter than its data chunk says", (dir / "truncated.wav").string(), SND_FILENAME},
        {"an empty name", "", SND_FILENAME},
        {"a flag that is not supported", (dir / "good.wav").string(), SND_FILENAME | 0x1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto start = Clock::now();
        EXPECT_FALSE(PlaySoundA(c.name.c_str(), nullptr, c.flags));
        // Each refusal must come back within 100 ms, which shows no playback wait was entered.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    }
}

TEST(MultimediaTimer, CountsMillisecondsOfTheSteadyClock) {
    const uint32_t before = timeGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Unsigned subtraction still gives the right elapsed time if the counter wraps between the two
    // reads.
    const uint32_t elapsed = timeGetTime() - before;
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 1000u);
}

} // namespace
