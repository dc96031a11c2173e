#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "sound/SoundManager.h"
#include "tests/support/LogCapture.h"

namespace {

using qvtest::LogCapture;

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        qvdirectsound::ResetConfig();
        qvdirectsound::Config().loopback = true;
        std::filesystem::create_directories(temp);
        sounds = dir / "Sounds";
        std::filesystem::create_directories(sounds);
        // 2205 frames of 16-bit mono make the 4410 bytes that the byte counts below expect for one
        // siren instance. The file on disk is named with capitals so that lookups must ignore
        // case.
        tone = soundtest::Tone(441.0, 8000.0, 2205);
        soundtest::WriteWave(sounds / "Siren.WAV", tone);
        soundtest::WriteWave(sounds / "radio.wav", soundtest::Tone(300.0, 8000.0, 4410));
    }
    void TearDown() override {
        manager.reset();
        qvdirectsound::ResetConfig();
        EXPECT_EQ(qvdirectsound::LiveObjectCount(), 0);
    }
    // The directory is set before Init, which is the order every test here relies on.
    SoundManager& Initialised() {
        manager->SetSoundDirectory(sounds.c_str());
        EXPECT_TRUE(manager->Init(nullptr, false));
        return *manager;
    }
    // The output is interleaved stereo, which is why the checks read the left channel with offset
    // 0 and step 2.
    std::vector<int16_t> Render(uint32_t frames) {
        return qvdirectsound::RenderLoopback(manager->GetDirectSound(), frames);
    }

    qvtest::TempDir dir;
    // Members are built in declaration order: dir exists before temp is derived from it, and the
    // temp-folder variable is set before the manager is made. On destruction the manager goes
    // first, before the variable is unset and the folder removed.
    std::filesystem::path temp = dir / "temp";
    soundtest::ScopedTempFolder tempFolder{temp};
    std::filesystem::path sounds;
    std::vector<int16_t> tone;
    std::unique_ptr<SoundManager> manager = std::make_unique<SoundManager>();
};

TEST_F(SoundManagerTest, UninitialisedManagerYieldsNothingAndTouchesNothing) {
    // This stale copy would be deleted by Init, so its survival shows that Init never ran.
    qvtest::WriteFileBytes(temp / "QVE0001.TMP", "stale");
    manager->SetSoundDirectory(sounds.c_str());
    EXPECT_EQ(manager->GetSound("siren.wav", false, false, false, 0), nullptr);
    EXPECT_EQ(manager->CreateSound("siren.wav", false, false, false, 0), nullptr);
    manager->PlayNamedSound("siren.wav", 0, 100.0f);
    manager->Update(0.1f, true);
    // The clock stays at zero, so Update does nothing until the manager is initialised.
    EXPECT_EQ(manager->GetClock(), 0.0f);
    EXPECT_EQ(qvdirectsound::LiveObjectCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(temp / "QVE0001.TMP"));
}

TEST_F(SoundManagerTest, InitChoosesTheFirstDeviceFastEnoughAndLogsIt) {
    const GUID slow = {0x11, 1, 1, {1}};
    const GUID broken = {0x22, 2, 2, {2}};
    const GUID good = {0x33, 3, 3, {3}};
    // The slow card at 4000 Hz and the card marked as failing are passed over; the third card is
    // the first one chosen.
    qvdirectsound::Config().devices = {
        {slow, "Slow card", "slow.drv", 4000, false},
        {broken, "Broken card", "broken.drv", 44100, true},
        {good, "Test card", "testcard.drv", 48000, false},
    };
    // Without this call the devices are not enumerated and the default device is created directly.
    manager->SetUseEnumeration(true);
    LogCapture log;
    ASSERT_TRUE(manager->Init(nullptr, false));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Selecting sound device Test card\n",
                                                     "   driver is testcard.drv\n"}));
    EXPECT_TRUE(manager->IsInitialised());
}

TEST_F(SoundManagerTest, InitWithoutAnyDeviceLogsTheErrorAndFails) {
    // When the default device cannot be created, Init logs the error and fails, and requests made
    // afterwards still yield null.
    qvdirectsound::Config().defaultCreateFails = true;
    LogCapture log;
    EXPECT_FALSE(manager->Init(nullptr, false));
    // DSERR_NODRIVER, 0x88780078, as a signed 32-bit number.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "ERROR creating primary DirectSound device: error code is -2005401480\n"}));
    EXPECT_FALSE(manager->IsInitialised());
    EXPECT_EQ(manager->GetSound("siren.wav", false, false, false, 0), nullptr);
}

TEST_F(SoundManagerTest, InitRemovesTheCopiesEarlierRunsLeft) {
    // Only files named QVE….TMP, in any letter case, are removed; another prefix or another
    // extension keeps a file.
    qvtest::WriteFileBytes(temp / "QVE1A2B.TMP", "stale");
    qvtest::WriteFileBytes(temp / "qve0003.tmp", "stale");
    qvtest::WriteFileBytes(temp / "OTHER.TMP", "kept");
    qvtest::WriteFileBytes(temp / "QVE1A2B.wav", "kept");
    Initialised();
    EXPECT_FALSE(std::filesystem::exists(temp / "QVE1A2B.TMP"));
    EXPECT_FALSE(std::filesystem::exists(temp / "qve0003.tmp"));
    EXPECT_TRUE(std::filesystem::exists(temp / "OTHER.TMP"));
    EXPECT_TRUE(std::filesystem::exists(temp / "QVE1A2B.wav"));
}

TEST_F(SoundManagerTest, RequestsShareAnIdleInstanceAndGetANewOneWhileItPlays) {
    SoundManager& sounds = Initialised();
    SoundBuffer* first = sounds.GetSound("siren.wav", false, false, false, 0);
    ASSERT_NE(first, nullptr);
    // Keys are lower-cased: any spelling names the same sound.
    EXPECT_EQ(sounds.GetSound("SIREN.WAV", false, false, false, 0), first);
    EXPECT_EQ(sounds.GetSound("Siren.wav", false, false, false, 0), first);
    EXPECT_EQ(sounds.GetCachedCount(), 1);

    // A playing instance cannot be shared, so the next request makes a second cache entry under
    // the same lower-cased name.
    ASSERT_TRUE(first->Play(100.0f, 1));
    SoundBuffer* second = sounds.GetSound("SIREN.wav", false, false, false, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(sounds.GetCachedCount(), 2);
    EXPECT_EQ(second->GetName(), "siren.wav");
    ASSERT_TRUE(second->Play(100.0f, 1));
    // Both instances are heard: twice the level of one.
    const std::vector<int16_t> out = Render(2205);
    // Two equal tones summed have twice the RMS of one, for example 8000/√2 becomes 16000/√2.
    EXPECT_NEAR(soundtest::Rms(out, 0, 2) / soundtest::Rms(tone), 2.0, 0.01);
    // There are two instances of 4410 bytes each.
    EXPECT_EQ(sounds.GetTotalCachedBytes(false), 2 * 4410);
}

TEST_F(SoundManagerTest, ReleaseCountsReferencesAndFreesTheEntry) {
    SoundManager& sounds = Initialised();
    // Named sounds are played only once a sound request has made the cache.
    sounds.PlayNamedSound("radio.wav", 0, 100.0f);
    EXPECT_EQ(sounds.GetCachedCount(), 0);
    SoundBuffer* radio = sounds.GetSound("Radio.wav", false, false, false, 0);
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->GetRefCount(), 1);
    // Playing by name borrows the sound and gives it back.
    sounds.PlayNamedSound("RADIO.wav", 0, 100.0f);
    EXPECT_TRUE(radio->IsPlaying());
    EXPECT_EQ(radio->GetRefCount(), 1);
    // Each GetCachedSound adds a reference: 1 + 2 = 3.
    EXPECT_EQ(sounds.GetCachedSound("radio.WAV", false, false, false, 0), radio);
    EXPECT_EQ(sounds.GetCachedSound("radio.wav", false, false, false, 0), radio);
    EXPECT_EQ(radio->GetRefCount(), 3);
    // Playing: refused, kept.
    EXPECT_FALSE(sounds.ReleaseSound(radio));
    ASSERT_TRUE(radio->Stop());
    const int32_t entry = sounds.GetCache()->Find("radio.wav");
    ASSERT_GE(entry, 0);
    // Released as often as handed out: only the count goes down.
    EXPECT_TRUE(sounds.ReleaseSound(radio));
    EXPECT_TRUE(sounds.ReleaseSound(radio));
    EXPECT_EQ(radio->GetRefCount(), 1);
    EXPECT_EQ(sounds.GetCachedCount(), 1);
    // Once more: gone, and its entry free.
    EXPECT_TRUE(sounds.ReleaseSound(radio));
    EXPECT_EQ(sounds.GetCachedCount(), 0);
    EXPECT_TRUE(sounds.GetCache()->IsFree(entry));
    EXPECT_EQ(sounds.GetCachedBytes(), 0);
    EXPECT_EQ(qvdirectsound::LiveObjectCount(), 2);
}

TEST_F(SoundManagerTest, HashStaysInTheTableForEveryByte) {
    // A standalone cache is used, so the hash is checked without any manager.
    SoundCache cache(SoundManager::kCacheSize, "", nullptr);
    struct Case {
        const char* name;
        int32_t expected;
    };
    // Length times the sum of the bytes as signed numbers, then the remainder into 0..256:
    // "a.wav" 5 x 477 = 2385 -> 72; ten bytes 0xE9 (-23): 10 x -230 = -2300 -> 13.
    const Case cases[] = {
        {"a.wav", 72},
        {"\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9", 13},
        {"siren.wav", (9 * (115 + 105 + 114 + 101 + 110 + 46 + 119 + 97 + 118)) % 257},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cache.Hash(c.name), c.expected);
    }

    // A sound whose name has such bytes loads and is found again.
    const std::string accented = "\xE9\xE9\xE9\xE9\xE9\xE9.wav";
    soundtest::WriteWave(sounds / accented, tone);
    SoundManager& manager = Initialised();
    SoundBuffer* sound = manager.GetSound(accented.c_str(), false, false, false, 0);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(manager.GetSound(accented.c_str(), false, false, false, 0), sound);
    EXPECT_TRUE(manager.ReleaseSound(sound));
    EXPECT_EQ(manager.GetCachedCount(), 0);
}

TEST_F(SoundManagerTest, SlotsAreNeverOverwrittenAndEveryFinishedOneIsSwept) {
    SoundManager& sounds = Initialised();
    const std::string bytes = soundtest::SampleBytes(tone);
    // The block covers all 4410 tone bytes from offset 0.
    const WaveDataBlock block{reinterpret_cast<const uint8_t*>(bytes.data()), 0, int32_t(bytes.size())};
    // The format is PCM mono at 22050 Hz: 44100 bytes per second, 2-byte frames, 16 bits.
    const WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, soundtest::kRate, 2 * soundtest::kRate, 2, 16, 0};
    std::vector<SoundBuffer*> played;
    for (int i = 0; i < SoundManager::kSlotCount; ++i) {
        SoundBuffer* sound = sounds.PlaySlotSound(block, &format, false);
        ASSERT_NE(sound, nullptr);
        ASSERT_TRUE(sound->Play(10.0f, 1));
        played.push_back(sound);
    }
    {
        LogCapture log;
        // With every slot holding a playing sound, the request fails and logs instead of replacing
        // one.
        EXPECT_EQ(sounds.PlaySlotSound(block, &format, false), nullptr);
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                                   "CreateSound: can't create sound because no free sound slots\n"}));
    }
    for (int i = 0; i < SoundManager::kSlotCount; ++i)
        EXPECT_EQ(sounds.GetSlot(i), played[size_t(i)]);
    EXPECT_EQ(qvdirectsound::LiveObjectCount(), 2 + SoundManager::kSlotCount);

    // The last ones finish; the sweep frees them although they lie above the next free slot.
    played[8]->Stop();
    played[9]->Stop();
    // The sweep frees every stopped slot, and the next free slot becomes the lowest empty index.
    sounds.Update(0.6f, true);
    EXPECT_EQ(sounds.GetSlot(8), nullptr);
    EXPECT_EQ(sounds.GetSlot(9), nullptr);
    EXPECT_EQ(sounds.GetSlot(7), played[7]);
    EXPECT_EQ(qvdirectsound::LiveObjectCount(), 2 + 8);
    EXPECT_EQ(sounds.GetNextSlot(), 8);
    // Eight tone-sized buffers remain, each of 4410 bytes.
    EXPECT_EQ(sounds.GetCachedBytes(), 8 * int32_t(bytes.size()));
    SoundBuffer* again = sounds.PlaySlotSound(block, &format, false);
    EXPECT_EQ(sounds.GetSlot(8), again);
}

TEST_F(SoundManagerTest, SoundFolderIsJoinedAsAPathAndAnOverlongOneIsRefused) {
    // Given without its closing separator, and the file's name on disk has capitals.
    SoundManager& sounds = Initialised();
    // The folder is stored without a trailing separator, yet siren.wav still finds Siren.WAV, so
    // the join adds one and the name match ignores case.
    ASSERT_FALSE(sounds.GetSoundDirectory()[std::strlen(sounds.GetSoundDirectory()) - 1] == '/');
    EXPECT_NE(sounds.GetSound("siren.wav", false, false, false, 0), nullptr);

    const std::string before = sounds.GetSoundDirectory();
    // A 259-character folder is accepted; at 260 the call is refused, logged once, and the old
    // folder is kept.
    const std::string longest(259, 'a');
    const std::string tooLong(260, 'a');
    {
        LogCapture log;
        sounds.SetSoundDirectory(tooLong.c_str());
        EXPECT_EQ(sounds.GetSoundDirectory(), before);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("SoundManager:"), std::string::npos);
    }
    sounds.SetSoundDirectory(longest.c_str());
    EXPECT_EQ(sounds.GetSoundDirectory(), longest);
}

TEST_F(SoundManagerTest, IdleSoundsUnloadAfterTheirIdleTimeCountedPerPass) {
    // This is set before Init, so an unloaded sound leaves a copy in the temp folder to reload
    // from.
    manager->SetTempCopyOnUnload(true);
    SoundManager& sounds = Initialised();
    SoundBuffer* siren = sounds.GetSound("siren.wav", false, false, false, 0);
    ASSERT_NE(siren, nullptr);
    EXPECT_EQ(sounds.GetCachedBytes(), 4410);
    // Frames of 0.1 s: a pass every fifth frame adds 0.1 s, so 15 s of idle time take some 150
    // passes (750 frames, 75 s of sound time), not 15 s.
    int frames = 0;
    // The loop is capped at 2000 frames so that a sound that never unloads fails the test instead
    // of hanging it.
    while (!siren->IsUnloaded() && frames < 2000) {
        sounds.Update(0.1f, true);
        ++frames;
    }
    // The window 700–950 brackets the expected 750 frames.
    EXPECT_GE(frames, 700);
    EXPECT_LE(frames, 950);
    EXPECT_TRUE(siren->IsUnloaded());
    EXPECT_EQ(sounds.GetCachedBytes(), 0);
    // Counting unloaded sounds too, the siren's 4410 bytes are still known.
    EXPECT_EQ(sounds.GetTotalCachedBytes(true), 4410);
    EXPECT_EQ(sounds.GetTotalCachedBytes(false), 0);
    // The clock advances by every frame's 0.1 s, unlike the idle time.
    EXPECT_NEAR(sounds.GetClock(), frames * 0.1f, 0.01f);
    EXPECT_EQ(std::filesystem::path(siren->GetTempFile()).parent_path(), temp);

    // The next play reloads it from the copy and counts it again.
    sounds.PlayNamedSound("siren.wav", 0, 100.0f);
    EXPECT_FALSE(siren->IsUnloaded());
    EXPECT_EQ(sounds.GetCachedBytes(), 4410);
    const std::vector<int16_t> left = soundtest::Channel(Render(2205), 0);
    // The reloaded copy plays back sample for sample equal to the original tone.
    EXPECT_EQ(left, tone);
    manager.reset();
    // Destroying the manager deletes the temporary copy.
    EXPECT_TRUE(std::filesystem::is_empty(temp));
}

} // namespace
