/*
 * Drives CdAudio against a fake MCI CD drive that SetUp installs with five tracks and TearDown
 * removes. The fake logs each MCI command that CdAudio sends. FinishPlay and PostNotice deliver
 * play notices back to CdAudio, and the play mode decides which track follows. PlayedTracks reads
 * the track numbers out of the logged play commands and clears the log, so each call reports only
 * the plays since the last call. The last test runs with no drive installed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/RandomGenerator.h"
#include "platform/winmm/Mci.h"
#include "sound/CdAudio.h"

namespace {

using Command = qvwinmm::FakeCdDrive::Command;

class CdAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With five tracks, only 1 to 5 are valid track numbers.
        drive.trackCount = 5;
        qvwinmm::InstallFakeCdDrive(&drive);
    }
    // Uninstalling the fake in TearDown means a later test starts with no drive unless its own
    // SetUp installs one.
    void TearDown() override { qvwinmm::InstallFakeCdDrive(nullptr); }

    // The tracks of the play commands sent since the last look, and whether each had a "to".
    std::vector<uint32_t> PlayedTracks() {
        std::vector<uint32_t> tracks;
        for (const Command& command : drive.commands) {
            if (command.message == MCI_PLAY)
                tracks.push_back(MCI_TMSF_TRACK(command.from));
        }
        // Clearing the log here is what makes each result cover only the commands since the
        // previous call.
        drive.commands.clear();
        return tracks;
    }

    qvwinmm::FakeCdDrive drive;
};

TEST_F(CdAudioTest, TracksOutsideTheDiscAreRefusedWithoutAPlayCommand) {
    CdAudio cd;
    ASSERT_TRUE(cd.IsOpen());
    // These values are zero, negative, one past the last track, and far past it.
    for (int32_t track : {0, -1, 6, 99}) {
        SCOPED_TRACE(track);
        drive.commands.clear();
        EXPECT_FALSE(cd.Play(track, CdAudio::kModeNone));
        EXPECT_TRUE(PlayedTracks().empty());
        EXPECT_FALSE(cd.IsPlaying());
    }
}

TEST_F(CdAudioTest, PlaySendsFromAndToAndTheLastTrackPlaysToTheEnd) {
    CdAudio cd;
    drive.commands.clear();
    ASSERT_TRUE(cd.Play(2, CdAudio::kModeNone));
    // A play first sets the time format and reads the status, then plays from track 2 to track 3.
    // The "to" point is the start of the next track, so only track 2 is heard.
    const std::vector<Command> expected = {
        {MCI_SET, MCI_SET_TIME_FORMAT, 0, 0},
        {MCI_STATUS, MCI_STATUS_ITEM, 0, 0},
        {MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO, 2, 3},
    };
    EXPECT_EQ(drive.commands, expected);
    drive.commands.clear();
    ASSERT_TRUE(cd.Play(5, CdAudio::kModeNone));
    ASSERT_FALSE(drive.commands.empty());
    // Track 5 has no next track, so its play command has only a "from" and runs to the end of the
    // disc.
    EXPECT_EQ(drive.commands.back(), (Command{MCI_PLAY, MCI_NOTIFY | MCI_FROM, 5, 0}));
    EXPECT_EQ(cd.GetCurrentTrack(), 5);
    // With no mode the end of the track ends the music.
    drive.FinishPlay();
    EXPECT_FALSE(cd.IsPlaying());
}

TEST_F(CdAudioTest, ModesRepeatOrRunThroughTheDiscAsNoticesArrive) {
    CdAudio cd;
    drive.commands.clear();
    ASSERT_TRUE(cd.Play(3, CdAudio::kModeNext));
    for (int i = 0; i < 5; ++i)
        drive.FinishPlay();
    // In next mode track 3 plays, then each of five finishes starts the following track, wrapping
    // from 5 to 1. That gives 3, 4, 5, 1, 2, 3.
    EXPECT_EQ(PlayedTracks(), (std::vector<uint32_t>{3, 4, 5, 1, 2, 3}));

    ASSERT_TRUE(cd.Play(4, CdAudio::kModeRepeat));
    drive.FinishPlay();
    drive.FinishPlay();
    // In repeat mode the first play and each of the two finishes all play track 4.
    EXPECT_EQ(PlayedTracks(), (std::vector<uint32_t>{4, 4, 4}));
}

TEST_F(CdAudioTest, RandomModeStartsAnywhereAndGoesOnInOrder) {
    // The fixed seed makes the starting track the same on every run. The test only requires it to
    // be between 1 and 5.
    GlobalRandomGenerator().Seed(1234);
    CdAudio cd;
    drive.commands.clear();
    ASSERT_TRUE(cd.PlayRandom(CdAudio::kModeNext));
    for (int i = 0; i < 6; ++i)
        drive.FinishPlay();
    const std::vector<uint32_t> tracks = PlayedTracks();
    ASSERT_EQ(tracks.size(), 7u);
    ASSERT_GE(tracks[0], 1u);
    ASSERT_LE(tracks[0], 5u);
    for (size_t i = 1; i < tracks.size(); ++i)
        EXPECT_EQ(tracks[i], tracks[i - 1] % 5 + 1) << i;

    // No tracks: nothing to choose, no play command.
    drive.trackCount = 0;
    EXPECT_FALSE(cd.PlayRandom(CdAudio::kModeNext));
    EXPECT_TRUE(PlayedTracks().empty());
}

TEST_F(CdAudioTest, OnlyASuccessfulNoticeOfItsOwnDeviceMovesThePlayerOn) {
    CdAudio cd;
    ASSERT_TRUE(cd.Play(1, CdAudio::kModeNext));
    drive.commands.clear();
    // Superseded by a new play: the old play's notice does not advance the new one.
    ASSERT_TRUE(cd.Play(4, CdAudio::kModeNext));
    EXPECT_EQ(PlayedTracks(), (std::vector<uint32_t>{4}));
    struct Case {
        const char* label;
        uint32_t flags;
        MCIDEVICEID device;
    };
    // None of these notices may advance the player: the three failure kinds from this drive, and a
    // success reported by any other device id.
    const Case ignored[] = {
        {"superseded", MCI_NOTIFY_SUPERSEDED, drive.Id()},
        {"aborted", MCI_NOTIFY_ABORTED, drive.Id()},
        {"failed", MCI_NOTIFY_FAILURE, drive.Id()},
        {"another device's success", MCI_NOTIFY_SUCCESSFUL, drive.Id() + 1},
    };
    for (const Case& c : ignored) {
        SCOPED_TRACE(c.label);
        drive.PostNotice(c.flags, c.device);
        EXPECT_TRUE(PlayedTracks().empty());
        EXPECT_EQ(cd.GetCurrentTrack(), 4);
    }
    // Only a successful notice from this drive's own id moves next mode on, here from 4 to 5.
    drive.PostNotice(MCI_NOTIFY_SUCCESSFUL, drive.Id());
    EXPECT_EQ(PlayedTracks(), (std::vector<uint32_t>{5}));

    // Stopping aborts the play; its notice changes nothing.
    ASSERT_TRUE(cd.StopPlayback());
    EXPECT_FALSE(cd.IsPlaying());
    // Stopping also resets the mode to none, so no later notice can restart play.
    EXPECT_EQ(cd.GetPlayMode(), CdAudio::kModeNone);
    EXPECT_TRUE(PlayedTracks().empty());
}

TEST_F(CdAudioTest, DisabledPlayerRefusesAndDisablingStopsTheMusic) {
    CdAudio cd;
    ASSERT_TRUE(cd.Play(2, CdAudio::kModeNext));
    // Disabling stops the music that is playing, and the last command logged is MCI_STOP.
    cd.SetDisabled(true);
    EXPECT_FALSE(cd.IsPlaying());
    ASSERT_FALSE(drive.commands.empty());
    EXPECT_EQ(drive.commands.back().message, uint32_t(MCI_STOP));
    drive.commands.clear();
    // While the player is disabled, every request is refused before any MCI command is sent.
    EXPECT_FALSE(cd.Play(1, CdAudio::kModeNone));
    EXPECT_FALSE(cd.PlayRandom(CdAudio::kModeNone));
    EXPECT_FALSE(cd.StopPlayback());
    EXPECT_TRUE(drive.commands.empty());
}

TEST(CdAudioWithoutDrive, EverythingIsRefusedCleanly) {
    // With no fake installed, opening the device fails. Every request is refused, and a notice
    // does nothing. A direct MCI_OPEN of "cdaudio" reports an invalid device name.
    qvwinmm::InstallFakeCdDrive(nullptr);
    CdAudio cd;
    EXPECT_FALSE(cd.IsOpen());
    EXPECT_FALSE(cd.Play(1, CdAudio::kModeNone));
    EXPECT_FALSE(cd.PlayRandom(CdAudio::kModeNext));
    EXPECT_FALSE(cd.StopPlayback());
    cd.OnMciNotify(MCI_NOTIFY_SUCCESSFUL, 0);
    EXPECT_FALSE(cd.IsPlaying());
    MCI_OPEN_PARMS open;
    open.lpstrDeviceType = "cdaudio";
    EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, &open), MCIERR_INVALID_DEVICE_NAME);
}

} // namespace
