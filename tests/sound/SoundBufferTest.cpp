/*
 * Tests SoundBuffer on its own against the loopback device of soundtest::LoopbackTest. Each test
 * writes a mono tone to a wave file in the test folder, loads it and plays it. The rendered stereo
 * output is then checked sample for sample or by RMS, pitch and level. The tests cover the volume
 * scale, the frequency and pan controls, looping, stop and resume, unloading to a temporary copy
 * and reloading, deferred loading, and buffers made from memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "SoundTestSupport.h"
#include "sound/SoundBuffer.h"

namespace {

using soundtest::Channel;

class SoundBufferTest : public soundtest::LoopbackTest {
protected:
    // A mono 440 Hz tone of the given length in frames, peak 10000, as a file in the test's folder.
    std::filesystem::path ToneFile(const char* name, uint32_t frames, double hertz = 440.0) {
        // The tone is kept in the fixture so tests can compare output with the exact samples.
        tone = soundtest::Tone(hertz, 10000.0, frames);
        const auto file = dir / name;
        soundtest::WriteWave(file, tone);
        return file;
    }
    std::vector<int16_t> tone;
};

TEST_F(SoundBufferTest, VolumesReachTheDeviceOnTheLogarithmicScale) {
    const auto file = ToneFile("tone.wav", 2205);
    struct Case {
        float volume;
        int32_t expected;
    };
    // 5000 x log10(volume / 100), truncated; nothing at or below 0, 100 above 100.
    const Case cases[] = {{100.0f, 0},    {50.0f, -1505},  {10.0f, -5000}, {1.0f, -10000},
                          {0.0f, -10000}, {-3.0f, -10000}, {250.0f, 0},    {0.5f, -10000}};
    SoundBuffer sound;
    ASSERT_TRUE(sound.Load(file.c_str(), nullptr, device, false, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        ASSERT_TRUE(sound.Play(c.volume, 0));
        // Starting from 1 makes the 0 cases fail if GetVolume writes nothing.
        int32_t value = 1;
        ASSERT_TRUE(sound.GetVolume(&value));
        EXPECT_EQ(value, c.expected);
        sound.Stop();
    }
}

TEST_F(SoundBufferTest, ToneAtHalfVolumeIsHeardAtMinus1505Millibels) {
    const auto file = ToneFile("tone.wav", 11025);
    SoundBuffer sound;
    ASSERT_TRUE(sound.Load(file.c_str(), nullptr, device, false, 0));
    EXPECT_FLOAT_EQ(sound.GetDuration(), 0.5f);
    ASSERT_TRUE(sound.Play(50.0f, 0));
    const std::vector<int16_t> out = Render(5512);
    // The source is read at stride 1 and each output channel at stride 2, because the rendered
    // output is interleaved stereo.
    const double source = soundtest::Rms(tone, 0, 1, 5512);
    // 10^(-1505 / 2000) = 0.1770 on both sides of a mono sound.
    for (uint32_t channel : {0u, 1u}) {
        SCOPED_TRACE(channel);
        const double heard = soundtest::Rms(out, channel, 2);
        EXPECT_NEAR(soundtest::Decibels(heard / source), soundtest::Decibels(0.1770), 0.5);
    }
}

TEST_F(SoundBufferTest, DoubledFrequencyDoublesThePitch) {
    const auto file = ToneFile("tone.wav", 22050, 441.0);
    SoundBuffer sound;
    ASSERT_TRUE(sound.Load(file.c_str(), nullptr, device, false, DSBCAPS_CTRLFREQUENCY));
    ASSERT_TRUE(sound.Play(100.0f, 0));
    EXPECT_NEAR(soundtest::MeasuredPitch(Render(4410), 2, 0), 441.0, 2.0);
    // A frequency of twice the file's rate plays the samples twice as fast, so 441 Hz becomes 882
    // Hz.
    ASSERT_TRUE(sound.SetFrequency(2 * soundtest::kRate));
    uint32_t frequency = 0;
    ASSERT_TRUE(sound.GetFrequency(&frequency));
    EXPECT_EQ(frequency, 2 * soundtest::kRate);
    EXPECT_NEAR(soundtest::MeasuredPitch(Render(4410), 2, 0), 882.0, 4.0);

    // Without the control the device refuses the change.
    SoundBuffer plain;
    ASSERT_TRUE(plain.Load(file.c_str(), nullptr, device, false, 0));
    EXPECT_FALSE(plain.SetFrequency(2 * soundtest::kRate));
}

TEST_F(SoundBufferTest, LoopingRepeatsWithoutAGapAndOneShotEndsInSilence) {
    // 100 whole periods of 441 Hz in 5000 frames: the loop joins seamlessly.
    const auto file = ToneFile("loop.wav", 5000, 441.0);
    SoundBuffer sound;
    ASSERT_TRUE(sound.Load(file.c_str(), nullptr, device, false, 0));
    ASSERT_TRUE(sound.Play(100.0f, 1));
    // 12500 frames is two and a half loops. Output frame i must equal tone[i mod 5000], so there
    // is no gap or drift at the seam.
    const std::vector<int16_t> left = Channel(Render(12500), 0);
    int mismatches = 0;
    for (size_t i = 0; i < left.size(); ++i)
        mismatches += left[i] != tone[i % tone.size()];
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(sound.IsPlaying());

    SoundBuffer once;
    ASSERT_TRUE(once.Load(file.c_str(), nullptr, device, false, 0));
    // The looping sound is stopped first, so the render holds only the one-shot.
    ASSERT_TRUE(sound.Stop());
    ASSERT_TRUE(once.Play(100.0f, 0));
    const std::vector<int16_t> tail = Channel(Render(7000), 0);
    EXPECT_EQ(std::vector<int16_t>(tail.begin(), tail.begin() + 5000), tone);
    // After the tone's 5000 frames, the remaining 2000 frames must be silent.
    EXPECT_EQ(soundtest::Rms(tail, 5000), 0.0);
    EXPECT_FALSE(once.IsPlaying());
}

TEST_F(SoundBufferTest, StopThenPlayGoesOnWhereItStopped) {
    const auto file = ToneFile("tone.wav", 11025, 300.0);
    SoundBuffer sound;
    ASSERT_TRUE(sound.Load(file.c_str(), nullptr, device, false, 0));
    ASSERT_TRUE(sound.Play(100.0f, 0));
    const std::vector<int16_t> first = Channel(Render(3000), 0);
    ASSERT_TRUE(sound.Stop());
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(soundtest::Rms(Channel(Render(1000), 0)), 0.0);
    ASSERT_TRUE(sound.Play(100.0f, 0));
    // Playing again resumes at frame 3000, not at the start, even after 1000 silent frames.
    const std::vector<int16_t> second = Channel(Render(3000), 0);
    EXPECT_EQ(first, std::vector<int16_t>(tone.begin(), tone.begin() + 3000));
    EXPECT_EQ(second, std::vector<int16_t>(tone.begin() + 3000, tone.begin() + 6000));
}

TEST_F(SoundBufferTest, UnloadWithACopyReloadsTheSameSamplesAndFreeDeletesTheCopy) {
    const auto temp = dir / "temp";
    std::filesystem::create_directories(temp);
    // The copies that Unload writes go into this folder, which must be empty again after Free.
    soundtest::ScopedTempFolder folder(temp);
    const auto file = ToneFile("tone.wav", 4000, 500.0);
    SoundBuffer sound;
    ASSERT_TRUE(sound.Load(file.c_str(), nullptr, device, false, DSBCAPS_CTRLPAN));
    ASSERT_TRUE(sound.SetPan(-2000));
    ASSERT_TRUE(sound.Play(50.0f, 0));
    // 4100 frames outlast the 4000-frame tone, so the sound has ended before it is unloaded.
    const std::vector<int16_t> before = Render(4100);
    ASSERT_FALSE(sound.IsPlaying());

    ASSERT_TRUE(sound.Unload(true));
    EXPECT_TRUE(sound.IsUnloaded());
    EXPECT_FALSE(sound.HasBuffer());
    const std::filesystem::path copy = sound.GetTempFile();
    EXPECT_EQ(copy.parent_path(), temp);
    EXPECT_EQ(copy.filename().string().substr(0, 3), "QVE");
    EXPECT_EQ(copy.extension(), ".TMP");
    ASSERT_TRUE(std::filesystem::exists(copy));
    // The copy is what a reload reads, even once the original has gone.
    std::filesystem::remove(file);

    ASSERT_TRUE(sound.Play(50.0f, 0));
    EXPECT_FALSE(sound.IsUnloaded());
    // Volume 50 and pan -2000 are applied again after the reload, so the output matches sample for
    // sample.
    EXPECT_EQ(Render(4100), before);
    int32_t pan = 0;
    ASSERT_TRUE(sound.GetPan(&pan));
    EXPECT_EQ(pan, -2000);

    sound.Free();
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(std::filesystem::is_empty(temp));
}

TEST_F(SoundBufferTest, PlayingSoundRefusesToUnloadAndIdleTimeRestarts) {
    const auto file = ToneFile("tone.wav", 4000);
    SoundBuffer sound;
    ASSERT_TRUE(sound.Load(file.c_str(), nullptr, device, false, 0));
    ASSERT_TRUE(sound.Play(100.0f, 1));
    sound.SetIdleTime(12.0f);
    // The unload is refused because the sound is looping. That refusal also sets the idle time of
    // 12 back to zero.
    EXPECT_FALSE(sound.Unload(false));
    EXPECT_EQ(sound.GetIdleTime(), 0.0f);
    EXPECT_TRUE(sound.HasBuffer());
}

TEST_F(SoundBufferTest, DeferredLoadChecksTheFileOnlyAndPanNeedsItsControl) {
    const auto file = ToneFile("tone.wav", 1000);
    const int32_t objects = qvdirectsound::LiveObjectCount();
    SoundBuffer missing;
    // Even a deferred load fails for a missing file.
    EXPECT_FALSE(missing.Load((dir / "missing.wav").c_str(), nullptr, device, true, 0));
    SoundBuffer deferred;
    ASSERT_TRUE(deferred.Load(file.c_str(), nullptr, device, true, 0));
    EXPECT_TRUE(deferred.IsUnloaded());
    // A deferred load makes no device object until first use.
    EXPECT_EQ(qvdirectsound::LiveObjectCount(), objects);
    // The first use makes the buffer; a file sound has no pan control without the flag.
    EXPECT_TRUE(deferred.Play(100.0f, 0));
    EXPECT_EQ(qvdirectsound::LiveObjectCount(), objects + 1);
    EXPECT_FALSE(deferred.SetPan(1000));

    SoundBuffer fromMemory;
    const std::string bytes = soundtest::SampleBytes(tone);
    const WaveDataBlock block{reinterpret_cast<const uint8_t*>(bytes.data()), 0, int32_t(bytes.size())};
    const WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, soundtest::kRate, 2 * soundtest::kRate, 2, 16, 0};
    ASSERT_TRUE(fromMemory.CreateFromMemory(block, &format, device));
    // The memory buffer accepts a pan without being given the flag, unlike a sound loaded from a
    // file.
    EXPECT_TRUE(fromMemory.SetPan(1000));
    uint32_t frequency = 0;
    EXPECT_TRUE(fromMemory.GetFrequency(&frequency));
    EXPECT_EQ(frequency, soundtest::kRate);
    const WaveDataBlock empty{reinterpret_cast<const uint8_t*>(bytes.data()), 0, 0};
    // A block with zero length is refused.
    EXPECT_FALSE(fromMemory.CreateFromMemory(empty, &format, device));
}

TEST_F(SoundBufferTest, PanTakesItsAttenuationOffTheOtherSide) {
    const auto file = ToneFile("tone.wav", 4410);
    SoundBuffer sound;
    ASSERT_TRUE(sound.Load(file.c_str(), nullptr, device, false, DSBCAPS_CTRLPAN));
    // Worked example: a pan of 600 takes 600 hundredths of a decibel, that is 6 dB, off the left
    // channel and leaves the right channel as it was.
    ASSERT_TRUE(sound.SetPan(600));
    ASSERT_TRUE(sound.Play(100.0f, 0));
    const std::vector<int16_t> out = Render(4410);
    // Right unchanged; left down by 6 dB.
    EXPECT_NEAR(soundtest::Rms(out, 1, 2), soundtest::Rms(tone), 1.0);
    EXPECT_NEAR(soundtest::Decibels(soundtest::Rms(out, 0, 2) / soundtest::Rms(tone)), -6.0, 0.1);
}

} // namespace
