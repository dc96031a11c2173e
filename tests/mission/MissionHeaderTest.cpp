/*
 * Checks how MissionEditor writes and reads the mission header: the exact text of a fresh header,
 * the byte form of colours, the skybox and satellite lines, and save, load and save round trips
 * through a temporary file. Each test builds a HeaderFixture, whose fake loader hands the editor
 * three rooms when a map is loaded, so tests that touch mRooms load a map first. LoadMission loads
 * the map the file names, then fills the rooms from the room sections. A failed read shows up in
 * the log and leaves the editor UI untouched.
 */
#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"
#include "tests/mission/FakePlanMap.h"
#include "tests/mission/RecordingEditorUI.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using missiontest::FakeMapLoader;
using missiontest::FakePlanMap;
using missiontest::RecordingEditorUI;

namespace {

// Bundles the fakes an editor needs. editor is declared last so that ui and loader are constructed
// before it takes their addresses.
struct HeaderFixture {
    // These names become mRooms[0], mRooms[1] and mRooms[2] after a map load, which is why the
    // tests treat indices 0, 1 and 2 as Hall, Cellar B and Roof.
    HeaderFixture() { loader.rooms = {"Hall", "Cellar B", "Roof"}; }
    FakePlanMap planMap;
    RecordingEditorUI ui;
    FakeMapLoader loader;
    MissionEditor editor{&ui, &loader};
};

// Renders only the header part of the mission into a string, with no file involved.
std::string HeaderOf(const MissionEditor& editor) {
    std::ostringstream out;
    editor.WriteHeader(out);
    return out.str();
}

using missiontest::HasLine;

// The header of a fresh mission on a three-room map with a few room and door properties,
// written line by line from the format (room and zone names quoted so that blanks survive).
const char* const kExpectedHeader = R"(//---------------------------------------------------------
// MISSION DATA
//---------------------------------------------------------
"sample.map"	// Map Filename
"sample"	// Map Directory
"M01: Test"	// Mission Name
"NONE"	// Default Plan
"[None]"	// // Sound to play at mission start

// Renderer options
10	// Near hardware clipping distance
15000	// Far hardware clipping distance
10	// Near software clipping distance
15000	// Far software clipping distance
0	// Is fog on?
55 55 55 	// Fog Color
600	// Fog Start
6000	// Fog End
55 55 55 	// Ambient light color
0 0 0 	// Background color

// Skybox information
0	// Skybox on?

RoomFlags
	"Hall"	5
End
BackgroundColors
	"Cellar B"	255 128 0 
End
EAXRooms
	"Cellar B"	CAVE
End
ZoneRooms
	"Cellar B"	"Zone A"
End
DoorStates
"Front Door"	2
End

// Rain or Snow direction
0 -1 0

// AI Info
2500	// Max LOS Distance
0	// Terrorists speak Russian?

// Rules info
0	// Is under surveillance?

// Gore info
0	// Is gore disabled?

// Plan map info.
2000	// Initial zoom distance( cm )
500	// Minimum zoom distance( cm )
4000	// Maximum zoom distance( cm )
0	// Initial camera rotation( degrees )
0	// Rotation to north( degrees )

1	2.5
2.5	6
1	2.5

0	// Number of weeks since last mission

// Filtered Kits
0	// Number of filtered kits

// Roster modifiers
0	// restrict to operatives that went on the previous mission
0	// only allow operatives that went on the previous mission
0	// Number operatives to add

0	// Number operatives to remove

0	// Difficulty Setting Exist
)";

// Gives Hall flags 5 and gives Cellar B a background colour, environment 8 (written as CAVE) and a
// zone. Roof keeps its defaults, so it appears in no room section of the expected header.
void SetSampleRooms(MissionEditor& editor) {
    editor.mRooms[0].mFlags = 5;
    editor.mRooms[1].mHasBackgroundColour = true;
    editor.mRooms[1].mBackgroundColour = Colour(1.0f, 0.5f, 0.0f, 1.0f);
    editor.mRooms[1].mEAXEnvironment = 8;
    editor.mRooms[1].mZoneName = "Zone A";
    // Only Front Door reaches the expected header: a door whose state is 0 is left out when
    // writing.
    editor.mDoorStates.push_back(DoorState{"Front Door", 2});
    editor.mDoorStates.push_back(DoorState{"Back Door", 0});
}

} // namespace

// The whole header is compared byte for byte, so any change to wording, tabs, trailing blanks or
// section order in the writer must be mirrored in kExpectedHeader.
TEST(MissionHeader, FreshMissionWritesTheFormatLineByLine) {
    HeaderFixture f;
    f.editor.LoadMap("sample.map", "sample");
    f.editor.mMissionName = "M01: Test";
    SetSampleRooms(f.editor);
    EXPECT_EQ(HeaderOf(f.editor), kExpectedHeader);
}

TEST(MissionHeader, ColourBytesRoundToEvenAndWrapAsAByte) {
    struct Case {
        Colour colour;
        const char* text;
    };
    // Each channel is multiplied by 255, rounded half to even and kept as its low byte. Traced:
    // 0.5 gives 127.5, which rounds to 128; 2.0 gives 510, which wraps to 254; -1/255 gives -1,
    // which wraps to 255; 2.5/255 gives 2.5, which rounds to 2. Every byte is followed by one
    // blank.
    const Case cases[] = {
        {Colour(1.0f, 0.5f, 0.0f, 1.0f), "255 128 0 "}, // 127.5 rounds to the even 128
        {Colour(0.0f, 0.0f, 0.0f, 0.0f), "0 0 0 "},
        {Colour(55, 55, 55, 255), "55 55 55 "},
        {Colour(2.0f, -0.00392157f, 1.0f / 255.0f * 2.5f, 1.0f),
         "254 255 2 "}, // 510 mod 256; -1; 2.5 to even
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        WriteColourBytes(out, c.colour);
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST(MissionHeader, SkyboxAndSatelliteLinesFollowTheirFlags) {
    HeaderFixture f;
    f.editor.mSkyboxOn = true;
    const std::string noSatellite = HeaderOf(f.editor);
    // With the skybox on, the default model name skybox.qob and a satellite flag of 0 follow the
    // skybox flag, and a blank line leads to RoomFlags.
    EXPECT_NE(noSatellite.find("1\t// Skybox on?\n\"skybox.qob\"\t// Skybox model filename\n0\n\nRoomFlags"),
              std::string::npos);
    f.editor.mHasSatellite = true;
    f.editor.mSatelliteTexture = "moon.bmp";
    f.editor.mSatellitePosition = Vector3(1.5f, -2.0f, 300.0f);
    f.editor.mSatelliteRadius = 12.25f;
    // A satellite adds its texture (quoted), its position (tab-separated) and its radius after the
    // flag, before the same blank line.
    EXPECT_NE(
        HeaderOf(f.editor).find(
            "\"skybox.qob\"\t// Skybox model filename\n1\n\"moon.bmp\"\n1.5\t-2\t300\n12.25\n\nRoomFlags"),
        std::string::npos);
}

namespace {

// Every setting away from its default.
void SetEverything(MissionEditor& e) {
    // Values chosen to stress the format: quotes in the name, blanks in the skybox model and an
    // operative name, clips that need more than six digits, a negative kit and door state, and
    // room flags above the signed range.
    e.mMissionName = "Night \"Raid\" one";
    e.mDefaultPlan = "Plan A";
    e.mStartSound = "start.wav";
    e.mNearHardwareClip = 12.5f;
    e.mFarHardwareClip = 9000.0f;
    e.mNearSoftwareClip = 1.0f / 3.0f;
    e.mFarSoftwareClip = 123456.7f;
    e.mFogOn = true;
    e.mFogColour = Colour(10, 20, 30, 255);
    e.mFogStart = 100.0f;
    e.mFogEnd = 200.0f;
    e.mAmbientColour = Colour(1, 2, 3, 255);
    e.mBackgroundColour = Colour(250, 251, 252, 255);
    e.mSkyboxOn = true;
    e.mSkyboxModel = "sky two.qob";
    e.mHasSatellite = true;
    e.mSatelliteTexture = "sun.bmp";
    e.mSatellitePosition = Vector3(-1.0f, 2.0f, -3.5f);
    e.mSatelliteRadius = 44.0f;
    e.mWeatherDirection = Vector3(0.25f, -0.5f, 0.125f);
    e.mMaxLosDistance = 3100.0f;
    e.mRussianTerrorists = true;
    e.mSurveillance = true;
    e.mGoreDisabled = true;
    e.mInitialZoom = 2100.0f;
    e.mMinimumZoom = 400.0f;
    e.mMaximumZoom = 5000.0f;
    e.mInitialRotation = 45.0f;
    e.mRotationToNorth = -90.0f;
    e.mWaypointScale[0] = 1.5f;
    e.mWaypointScale[1] = 3.0f;
    e.mConnectorScale[0] = 2.0f;
    e.mConnectorScale[1] = 7.0f;
    e.mIconScale[0] = 0.5f;
    e.mIconScale[1] = 4.0f;
    e.mWeeksSinceLastMission = 3;
    e.mFilteredKits = {4, -1, 17};
    e.mRestrictToPreviousRoster = true;
    e.mOnlyPreviousRoster = true;
    e.mOperativesToAdd = {"Ana Ortiz", "Bo"};
    e.mOperativesToRemove = {"Cy"};
    // Every bit but the low four is set, a value above the largest signed 32-bit number, so the
    // round trip shows the flags are kept unsigned.
    e.mRooms[0].mFlags = 0xFFFFFFF0u;
    e.mRooms[0].mEAXEnvironment = 0; // "Generic", the first of the list
    // Written as PSYCHOTIC, as the EAXRooms check in the round-trip test shows.
    e.mRooms[2].mEAXEnvironment = 25;
    e.mRooms[2].mZoneName = "roof zone";
    e.mRooms[1].mHasBackgroundColour = true;
    e.mRooms[1].mBackgroundColour = Colour(7, 8, 9, 255);
    e.mDoorStates.push_back(DoorState{"Door 1", -4});
}

// a is the editor that saved and b the one that read the file back. Fields are compared one by one
// rather than through the written text, so a failure names the field that changed.
void ExpectSameSettings(const MissionEditor& a, const MissionEditor& b) {
    EXPECT_EQ(a.mMapFile, b.mMapFile);
    EXPECT_EQ(a.mMapDirectory, b.mMapDirectory);
    EXPECT_EQ(a.mDefaultPlan, b.mDefaultPlan);
    EXPECT_EQ(a.mStartSound, b.mStartSound);
    EXPECT_EQ(a.mNearHardwareClip, b.mNearHardwareClip);
    EXPECT_EQ(a.mFarHardwareClip, b.mFarHardwareClip);
    // Six significant digits: 1/3 and 123456.7 come back as 0.333333 and 123457.
    EXPECT_EQ(b.mNearSoftwareClip, a.mNearSoftwareClip == 1.0f / 3.0f ? 0.333333f : a.mNearSoftwareClip);
    EXPECT_EQ(b.mFarSoftwareClip, a.mFarSoftwareClip == 123456.7f ? 123457.0f : a.mFarSoftwareClip);
    EXPECT_EQ(a.mFogOn, b.mFogOn);
    // Colours pass through whole bytes in the file, so only r, g and b are compared, and with
    // float tolerance. The file holds three bytes per colour, so there is no alpha to compare.
    for (const auto& [x, y] :
         {std::pair{a.mFogColour, b.mFogColour}, std::pair{a.mAmbientColour, b.mAmbientColour},
          std::pair{a.mBackgroundColour, b.mBackgroundColour}}) {
        EXPECT_FLOAT_EQ(x.r, y.r);
        EXPECT_FLOAT_EQ(x.g, y.g);
        EXPECT_FLOAT_EQ(x.b, y.b);
    }
    EXPECT_EQ(a.mFogStart, b.mFogStart);
    EXPECT_EQ(a.mFogEnd, b.mFogEnd);
    EXPECT_EQ(a.mSkyboxOn, b.mSkyboxOn);
    EXPECT_EQ(a.mSkyboxModel, b.mSkyboxModel);
    EXPECT_EQ(a.mHasSatellite, b.mHasSatellite);
    EXPECT_EQ(a.mSatelliteTexture, b.mSatelliteTexture);
    EXPECT_EQ(a.mSatellitePosition.x, b.mSatellitePosition.x);
    EXPECT_EQ(a.mSatellitePosition.z, b.mSatellitePosition.z);
    EXPECT_EQ(a.mSatelliteRadius, b.mSatelliteRadius);
    EXPECT_EQ(a.mWeatherDirection.x, b.mWeatherDirection.x);
    EXPECT_EQ(a.mWeatherDirection.y, b.mWeatherDirection.y);
    EXPECT_EQ(a.mWeatherDirection.z, b.mWeatherDirection.z);
    EXPECT_EQ(a.mMaxLosDistance, b.mMaxLosDistance);
    EXPECT_EQ(a.mRussianTerrorists, b.mRussianTerrorists);
    EXPECT_EQ(a.mSurveillance, b.mSurveillance);
    EXPECT_EQ(a.mGoreDisabled, b.mGoreDisabled);
    EXPECT_EQ(a.mInitialZoom, b.mInitialZoom);
    EXPECT_EQ(a.mMinimumZoom, b.mMinimumZoom);
    EXPECT_EQ(a.mMaximumZoom, b.mMaximumZoom);
    EXPECT_EQ(a.mInitialRotation, b.mInitialRotation);
    EXPECT_EQ(a.mRotationToNorth, b.mRotationToNorth);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(a.mWaypointScale[i], b.mWaypointScale[i]);
        EXPECT_EQ(a.mConnectorScale[i], b.mConnectorScale[i]);
        EXPECT_EQ(a.mIconScale[i], b.mIconScale[i]);
    }
    EXPECT_EQ(a.mWeeksSinceLastMission, b.mWeeksSinceLastMission);
    EXPECT_EQ(a.mFilteredKits, b.mFilteredKits);
    EXPECT_EQ(a.mRestrictToPreviousRoster, b.mRestrictToPreviousRoster);
    EXPECT_EQ(a.mOnlyPreviousRoster, b.mOnlyPreviousRoster);
    // The sizes are asserted first so that the loop cannot index past the shorter list.
    ASSERT_EQ(a.mOperativesToAdd.size(), b.mOperativesToAdd.size());
    for (std::size_t i = 0; i < a.mOperativesToAdd.size(); ++i)
        EXPECT_EQ(a.mOperativesToAdd[i], b.mOperativesToAdd[i]);
    ASSERT_EQ(a.mOperativesToRemove.size(), b.mOperativesToRemove.size());
    ASSERT_EQ(a.mRooms.size(), b.mRooms.size());
    for (std::size_t i = 0; i < a.mRooms.size(); ++i) {
        EXPECT_EQ(a.mRooms[i].mRoomName, b.mRooms[i].mRoomName);
        EXPECT_EQ(a.mRooms[i].mFlags, b.mRooms[i].mFlags);
        EXPECT_EQ(a.mRooms[i].mEAXEnvironment, b.mRooms[i].mEAXEnvironment);
        EXPECT_EQ(a.mRooms[i].mZoneName, b.mRooms[i].mZoneName);
        EXPECT_EQ(a.mRooms[i].mHasBackgroundColour, b.mRooms[i].mHasBackgroundColour);
    }
    EXPECT_EQ(a.mDifficultySettingsExist, b.mDifficultySettingsExist);
}

} // namespace

// The first save is not compared with the second, because reading drops the quotes from the name
// and rounds the software clips. From the second save on, loading and saving must reproduce the
// file byte for byte.
TEST(MissionHeader, SavedHeaderReadsBackAndSavesIdentically) {
    qvtest::TempDir dir;
    const std::string path = (dir / "m01.mis").string();
    HeaderFixture a;
    a.editor.LoadMap("sample.map", "sample");
    SetEverything(a.editor);
    a.editor.mMissionFile = path.c_str();
    ASSERT_TRUE(a.editor.SaveMission());
    // A successful save ends with this report in the editor UI.
    EXPECT_EQ(a.ui.messages.back(), "Report: Mission Saved");
    const std::string first = qvtest::ReadFileBytes(path);

    HeaderFixture b;
    ASSERT_TRUE(b.editor.LoadMission(path.c_str()));
    // Loading the mission loads the map it names exactly once. The fake records the call as
    // file|directory.
    EXPECT_EQ(b.loader.loads, std::vector<std::string>{"sample.map|sample"});
    ExpectSameSettings(a.editor, b.editor);
    // A double quote cannot stand inside a quoted text, so it is left out of the name.
    EXPECT_EQ(b.editor.mMissionName, "Night Raid one");
    ASSERT_TRUE(b.editor.SaveMission());
    const std::string second = qvtest::ReadFileBytes(path);
    HeaderFixture c;
    ASSERT_TRUE(c.editor.LoadMission(path.c_str()));
    ASSERT_TRUE(c.editor.SaveMission());
    EXPECT_EQ(qvtest::ReadFileBytes(path), second);
    // A model name with a blank is written quoted, so it reads back whole.
    EXPECT_NE(first.find("\"sky two.qob\""), std::string::npos);
    // Every environment from the first is written; the room without one is not.
    const std::size_t eax = first.find("EAXRooms\n");
    ASSERT_NE(eax, std::string::npos);
    // Cuts the section from EAXRooms up to and including its End line. Hall, with environment 0,
    // is written as GENERIC and Roof, with 25, as PSYCHOTIC. Cellar B, whose environment was never
    // set, is absent.
    EXPECT_EQ(first.substr(eax, first.find("End\n", eax) + 4 - eax),
              "EAXRooms\n\t\"Hall\"\tGENERIC\n\t\"Roof\"\tPSYCHOTIC\nEnd\n");
}

TEST(MissionHeader, RoomSectionsSkipUnknownRoomsAndReadUnknownEnvironmentsAsGeneric) {
    qvtest::TempDir dir;
    HeaderFixture a;
    a.editor.LoadMap("sample.map", "sample");
    std::ostringstream out;
    a.editor.WriteHeader(out);
    std::string text = out.str();
    // Unquoted names, as older files carry them; a lower-case word; a room the map lacks; a
    // door state of 0 that is still appended.
    const std::string sections =
        "RoomFlags\n\tHall\t7\n\tAttic\t9\nEnd\nBackgroundColors\n\tRoof 255 0 0\nEnd\n"
        "EAXRooms\n\tHall\tcave\n\tRoof\tHANGAR\nEnd\nZoneRooms\n\tAttic Z\nEnd\n"
        "DoorStates\n\"Gate\" 0\nEnd\n";
    // Replaces everything from RoomFlags up to the newline before the rain comment with the
    // hand-made sections, keeping the blank line that comes before that comment.
    const std::size_t from = text.find("RoomFlags");
    const std::size_t to = text.find("\n// Rain or Snow direction");
    text.replace(from, to - from, sections);
    text += "\n\n";
    std::ostringstream body;
    MissionDetails empty;
    empty.Write(body);
    // LoadMission gets a complete file: the header, two newlines and the body of an empty
    // MissionDetails.
    qvtest::WriteFileBytes(dir / "m.mis", text + body.str());

    HeaderFixture b;
    ASSERT_TRUE(b.editor.LoadMission((dir / "m.mis").string().c_str()));
    // Hall takes 7. The Attic line names no room on the map, and it is skipped without failing the
    // read.
    EXPECT_EQ(b.editor.mRooms[0].mFlags, 7u);
    EXPECT_EQ(b.editor.mRooms[0].mEAXEnvironment, 0); // "cave" is no environment word
    // HANGAR is read as environment 10.
    EXPECT_EQ(b.editor.mRooms[2].mEAXEnvironment, 10);
    EXPECT_TRUE(b.editor.mRooms[2].mHasBackgroundColour);
    EXPECT_FLOAT_EQ(b.editor.mRooms[2].mBackgroundColour.r, 1.0f);
    // A background colour read as three bytes gets alpha 1, so 255 0 0 becomes r 1.0 and a 1.0.
    EXPECT_EQ(b.editor.mRooms[2].mBackgroundColour.a, 1.0f);
    // The only zone line names Attic, which is not on the map, so no room gets a zone.
    for (const MERoomData& room : b.editor.mRooms)
        EXPECT_EQ(room.mZoneName, "");
    // A door with state 0 is still read in, even though the writer leaves such doors out.
    ASSERT_EQ(b.editor.mDoorStates.size(), 1u);
    EXPECT_EQ(b.editor.mDoorStates[0].mName, "Gate");
    EXPECT_EQ(b.editor.mDoorStates[0].mState, 0);
}

// Section words must appear spelled exactly and in their place. A wrong one logs what was found
// and what was expected, then logs the file-level failure, and puts nothing in the editor UI.
TEST(MissionHeader, MisplacedSectionWordFailsTheReadWithBothLogLines) {
    qvtest::TempDir dir;
    HeaderFixture a;
    a.editor.LoadMap("sample.map", "sample");
    std::string text = HeaderOf(a.editor);
    text.replace(text.find("EAXRooms"), 8, "EAXRoom");
    qvtest::WriteFileBytes(dir / "m.mis", text);
    HeaderFixture b;
    qvtest::LogCapture log;
    const std::string path = (dir / "m.mis").string();
    EXPECT_FALSE(b.editor.LoadMission(path.c_str()));
    EXPECT_TRUE(HasLine(log.Lines(), "MISSION: Found string EAXRoom while looking for EAXRooms\n"));
    EXPECT_TRUE(HasLine(log.Lines(), "MISSION: Could not read file " + path + "\n"));
    EXPECT_EQ(b.ui.messages.size(), 0u);
}

// Loading a mission whose map is already loaded does not call the loader again. It still resets
// every room's settings and keeps the room names.
TEST(MissionHeader, SameMapIsNotLoadedAgainAndItsRoomsAreReset) {
    qvtest::TempDir dir;
    HeaderFixture f;
    f.editor.LoadMap("sample.map", "sample");
    f.editor.mMissionFile = (dir / "m.mis").string().c_str();
    ASSERT_TRUE(f.editor.SaveMission());
    // Room changes made after the save, which the reload must wipe out.
    f.editor.mRooms[1].mFlags = 3;
    f.editor.mRooms[1].mZoneName = "Z";
    ASSERT_TRUE(f.editor.LoadMission((dir / "m.mis").string().c_str()));
    EXPECT_EQ(f.loader.loads.size(), 1u);
    EXPECT_EQ(f.editor.mRooms[1].mFlags, 0u);
    EXPECT_EQ(f.editor.mRooms[1].mZoneName, "");
    EXPECT_EQ(f.editor.mRooms[1].mRoomName, "Cellar B");
}
