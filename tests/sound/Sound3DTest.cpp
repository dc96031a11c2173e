/*
 * Exercises the 3D side of the sound engine on a loopback device, where rendered output can be
 * measured for loudness and side. The Sound3DTest fixture writes a mono 441 Hz hum, starts a
 * SoundManager with a chosen EAX level, and gets back what the card would play. Its tests cover
 * the EAX detection lines, how listener and sound values cross between the engine's axes and the
 * card's, distance and side effects, reverb tails, and whether loading, freeing and reloading
 * leave device objects behind. ListenerTurnTest drives the card's listener and a 3D buffer
 * directly, without the engine, as a reference for which side a turned listener hears.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "sound/Sound3D.h"
#include "sound/SoundManager.h"
#include "tests/support/LogCapture.h"

namespace {

using qvtest::LogCapture;
using soundtest::Side;

class Sound3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from a fresh device config with loopback on. The hum is 11025 frames of
        // 441 Hz at peak 8000.
        qvdirectsound::ResetConfig();
        qvdirectsound::Config().loopback = true;
        tone = soundtest::Tone(441.0, 8000.0, 11025);
        soundtest::WriteWave(dir / "hum.wav", tone);
    }
    void TearDown() override {
        // The manager is destroyed first, so that all of its device objects have been released
        // before the count is checked.
        manager.reset();
        qvdirectsound::ResetConfig();
        EXPECT_EQ(qvdirectsound::LiveObjectCount(), 0);
    }
    SoundManager& Started(qvdirectsound::EaxSupport eax = qvdirectsound::EaxSupport::Eax2) {
        // The EAX level goes into the config before Init, because the detection lines depend on
        // it.
        qvdirectsound::Config().eax = eax;
        manager->SetSoundDirectory(dir.Path().c_str());
        EXPECT_TRUE(manager->Init(nullptr, true));
        return *manager;
    }
    Sound3D* Hum() {
        // The cast is unchecked, so the Is3D expectation is what catches a sound that is not 3D.
        auto* sound = static_cast<Sound3D*>(manager->Create3DSound("hum.wav", false, false, 0));
        EXPECT_NE(sound, nullptr);
        EXPECT_TRUE(sound && sound->Is3D());
        return sound;
    }
    std::vector<int16_t> Render(uint32_t frames) {
        return qvdirectsound::RenderLoopback(manager->GetDirectSound(), frames);
    }
    // The device's listener, as the card holds it.
    D3DVECTOR CardListenerPosition() {
        // Creates a primary buffer only to reach the card's listener, then releases both. The
        // position read this way is what the card holds, not the manager's own copy.
        IDirectSoundBuffer* primary = nullptr;
        DSBUFFERDESC desc;
        desc.dwSize = DSBUFFERDESC::kSize;
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
        EXPECT_EQ(manager->GetDirectSound()->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
        IDirectSound3DListener* listener = nullptr;
        EXPECT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)),
                  DS_OK);
        D3DVECTOR position;
        listener->GetPosition(&position);
        listener->Release();
        primary->Release();
        return position;
    }

    qvtest::TempDir dir;
    std::vector<int16_t> tone;
    // Tests that loop over cases replace this with a new manager, so each case runs Init on a
    // manager of its own.
    std::unique_ptr<SoundManager> manager = std::make_unique<SoundManager>();
};

TEST_F(Sound3DTest, DetectionLinesFollowTheCardsSupport) {
    struct Case {
        qvdirectsound::EaxSupport eax;
        const char* line;
        bool bufferEax;
    };
    const Case cases[] = {
        {qvdirectsound::EaxSupport::Eax2, "EAX 2 Support detected\n", true},
        {qvdirectsound::EaxSupport::Eax1, "EAX 1 Support detected\n", false},
        {qvdirectsound::EaxSupport::None, "EAX Support not available\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        manager = std::make_unique<SoundManager>();
        std::vector<std::string> lines;
        {
            // The capture covers only startup, so only the startup lines are compared.
            LogCapture log;
            Started(c.eax);
            lines = log.Lines();
        }
        EXPECT_EQ(lines, (std::vector<std::string>{c.line, "Voice Manager not available\n"}));
        Sound3D* hum = Hum();
        ASSERT_NE(hum, nullptr);
        // Only EAX 2 gives the buffer EAX. EAX 1 is reported as detected, yet the buffer still has
        // none.
        EXPECT_EQ(hum->HasEax(), c.bufferEax);
        EXPECT_TRUE(hum->Has3DBuffer());
        // Without the property sets the environment changes nothing and nothing fails.
        EXPECT_TRUE(manager->SetEnvironment(EAX_ENVIRONMENT_STONEROOM));
        hum->SetEaxProperties(-1000, 0.5f, -500, 0.25f, 0.5f, -200);
    }
}

TEST_F(Sound3DTest, ListenerAndSoundValuesCrossTheAxesAndScales) {
    SoundManager& sounds = Started();
    ASSERT_TRUE(sounds.SetListenerPosition(Vector3(1.0f, 2.0f, 3.0f)));
    // The engine position (1, 2, 3) reaches the card as (-2, 3, 1): card x = -engine y, card y =
    // engine z, card z = engine x. GetListenerPosition converts it back.
    const D3DVECTOR card = CardListenerPosition();
    EXPECT_EQ(card.x, -2.0f);
    EXPECT_EQ(card.y, 3.0f);
    EXPECT_EQ(card.z, 1.0f);
    Vector3 back;
    ASSERT_TRUE(sounds.GetListenerPosition(&back));
    EXPECT_EQ(back.x, 1.0f);
    EXPECT_EQ(back.y, 2.0f);
    EXPECT_EQ(back.z, 3.0f);
    // A velocity is no position.
    ASSERT_TRUE(sounds.SetListenerVelocity(Vector3(7.0f, 8.0f, 9.0f)));
    ASSERT_TRUE(sounds.GetListenerPosition(&back));
    EXPECT_EQ(back.x, 1.0f);
    // A rolloff of 10.5 is refused while 2.0 is accepted.
    EXPECT_FALSE(sounds.SetRolloffFactor(10.5f));
    EXPECT_TRUE(sounds.SetRolloffFactor(2.0f));

    Sound3D* hum = Hum();
    ASSERT_NE(hum, nullptr);
    struct VolumeCase {
        float volume;
        int32_t card;
    };
    // 1000 x ln(volume / 100), truncated; nothing counts as 1.
    const VolumeCase volumes[] = {{0.0f, -4605}, {100.0f, 0}, {50.0f, -693}, {250.0f, 0}};
    for (const VolumeCase& c : volumes) {
        SCOPED_TRACE(c.volume);
        ASSERT_TRUE(hum->SetVolume3D(0, c.volume, true));
        // Starting from 1 makes the zero cases fail if GetVolume writes nothing.
        int32_t value = 1;
        ASSERT_TRUE(hum->GetVolume(&value));
        EXPECT_EQ(value, c.card);
        float attenuation = 0.0f;
        ASSERT_TRUE(hum->GetVolume3D(0, &attenuation));
        EXPECT_FLOAT_EQ(attenuation, -0.01f * float(c.card));
    }
    // The cone angles read back as 40 and 0, not as the 400 and 720 that were passed.
    ASSERT_TRUE(hum->SetConeAngles(400, 720, true));
    uint32_t inside = 0;
    uint32_t outside = 0;
    ASSERT_TRUE(hum->GetConeAngles(&inside, &outside));
    EXPECT_EQ(inside, 40u);
    EXPECT_EQ(outside, 0u);
    ASSERT_TRUE(hum->SetPosition(Vector3(4.0f, 5.0f, 6.0f), true));
    Vector3 at;
    ASSERT_TRUE(hum->GetPosition(&at));
    EXPECT_EQ(at.x, 4.0f);
    EXPECT_EQ(at.y, 5.0f);
    EXPECT_EQ(at.z, 6.0f);
    // Starting from 9 means the check only passes if GetMode actually writes the mode.
    uint32_t mode = 9;
    ASSERT_TRUE(hum->SetMode(DS3DMODE_HEADRELATIVE, true));
    ASSERT_TRUE(hum->GetMode(&mode));
    EXPECT_EQ(mode, DS3DMODE_HEADRELATIVE);
}

// The sound starts at the minimum distance of 500 and moves to 1000. Doubling the distance halves
// the amplitude: 20 x log10(0.5) = -6.02 dB.
TEST_F(Sound3DTest, DoubleTheMinimumDistanceIsSixDecibelsQuieter) {
    Started();
    Sound3D* hum = Hum();
    ASSERT_NE(hum, nullptr);
    ASSERT_TRUE(hum->SetMinDistance(500.0f, true));
    // Ahead of the listener: the engine's x is the card's z.
    ASSERT_TRUE(hum->SetPosition(Vector3(500.0f, 0.0f, 0.0f), true));
    ASSERT_TRUE(hum->Play(100.0f, 1));
    const double near = soundtest::Rms(Render(4410));
    ASSERT_TRUE(hum->SetPosition(Vector3(1000.0f, 0.0f, 0.0f), true));
    // These 512 frames are thrown away so the gain change has settled before the far level is
    // measured.
    Render(512);
    const double far = soundtest::Rms(Render(4410));
    EXPECT_NEAR(soundtest::Decibels(far / near), -6.02, 0.5);
}

TEST_F(Sound3DTest, ASoundToTheRightIsLouderOnTheRight) {
    Started();
    Sound3D* hum = Hum();
    ASSERT_NE(hum, nullptr);
    ASSERT_TRUE(hum->SetMinDistance(500.0f, true));
    // The engine's -y is the card's x, to the listener's right.
    ASSERT_TRUE(hum->SetPosition(Vector3(0.0f, -500.0f, 0.0f), true));
    ASSERT_TRUE(hum->Play(100.0f, 1));
    EXPECT_EQ(soundtest::LouderSide(Render(4410)), Side::Right);
}

// The program's road: the engine's axes (x ahead, y to the left, z up) turned into the card's.
TEST_F(Sound3DTest, TheTurnedListenerHearsTheSoundOnTheSideItIsOn) {
    // Worked example: facing +y means the listener has turned left, so +x (the old ahead) now lies
    // on the right and -x on the left.
    struct Case {
        const char* name;
        Vector3 facing;
        Vector3 sound;
        Side side;
    };
    const Case cases[] = {
        {"ahead, sound at -y", Vector3(1, 0, 0), Vector3(0, -500, 0), Side::Right},
        {"ahead, sound at +y", Vector3(1, 0, 0), Vector3(0, 500, 0), Side::Left},
        // Turned to face what was on the left: what was ahead is now on the right.
        {"facing +y, sound at +x", Vector3(0, 1, 0), Vector3(500, 0, 0), Side::Right},
        {"facing +y, sound at -x", Vector3(0, 1, 0), Vector3(-500, 0, 0), Side::Left},
        {"facing -y, sound at +x", Vector3(0, -1, 0), Vector3(500, 0, 0), Side::Left},
    };
    SoundManager& sounds = Started();
    Sound3D* hum = Hum();
    ASSERT_NE(hum, nullptr);
    ASSERT_TRUE(hum->SetMinDistance(500.0f, true));
    ASSERT_TRUE(hum->Play(100.0f, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The orientation is built from the engine's forward axis (1, 0, 0) and the facing vector
        // of the case.
        ASSERT_TRUE(sounds.SetListenerOrientation(Quaternion(Vector3(1, 0, 0), c.facing)));
        // Update runs between turning the listener and moving and rendering the sound.
        sounds.Update(0.0f, false);
        ASSERT_TRUE(hum->SetPosition(c.sound, true));
        // These 512 frames are thrown away so the mixer's gain has settled on the new place.
        Render(512);
        EXPECT_EQ(soundtest::LouderSide(Render(4410)), c.side);
    }
}

// A looping mono hum on a 3D buffer of a loopback device, and the device's listener.
class ListenerTurnTest : public soundtest::LoopbackTest {
protected:
    void SetUp() override {
        // The primary buffer needs the 3D control to give out a listener. The hum buffer is filled
        // with a single lock over its whole length, and then its 3D interface is taken.
        soundtest::LoopbackTest::SetUp();
        DSBUFFERDESC primaryDesc;
        primaryDesc.dwSize = DSBUFFERDESC::kSize;
        primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
        ASSERT_EQ(device->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
        ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)),
                  DS_OK);
        // 44 whole periods of 441 Hz, so the loop has no seam.
        const std::vector<int16_t> tone = soundtest::Tone(441.0, 8000.0, 2200);
        // Mono 16-bit PCM: block align is 2 bytes, so bytes per second are twice the rate.
        format = {WAVE_FORMAT_PCM, 1, soundtest::kRate, soundtest::kRate * 2, 2, 16, 0};
        DSBUFFERDESC desc;
        desc.dwSize = DSBUFFERDESC::kSize;
        desc.dwFlags = DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;
        // Two bytes per frame, so 2200 frames take 4400 bytes.
        desc.dwBufferBytes = uint32_t(tone.size() * 2);
        desc.lpwfxFormat = &format;
        ASSERT_EQ(device->CreateSoundBuffer(&desc, &hum, nullptr), DS_OK);
        void* first = nullptr;
        void* second = nullptr;
        uint32_t firstBytes = 0;
        uint32_t secondBytes = 0;
        ASSERT_EQ(hum->Lock(0, desc.dwBufferBytes, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
        // The lock starts at 0 and covers the whole buffer, so everything comes back in the first
        // part and the second part stays empty.
        ASSERT_EQ(firstBytes, desc.dwBufferBytes);
        std::memcpy(first, tone.data(), firstBytes);
        ASSERT_EQ(hum->Unlock(first, firstBytes, second, secondBytes), DS_OK);
        ASSERT_EQ(hum->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&hum3D)), DS_OK);
    }
    void TearDown() override {
        // Objects are released in reverse order of creation, the 3D interface before its buffer.
        // Null entries are skipped, because SetUp may have stopped at a failed assertion.
        for (IUnknown* object : std::initializer_list<IUnknown*>{hum3D, hum, listener, primary}) {
            if (object)
                object->Release();
        }
        soundtest::LoopbackTest::TearDown();
    }

    WAVEFORMATEX format;
    IDirectSoundBuffer* primary = nullptr;
    IDirectSound3DListener* listener = nullptr;
    IDirectSoundBuffer* hum = nullptr;
    IDirectSound3DBuffer* hum3D = nullptr;
};

TEST_F(ListenerTurnTest, ASoundIsHeardOnTheSideItIsOnForTheTurnedListener) {
    // The card's axes are left-handed: x right, y up, z ahead. A listener facing `front` with its
    // head towards `top` has its right hand along top x front (in the left-handed sense: facing
    // +x upright, the right hand points to -z).
    struct Case {
        const char* name;
        D3DVECTOR front;
        D3DVECTOR top;
        D3DVECTOR sound;
        Side side;
    };
    // Worked example for the half turn: front (0.7071, 0, 0.7071) with top +y gives a right hand
    // of (0.7071, 0, -0.7071). A sound at +x lies 0.7071 along it, so it is on the right. A sound
    // at +z lies -0.7071 along it, so it is on the left.
    const Case cases[] = {
        {"ahead, sound right", {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, Side::Right},
        {"ahead, sound left", {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, Side::Left},
        {"turned right, sound at old ahead", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, Side::Left},
        {"turned right, sound at old behind", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, Side::Right},
        {"turned round, sound at +x", {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, Side::Left},
        {"turned round, sound at -x", {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, Side::Right},
        {"turned left, sound at old ahead", {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, Side::Right},
        {"turned left, sound at old behind", {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, Side::Left},
        {"upside down, sound at +x", {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, Side::Left},
        {"upside down, sound at -x", {0, 0, 1}, {0, -1, 0}, {-1, 0, 0}, Side::Right},
        {"looking up, head back, sound at +x", {0, 1, 0}, {0, 0, -1}, {1, 0, 0}, Side::Right},
        {"looking up, head back, sound at -x", {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}, Side::Left},
        {"turned half right, sound at +x", {0.7071f, 0, 0.7071f}, {0, 1, 0}, {1, 0, 0}, Side::Right},
        {"turned half right, sound at +z", {0.7071f, 0, 0.7071f}, {0, 1, 0}, {0, 0, 1}, Side::Left},
        {"turned half right, sound at -z", {0.7071f, 0, 0.7071f}, {0, 1, 0}, {0, 0, -1}, Side::Right},
    };
    // The hum loops, so it keeps sounding through every case without being restarted.
    ASSERT_EQ(hum->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(listener->SetOrientation(c.front.x, c.front.y, c.front.z, c.top.x, c.top.y, c.top.z,
                                           DS3D_IMMEDIATE),
                  DS_OK);
        ASSERT_EQ(hum3D->SetPosition(c.sound.x, c.sound.y, c.sound.z, DS3D_IMMEDIATE), DS_OK);
        // Let the mixer's gain ramps settle on the new place before listening.
        Render(512);
        EXPECT_EQ(soundtest::LouderSide(Render(4410)), c.side);
    }
}

TEST_F(Sound3DTest, StoneRoomLeavesAReverbTailAndNoEaxLeavesSilence) {
    // The click is 2205 frames of 441 Hz at peak 12000.
    soundtest::WriteWave(dir / "click.wav", soundtest::Tone(441.0, 12000.0, 2205));
    struct Case {
        qvdirectsound::EaxSupport eax;
        bool tail;
    };
    for (const Case& c :
         {Case{qvdirectsound::EaxSupport::Eax2, true}, Case{qvdirectsound::EaxSupport::None, false}}) {
        SCOPED_TRACE(c.tail);
        manager = std::make_unique<SoundManager>();
        SoundManager& sounds = Started(c.eax);
        sounds.SetEnvironment(EAX_ENVIRONMENT_STONEROOM);
        auto* click = static_cast<Sound3D*>(sounds.Create3DSound("click.wav", false, false, 0));
        ASSERT_NE(click, nullptr);
        ASSERT_TRUE(click->SetMinDistance(500.0f, true));
        ASSERT_TRUE(click->SetPosition(Vector3(500.0f, 0.0f, 0.0f), true));
        ASSERT_TRUE(click->Play(100.0f, 0));
        // The dry render spans the click's full 2205 frames, so the click has ended before the
        // next render.
        const double dry = soundtest::Rms(Render(2205));
        const std::vector<int16_t> after = Render(4410);
        EXPECT_FALSE(click->IsPlaying());
        // Past the first few milliseconds, where the dry sound's last samples may still ring.
        const double tail = soundtest::Rms(after, 1024);
        if (c.tail)
            EXPECT_GT(tail, dry * 0.01);
        else
            EXPECT_EQ(tail, 0.0);
    }
}

TEST_F(Sound3DTest, FreedAndLoadedAgainHoldsOnlyItsNewBuffer) {
    Started();
    const int32_t base = qvdirectsound::LiveObjectCount();
    {
        Sound3D sound;
        sound.SetAxisConversion(true, Vector3(1.0f, 0.0f, 0.0f));
        // This Sound3D is loaded directly on the manager's device, outside the manager, so only
        // its own objects change the count.
        ASSERT_TRUE(sound.Load((dir / "hum.wav").c_str(), nullptr, manager->GetDirectSound(), false, 0));
        const int32_t loaded = qvdirectsound::LiveObjectCount();
        EXPECT_GT(loaded, base);
        for (int i = 0; i < 3; ++i) {
            // Loading again must not raise the count, so each Load gives back the buffers of the
            // previous one.
            ASSERT_TRUE(sound.Load((dir / "hum.wav").c_str(), nullptr, manager->GetDirectSound(), false, 0));
            EXPECT_EQ(qvdirectsound::LiveObjectCount(), loaded);
        }
        sound.Free();
        EXPECT_EQ(qvdirectsound::LiveObjectCount(), base);
        // Unloading gives the 3D buffer back too; reloading restores distances and position.
        ASSERT_TRUE(sound.Load((dir / "hum.wav").c_str(), nullptr, manager->GetDirectSound(), false, 0));
        ASSERT_TRUE(sound.SetMinDistance(250.0f, true));
        ASSERT_TRUE(sound.SetPosition(Vector3(1.0f, 2.0f, 3.0f), true));
        // Unload(false) gives back every buffer, while the distance and position set before it
        // survive into Reload.
        ASSERT_TRUE(sound.Unload(false));
        EXPECT_EQ(qvdirectsound::LiveObjectCount(), base);
        ASSERT_TRUE(sound.Reload());
        float distance = 0.0f;
        ASSERT_TRUE(sound.GetMinDistance(&distance));
        EXPECT_EQ(distance, 250.0f);
        Vector3 at;
        ASSERT_TRUE(sound.GetPosition(&at));
        EXPECT_EQ(at.z, 3.0f);
    }
    // Leaving the block destroys the sound, which must leave nothing alive.
    EXPECT_EQ(qvdirectsound::LiveObjectCount(), base);
}

} // namespace
