/*
 * Checks the sample sounds in two ways, working through the same list of names under the sample
 * data folder. The first test reads each file with RiffFile and compares its format, data size,
 * first samples and sample sum with the values stored for that file. The second test plays each
 * file through a SoundManager on a loopback device and requires audible output.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SoundTestSupport.h"
#include "sound/RiffFile.h"
#include "sound/SoundManager.h"
#include "tests/support/ExpectedValues.h"

namespace {

const char* const kSampleSounds[] = {"siren.wav", "start_alarm.wav", "radio.wav"};

std::filesystem::path SoundFolder() {
    return qvtest::SampleDataDir() / "data" / "sound";
}

TEST(SampleSounds, EveryGeneratedWaveReadsAsTheGeneratorWroteIt) {
    for (const char* name : kSampleSounds) {
        SCOPED_TRACE(name);
        const auto file = SoundFolder() / name;
        const qvtest::JsonValue expected = qvtest::ExpectedValues(file);
        RiffFile riff;
        WAVEFORMATEX format;
        const int32_t bytes = riff.OpenRead(file.c_str(), &format);
        ASSERT_EQ(bytes, expected["data_bytes"].Integer());
        EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(format.nChannels, expected["channels"].Integer());
        EXPECT_EQ(format.nSamplesPerSec, expected["rate"].Integer());
        EXPECT_EQ(format.wBitsPerSample, expected["bits"].Integer());
        EXPECT_EQ(format.nBlockAlign, expected["block_align"].Integer());
        EXPECT_EQ(format.nAvgBytesPerSec, expected["bytes_per_second"].Integer());
        EXPECT_EQ(format.cbSize, 0);
        // The buffer is 16 bytes longer than the data, so Read is offered more room than the chunk
        // holds. The assertion then shows that Read returns just the data size rather than filling
        // the buffer.
        std::vector<uint8_t> data(size_t(bytes) + 16);
        ASSERT_EQ(riff.Read(data.data(), int32_t(data.size())), bytes);
        data.resize(size_t(bytes));
        std::vector<int64_t> samples;
        // The loop steps by the sample width in bytes. 8-bit samples are taken as unsigned bytes
        // (0..255). 16-bit samples are built little-endian and then read as signed, so bytes 0x18
        // 0xFC give -1000. Only these two widths are handled.
        for (size_t i = 0; i < data.size(); i += format.wBitsPerSample / 8)
            samples.push_back(format.wBitsPerSample == 8 ? data[i] : int16_t(data[i] | data[i + 1] << 8));
        // This comparison assumes every sample file holds at least 8 samples.
        EXPECT_EQ(std::vector<int64_t>(samples.begin(), samples.begin() + 8),
                  expected["first_samples"].Integers());
        int64_t sum = 0;
        for (int64_t s : samples)
            sum += s;
        EXPECT_EQ(sum, expected["sample_sum"].Integer());
    }
}

TEST(SampleSounds, TheManagerPlaysEverySampleSoundFromTheSoundFolder) {
    // The config is reset before and after the test, so loopback does not leak into other tests.
    // The manager lives in its own block, so it is destroyed before the live-object count is
    // checked.
    qvdirectsound::ResetConfig();
    qvdirectsound::Config().loopback = true;
    {
        SoundManager manager;
        manager.SetSoundDirectory(SoundFolder().c_str());
        ASSERT_TRUE(manager.Init(nullptr, false));
        for (const char* name : kSampleSounds) {
            SCOPED_TRACE(name);
            SoundBuffer* sound = manager.GetSound(name, false, false, false, 0);
            ASSERT_NE(sound, nullptr);
            ASSERT_TRUE(sound->Play(100.0f, 0));
            // The 1000 frames rendered right after Play must have an RMS above 1000, so each sound
            // starts audibly at full volume.
            EXPECT_GT(soundtest::Rms(qvdirectsound::RenderLoopback(manager.GetDirectSound(), 1000)), 1000.0);
            sound->Stop();
        }
    }
    qvdirectsound::ResetConfig();
    EXPECT_EQ(qvdirectsound::LiveObjectCount(), 0);
}

} // namespace
