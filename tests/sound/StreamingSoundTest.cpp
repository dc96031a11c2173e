#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SoundTestSupport.h"
#include "platform/directsound/Event.h"
#include "sound/SoundManager.h"
#include "sound/StreamingSound.h"

namespace {

using soundtest::kRate;

// Frames of a duration at the suite's rate.
constexpr uint32_t Frames(double seconds) {
    return static_cast<uint32_t>(seconds * kRate);
}

// A pattern no two nearby frames share, so that a block heard out of place shows.
std::vector<int16_t> Pattern(uint32_t frames, uint32_t channels) {
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i) {
        for (uint32_t c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>(int32_t((i * 7919u + c * 104729u) % 40000u) - 20000));
    }
    return samples;
}

// The frame-by-frame match of a stereo render with the stereo samples expected, counted.
size_t Mismatches(const std::vector<int16_t>& rendered, const std::vector<int16_t>& expected,
                  size_t from = 0) {
    size_t bad = 0;
    for (size_t i = from; i < expected.size() && i < rendered.size(); ++i)
        bad += rendered[i] != expected[i];
    return bad;
}

// Mono samples as the stereo frames the device renders them as.
std::vector<int16_t> BothSides(const std::vector<int16_t>& mono) {
    std::vector<int16_t> stereo;
    for (int16_t s : mono) {
        stereo.push_back(s);
        stereo.push_back(s);
    }
    return stereo;
}

// Pearson correlation of two sequences over their common length.
double Correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    const size_t n = std::min(a.size(), b.size());
    double ma = 0.0;
    double mb = 0.0;
    for (size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(n);
    mb /= double(n);
    double sab = 0.0;
    double saa = 0.0;
    double sbb = 0.0;
    for (size_t i = 0; i < n; ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return sab / std::sqrt(saa * sbb);
}

class StreamingSoundTest : public soundtest::LoopbackTest {
protected:
    void TearDown() override {
        stream.reset();
        EXPECT_EQ(qvdirectsound::LiveEventCount(), 0);
        soundtest::LoopbackTest::TearDown();
    }
    StreamingSound& Loaded(const char* file) {
        stream = std::make_unique<StreamingSound>();
        EXPECT_TRUE(stream->Load(file, dir.Path().c_str(), device, false, 0));
        return *stream;
    }

    std::unique_ptr<StreamingSound> stream;
};

TEST_F(StreamingSoundTest, BlocksAreAQuarterOfTwoSecondsInWholeFrames) {
    struct Case {
        const char* name;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        uint32_t block;
    };
    const Case cases[] = {
        {"22050 Hz 16-bit stereo", 2, 22050, 16, 44100},
        // 22050 / 4 leaves 2, already whole frames of one byte.
        {"11025 Hz 8-bit mono", 1, 11025, 8, 5512},
        // 88200 / 4 = 22050 is no whole number of 4-byte frames: up to the next.
        {"11025 Hz 16-bit stereo", 2, 11025, 16, 22052},
        {"22050 Hz 16-bit mono", 1, 22050, 16, 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t align = static_cast<uint16_t>(c.channels * c.bits / 8);
        qvtest::WriteFileBytes(dir / "case.wav", soundtest::WaveBytes(c.channels, c.rate, c.bits,
                                                                      std::string(align * 100u, '\x40')));
        StreamingSound& sound = Loaded("case.wav");
        EXPECT_FALSE(sound.IsPrepared());
        ASSERT_TRUE(sound.Play(100.0f, 0));
        EXPECT_TRUE(sound.IsPrepared());
        EXPECT_EQ(sound.GetBlockSize(), c.block);
        EXPECT_EQ(sound.GetBufferSize(), 4 * c.block);
        sound.Free();
    }
}

TEST_F(StreamingSoundTest, WhatCannotBeStreamedIsRefusedAtPlayWithoutAThread) {
    qvtest::WriteFileBytes(dir / "empty.wav", soundtest::WaveBytes(1, kRate, 16, std::string()));
    qvtest::WriteFileBytes(dir / "short.wav", soundtest::WaveBytes(1, kRate, 16, "").substr(0, 30));
    for (const char* file : {"missing.wav", "empty.wav", "short.wav"}) {
        for (int32_t loop : {0, 1}) {
            SCOPED_TRACE(std::string(file) + (loop ? " looping" : ""));
            StreamingSound& sound = Loaded(file);
            EXPECT_FALSE(sound.Play(100.0f, loop));
            EXPECT_FALSE(sound.IsStreamPlaying());
            EXPECT_FALSE(sound.HasWorker());
            EXPECT_EQ(qvdirectsound::LiveEventCount(), 0);
        }
    }
}

// A sweep made by sox, played through a stream started by the manager, comes out sample for
// sample; once its end has been played the stream is finished and the manager stops it.
TEST_F(StreamingSoundTest, ASweepStreamsThroughInOrderAndFinishesAfterItsEnd) {
    const auto wave = dir / "sweep.wav";
    const auto raw = dir / "sweep.raw";
    ASSERT_EQ(qvtest::RunCommand("sox -n -r 22050 -c 2 -b 16 " + qvtest::Quoted(wave) +
                                 " synth 5 sine 100-5000 vol 0.5"),
              0);
    ASSERT_EQ(qvtest::RunCommand("sox " + qvtest::Quoted(wave) + " -t raw -e signed -b 16 -L " +
                                 qvtest::Quoted(raw)),
              0);
    const std::string bytes = qvtest::ReadFileBytes(raw);
    std::vector<int16_t> expected(bytes.size() / 2);
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<int16_t>(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    ASSERT_EQ(expected.size(), size_t(Frames(5.0)) * 2);

    device->Release();
    device = nullptr;
    SoundManager manager;
    manager.SetSoundDirectory(dir.Path().c_str());
    ASSERT_TRUE(manager.Init(nullptr, false));
    auto* sound = dynamic_cast<StreamingSound*>(manager.CreateSound("Sweep.wav", false, true, false, 0));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(manager.GetStream(0), sound);
    ASSERT_TRUE(sound->Play(100.0f, 0));

    // Frames of a twentieth of a second, the manager updated after each.
    std::vector<int16_t> heard;
    bool finishedEarly = false;
    for (int frame = 0; frame < 112; ++frame) {
        const std::vector<int16_t> out =
            qvdirectsound::RenderLoopback(manager.GetDirectSound(), Frames(0.05));
        heard.insert(heard.end(), out.begin(), out.end());
        if (frame < 99)
            finishedEarly = finishedEarly || sound->IsFinished();
        manager.Update(0.05f, false);
    }
    EXPECT_FALSE(finishedEarly);
    const std::vector<int16_t> during(heard.begin(), heard.begin() + long(expected.size()));
    EXPECT_GT(Correlation(during, expected), 0.99);
    EXPECT_EQ(Mismatches(during, expected), 0u);
    // Silence after the end, then stopped.
    EXPECT_EQ(soundtest::Rms(heard, expected.size()), 0.0);
    EXPECT_TRUE(sound->IsFinished());
    EXPECT_FALSE(sound->IsStreamPlaying());
    EXPECT_FALSE(sound->IsPlaying());
    manager.Release();
    EXPECT_EQ(qvdirectsound::LiveEventCount(), 0);
}

// Shorter than one block: the first fill holds it all; the end is played and the stream
// finishes; 8-bit silence is the middle value, so nothing is heard after it.
TEST_F(StreamingSoundTest, AFileShorterThanOneBlockFinishesAfterItsData) {
    std::string data;
    std::vector<int16_t> expected;
    for (uint32_t i = 0; i < 1000; ++i) {
        const auto byte = static_cast<uint8_t>(128 + ((i * 37) % 200) - 100);
        data.push_back(static_cast<char>(byte));
        expected.push_back(static_cast<int16_t>((int32_t(byte) - 128) * 256));
    }
    qvtest::WriteFileBytes(dir / "blip.wav", soundtest::WaveBytes(1, kRate, 8, data));
    StreamingSound& sound = Loaded("blip.wav");
    ASSERT_TRUE(sound.Play(100.0f, 0));
    const std::vector<int16_t> heard = Render(Frames(0.6));
    EXPECT_EQ(Mismatches(heard, BothSides(expected)), 0u);
    EXPECT_EQ(soundtest::Rms(heard, 2 * expected.size()), 0.0);
    EXPECT_TRUE(sound.IsFinished());
    EXPECT_TRUE(sound.Stop());
    sound.Free();
    EXPECT_FALSE(sound.HasWorker());
}

// A looping stream goes on from the start of the data, whether the file ends in the first fill
// or in a later refill.
TEST_F(StreamingSoundTest, ALoopingStreamWrapsToTheStartOfItsData) {
    for (double seconds : {1.3, 2.7}) {
        SCOPED_TRACE(seconds);
        const std::vector<int16_t> once = Pattern(Frames(seconds), 1);
        soundtest::WriteWave(dir / "loop.wav", once);
        StreamingSound& sound = Loaded("loop.wav");
        ASSERT_TRUE(sound.Play(100.0f, 1));
        const std::vector<int16_t> heard = Render(Frames(6.5));
        std::vector<int16_t> expected;
        for (uint32_t i = 0; i < Frames(6.5); ++i)
            expected.push_back(once[i % once.size()]);
        EXPECT_EQ(Mismatches(heard, BothSides(expected)), 0u);
        EXPECT_FALSE(sound.IsFinished());
        sound.Free();
    }
}

// Played again after a stop or after its end, a stream starts from its first sample with
// blocks read afresh, not with what the last play left in the buffer.
TEST_F(StreamingSoundTest, PlayingAgainStartsFromTheFirstSampleWithFreshBlocks) {
    const std::vector<int16_t> samples = Pattern(Frames(3.2), 2);
    soundtest::WriteWave(dir / "long.wav", samples, 2);
    StreamingSound& sound = Loaded("long.wav");
    ASSERT_TRUE(sound.Play(100.0f, 0));
    Render(Frames(2.6));
    EXPECT_TRUE(sound.Stop());
    ASSERT_TRUE(sound.Play(100.0f, 0));
    EXPECT_EQ(Mismatches(Render(Frames(3.2)), samples), 0u);
    // To its end, and once more.
    Render(Frames(0.6));
    EXPECT_TRUE(sound.IsFinished());
    sound.Stop();
    ASSERT_TRUE(sound.Play(100.0f, 0));
    EXPECT_FALSE(sound.IsFinished());
    EXPECT_EQ(Mismatches(Render(Frames(3.2)), samples), 0u);
}

TEST_F(StreamingSoundTest, PlayingAPlayingStreamGoesOnWithoutRestarting) {
    const std::vector<int16_t> samples = Pattern(Frames(1.0), 2);
    soundtest::WriteWave(dir / "one.wav", samples, 2);
    StreamingSound& sound = Loaded("one.wav");
    ASSERT_TRUE(sound.Play(100.0f, 0));
    std::vector<int16_t> heard = Render(Frames(0.3));
    EXPECT_TRUE(sound.Play(100.0f, 0));
    const std::vector<int16_t> rest = Render(Frames(0.7));
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_EQ(Mismatches(heard, samples), 0u);
}

// Free after Stop returns only once the thread has ended: it is joined and its events are
// closed. A driver that gives no stop notice must not make Free wait for ever.
TEST_F(StreamingSoundTest, StopThenFreeReturnsOnlyAfterTheThreadHasEnded) {
    soundtest::WriteWave(dir / "long.wav", Pattern(Frames(4.0), 2), 2);
    for (bool stopNotifies : {true, false}) {
        SCOPED_TRACE(stopNotifies);
        qvdirectsound::Config().stopNotifies = stopNotifies;
        StreamingSound& sound = Loaded("long.wav");
        ASSERT_TRUE(sound.Play(100.0f, 1));
        Render(Frames(1.2));
        EXPECT_TRUE(sound.HasWorker());
        EXPECT_EQ(qvdirectsound::LiveEventCount(), 2);
        EXPECT_TRUE(sound.Stop());
        sound.Free();
        EXPECT_FALSE(sound.HasWorker());
        EXPECT_EQ(qvdirectsound::LiveEventCount(), 0);
        EXPECT_EQ(sound.GetThreadResult(), DS_OK);
        EXPECT_FALSE(sound.IsPrepared());
        // Free without a Stop first stops it too.
        ASSERT_TRUE(sound.Load("long.wav", dir.Path().c_str(), device, false, 0));
        ASSERT_TRUE(sound.Play(100.0f, 0));
        Render(Frames(0.7));
        sound.Free();
        EXPECT_FALSE(sound.HasWorker());
        EXPECT_EQ(qvdirectsound::LiveEventCount(), 0);
    }
}

// A thread that ends because the stream is finished gives back its reference to the buffer
// and both events at once; the fixture's leak check sees the buffer go with the stream. Until
// the stream is stopped, nothing of it is heard again.
TEST_F(StreamingSoundTest, AThreadEndingOnTheFinishGivesBackEverything) {
    const std::vector<int16_t> samples = Pattern(Frames(0.8), 1);
    soundtest::WriteWave(dir / "short.wav", samples);
    StreamingSound& sound = Loaded("short.wav");
    ASSERT_TRUE(sound.Play(100.0f, 0));
    std::vector<int16_t> heard = Render(Frames(1.1));
    EXPECT_TRUE(sound.IsFinished());
    // The next block notice finds the stream finished: the thread ends.
    const std::vector<int16_t> later = Render(Frames(2.4));
    heard.insert(heard.end(), later.begin(), later.end());
    EXPECT_EQ(qvdirectsound::LiveEventCount(), 0);
    EXPECT_EQ(Mismatches(heard, BothSides(samples)), 0u);
    EXPECT_EQ(soundtest::Rms(heard, 2 * samples.size()), 0.0);
    EXPECT_TRUE(sound.IsStreamPlaying());
    EXPECT_TRUE(sound.Stop());
    sound.Free();
    EXPECT_FALSE(sound.HasWorker());
}

// On a device that mixes in real time (the wave writer) the thread sets the end flag while the
// main thread's frames read it, as in the program's frame loop.
TEST(StreamingSoundOnARealDevice, TheManagersFramesStopAStreamOnceItHasFinished) {
    qvdirectsound::ResetConfig();
    qvtest::TempDir dir;
    soundtest::WriteWave(dir / "blip.wav", Pattern(Frames(0.1), 1));
    {
        SoundManager manager;
        manager.SetSoundDirectory(dir.Path().c_str());
        ASSERT_TRUE(manager.Init(nullptr, false));
        auto* sound = dynamic_cast<StreamingSound*>(manager.CreateSound("blip.wav", false, true, false, 0));
        ASSERT_NE(sound, nullptr);
        ASSERT_TRUE(sound->Play(100.0f, 0));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (sound->IsStreamPlaying() && std::chrono::steady_clock::now() < deadline) {
            manager.Update(0.0f, false);
            std::this_thread::yield();
        }
        EXPECT_TRUE(sound->IsFinished());
        EXPECT_FALSE(sound->IsStreamPlaying());
        EXPECT_TRUE(manager.ReleaseSound(sound));
        EXPECT_EQ(manager.GetStream(0), nullptr);
    }
    EXPECT_EQ(qvdirectsound::LiveEventCount(), 0);
    EXPECT_EQ(qvdirectsound::LiveObjectCount(), 0);
}

} // namespace
