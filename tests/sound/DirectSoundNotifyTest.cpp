#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "SoundTestSupport.h"
#include "platform/directsound/Event.h"

namespace {

TEST(Events, AutoResetWakesOneWaitAndManualResetStaysUntilReset) {
    HANDLE automatic = CreateEventA(nullptr, false, false, nullptr);
    HANDLE manual = CreateEventA(nullptr, true, true, nullptr);
    ASSERT_NE(automatic, nullptr);
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(CreateEventA(nullptr, false, false, "named"), nullptr);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(automatic));
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

    // Wait-any names the first signalled event.
    const HANDLE both[2] = {automatic, manual};
    EXPECT_TRUE(SetEvent(manual));
    EXPECT_EQ(WaitForMultipleObjects(2, both, false, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, both, true, 0), WAIT_FAILED);

    // A handle closed while another thread waits on it fails that wait.
    std::thread waiter([automatic] { EXPECT_EQ(WaitForSingleObject(automatic, 10000), WAIT_FAILED); });
    EXPECT_TRUE(CloseHandle(automatic));
    waiter.join();
    EXPECT_FALSE(SetEvent(automatic));
    EXPECT_FALSE(CloseHandle(automatic));
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_FAILED);
    EXPECT_TRUE(CloseHandle(manual));
    EXPECT_EQ(qvdirectsound::LiveEventCount(), 0);
}

// The hand-over loopback rendering uses: it returns once the thread has handled the signal and
// waits again, so what the thread did is there to see.
TEST(Events, ASignalHandedOverReturnsWhenTheThreadWaitsAgain) {
    HANDLE work = CreateEventA(nullptr, false, false, nullptr);
    HANDLE quit = CreateEventA(nullptr, false, false, nullptr);
    int handled = 0;
    std::thread worker([&] {
        const HANDLE both[2] = {work, quit};
        while (WaitForMultipleObjects(2, both, false, INFINITE) == WAIT_OBJECT_0)
            ++handled;
    });
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(qvdirectsound::SignalAndAwaitNextWait(work, 10000));
        EXPECT_EQ(handled, i);
    }
    SetEvent(quit);
    worker.join();
    // Nobody takes it now.
    EXPECT_FALSE(qvdirectsound::SignalAndAwaitNextWait(work, 0));
    CloseHandle(work);
    CloseHandle(quit);
    EXPECT_FALSE(qvdirectsound::SignalAndAwaitNextWait(work, 0));
}

// A ring buffer of half a second (11025 frames) with notices at 2205 and 5512 frames, its last
// byte and its stop.
class RingTest : public soundtest::LoopbackTest {
protected:
    void SetUp() override {
        soundtest::LoopbackTest::SetUp();
        qvdirectsound::Config().notificationHandshakeMs = 0;
        format = {WAVE_FORMAT_PCM, 1, soundtest::kRate, soundtest::kRate * 2, 2, 16, 0};
        DSBUFFERDESC desc;
        desc.dwSize = DSBUFFERDESC::kSize;
        desc.dwFlags = DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME;
        desc.dwBufferBytes = kBytes;
        desc.lpwfxFormat = &format;
        ASSERT_EQ(device->CreateSoundBuffer(&desc, &ring, nullptr), DS_OK);
        ASSERT_EQ(ring->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), DS_OK);
        for (HANDLE& event : events)
            event = CreateEventA(nullptr, false, false, nullptr);
    }
    void TearDown() override {
        for (HANDLE event : events)
            CloseHandle(event);
        if (notify)
            notify->Release();
        if (ring)
            ring->Release();
        soundtest::LoopbackTest::TearDown();
    }
    // Which of the four events are signalled now (each is taken as it is looked at).
    std::string Signalled() {
        std::string which;
        for (HANDLE event : events)
            which += WaitForSingleObject(event, 0) == WAIT_OBJECT_0 ? '1' : '0';
        return which;
    }
    void Fill(const std::vector<int16_t>& samples) {
        void* first = nullptr;
        uint32_t firstBytes = 0;
        void* second = nullptr;
        uint32_t secondBytes = 0;
        ASSERT_EQ(ring->Lock(0, kBytes, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
        std::memcpy(first, samples.data(), firstBytes);
        ASSERT_EQ(ring->Unlock(first, firstBytes, second, secondBytes), DS_OK);
    }

    static constexpr uint32_t kBytes = 22050;
    WAVEFORMATEX format;
    IDirectSoundBuffer* ring = nullptr;
    IDirectSoundNotify* notify = nullptr;
    HANDLE events[4] = {};
};

TEST_F(RingTest, NoticesComeAsThePlayPositionReachesThemAndWhenItStops) {
    const DSBPOSITIONNOTIFY positions[] = {
        {4410, events[0]}, {11024, events[1]}, {kBytes - 1, events[2]}, {DSBPN_OFFSETSTOP, events[3]}};
    const DSBPOSITIONNOTIFY beyond[] = {{kBytes, events[0]}};
    EXPECT_EQ(notify->SetNotificationPositions(1, beyond), DSERR_INVALIDPARAM);
    ASSERT_EQ(notify->SetNotificationPositions(4, positions), DS_OK);
    ASSERT_EQ(ring->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(notify->SetNotificationPositions(4, positions), DSERR_INVALIDCALL);
    struct Step {
        uint32_t frames;
        const char* signalled;
        uint32_t position;
    };
    // Frames rendered, events signalled by then, play position after it (bytes).
    const Step steps[] = {
        {2204, "0000", 4408},  {1, "1000", 4410}, {3307, "0100", 11024},
        {5512, "0000", 22048}, {1, "0010", 0},    {2205, "1000", 4410},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.signalled);
        Render(step.frames);
        EXPECT_EQ(Signalled(), step.signalled);
        uint32_t play = 0;
        uint32_t write = 0;
        ASSERT_EQ(ring->GetCurrentPosition(&play, &write), DS_OK);
        EXPECT_EQ(play, step.position);
        EXPECT_NE(write, play);
    }
    ASSERT_EQ(ring->Stop(), DS_OK);
    EXPECT_EQ(Signalled(), "0001");
    // Stopping a stopped buffer is no new stop.
    ASSERT_EQ(ring->Stop(), DS_OK);
    EXPECT_EQ(Signalled(), "0000");
}

// Played without looping, a ring plays once to its end, stops at its start and says so.
TEST_F(RingTest, WithoutLoopingItStopsAtItsEnd) {
    Fill(std::vector<int16_t>(kBytes / 2, 1000));
    const DSBPOSITIONNOTIFY positions[] = {{kBytes - 1, events[2]}, {DSBPN_OFFSETSTOP, events[3]}};
    ASSERT_EQ(notify->SetNotificationPositions(2, positions), DS_OK);
    ASSERT_EQ(ring->Play(0, 0, 0), DS_OK);
    const std::vector<int16_t> out = soundtest::Channel(Render(12000), 0);
    EXPECT_EQ(out[11024], 1000);
    EXPECT_EQ(out[11025], 0);
    EXPECT_EQ(out[11999], 0);
    EXPECT_EQ(Signalled(), "0011");
    uint32_t status = DSBSTATUS_PLAYING;
    ASSERT_EQ(ring->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    uint32_t play = 1;
    ASSERT_EQ(ring->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 0u);
}

// What is written into the ring while it plays is heard when the play position gets there.
TEST_F(RingTest, BytesWrittenWhilePlayingAreHeardInTurn) {
    Fill(std::vector<int16_t>(kBytes / 2, 1000));
    ASSERT_EQ(ring->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Render(6000)[0], 1000);
    // Frames 0 to 4999 have played: they get new samples for the next time round.
    void* first = nullptr;
    uint32_t firstBytes = 0;
    ASSERT_EQ(ring->Lock(0, 10000, &first, &firstBytes, nullptr, nullptr, 0), DS_OK);
    std::vector<int16_t> next(5000, -2000);
    std::memcpy(first, next.data(), firstBytes);
    ASSERT_EQ(ring->Unlock(first, firstBytes, nullptr, 0), DS_OK);
    const std::vector<int16_t> out = soundtest::Channel(Render(7000), 0);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[5024], 1000);
    EXPECT_EQ(out[5025], -2000);
    EXPECT_EQ(out[6999], -2000);
}

// A device that mixes in real time (here the wave writer) raises notices from its own watcher.
TEST(RingOnARealDevice, NoticesArriveWhileTheDeviceMixes) {
    qvdirectsound::ResetConfig();
    IDirectSound* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, soundtest::kRate, soundtest::kRate * 2, 2, 16, 0};
    DSBUFFERDESC desc;
    desc.dwSize = DSBUFFERDESC::kSize;
    desc.dwFlags = DSBCAPS_CTRLPOSITIONNOTIFY;
    desc.dwBufferBytes = soundtest::kRate / 5;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* ring = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &ring, nullptr), DS_OK);
    IDirectSoundNotify* notify = nullptr;
    ASSERT_EQ(ring->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), DS_OK);
    HANDLE event = CreateEventA(nullptr, false, false, nullptr);
    const DSBPOSITIONNOTIFY half = {desc.dwBufferBytes / 2, event};
    ASSERT_EQ(notify->SetNotificationPositions(1, &half), DS_OK);
    ASSERT_EQ(ring->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0);
    ring->Stop();
    notify->Release();
    ring->Release();
    device->Release();
    CloseHandle(event);
    EXPECT_EQ(qvdirectsound::LiveObjectCount(), 0);
}

} // namespace
