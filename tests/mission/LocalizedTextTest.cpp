/*
 * Tests the mission's localized-text and briefing files from both ends. MissionDetails writes
 * landmarks, teams and vehicles to a stream and reads icon descriptions back from one.
 * MissionEditor saves a mission whose text file cannot be created, and it writes a briefing and
 * reads it back through the data-file index. Fill gives each text test the same starting set,
 * including duplicate identifiers, and LogCapture collects the log lines of a read so that their
 * absence or exact text can be checked. The briefing test builds the static data-file index before
 * ReadBriefing and calls ClearIndex at its end.
 */
#include "foundation/DataFile.h"
#include "foundation/PathTable.h"
#include "mission/MELandmarkData.h"
#include "mission/METeamMissionData.h"
#include "mission/MEVehicleData.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"
#include "tests/mission/FakePlanMap.h"
#include "tests/mission/RecordingEditorUI.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using missiontest::FakeMapLoader;
using missiontest::RecordingEditorUI;

namespace {

// Two landmarks of one identifier, two teams of one name and a vehicle whose name has a blank.
void Fill(MissionDetails& m) {
    MELandmarkData* a = m.AddLandmark();
    a->mName = "lm";
    MELandmarkData* b = m.AddLandmark();
    b->mName = "lm";
    // Only the second landmark gets a localized name. The expected text lists this named landmark
    // (Gate) before the unnamed one (None), so the written order is not the order of the
    // AddLandmark calls.
    b->mLocalizedName = "Gate";
    m.AddTeam("Terrorist", "Alpha");
    m.AddTeam("Hostage", "Bravo")->mLocalizedName = "Les otages";
    // A second team named Alpha: writing keeps both teams, but the read test shows that only the
    // first team of a name takes the texts read for it.
    m.AddTeam("Terrorist", "Alpha");
    MEVehicleData* v = m.AddVehicle("Big Truck");
    v->mLocalizedName = "Camion";
}

// Written line by line from the format: two more hyphens in the rule than the mission file's,
// a blank before the tab in the format comments, and the vehicle count with its comment marker.
const char* const kExpected = "//-----------------------------------------------------------\n"
                              "//-- Landmarks ----------------------------------------------\n"
                              "//-----------------------------------------------------------\n"
                              "// Format: <String> Id\t<String> name <String>\tDescription\n"
                              "\n"
                              "2\t// Number of landmarks\n"
                              "\"lm\"\t\"Gate\"\t\"No Description\"\n"
                              "\"lm\"\t\"None\"\t\"No Description\"\n"
                              "\n\n\n\n"
                              "//-----------------------------------------------------------\n"
                              "//-- Character Teams ----------------------------------------\n"
                              "//-----------------------------------------------------------\n"
                              "// Format: <token> \t<Localized name>\t<description> \n"
                              "\n"
                              "3\t// Number of teams\n"
                              "\"Alpha\"\t\"No name\"\t\"No Description.\"\n"
                              "\"Bravo\"\t\"Les otages\"\t\"No Description.\"\n"
                              "\"Alpha\"\t\"No name\"\t\"No Description.\"\n"
                              "\n\n\n\n"
                              "//-----------------------------------------------------------\n"
                              "//-- Vehicles -----------------------------------------------\n"
                              "//-----------------------------------------------------------\n"
                              "// Format: <token> \t<Localized name>\t<description> \n"
                              "\n"
                              "1\t// Number of vehicles\n"
                              "\"Big Truck\"\t\"Camion\"\t\"NONE\"\n";

} // namespace

TEST(LocalizedText, WritesLandmarksTeamsAndVehiclesLineByLine) {
    MissionDetails m;
    Fill(m);
    std::ostringstream out;
    // The whole output is compared as one string, so any change in spacing, rule length or count
    // comments in the writer fails here.
    m.WriteLocalizedTextTo(out);
    EXPECT_EQ(out.str(), kExpected);
}

TEST(LocalizedText, ReadAssignsEveryLandmarkButOnlyTheFirstTeamOfAName) {
    MissionDetails m;
    Fill(m);
    // The landmark block holds one line for lm and one for an identifier no landmark has. The
    // unknown one is skipped without a log line, and the single lm line reaches both landmarks of
    // that identifier. Values may be split by blanks or by newlines, as the one-line team block
    // shows.
    std::istringstream in("2\n\"lm\" \"Door\" \"The door.\"\n\"nobody\" \"X\" \"Y\"\n"
                          "2 \"Alpha\" \"Alfa\" \"First.\" \"Bravo\" \"B\" \"Second.\"\n"
                          "1 \"Big Truck\" \"Lorry\" \"Slow.\"\n");
    qvtest::LogCapture log;
    m.ReadIconDescriptionsFrom(in, "m.mtd");
    EXPECT_TRUE(log.Lines().empty());
    for (const auto& landmark : m.mLandmarks) {
        EXPECT_EQ(landmark->mLocalizedName, "Door");
        EXPECT_EQ(landmark->mDescription, "The door.");
    }
    // Team 0 is the first Alpha and takes Alfa. Team 2, the second Alpha, keeps its default No
    // name, and team 1 (Bravo) takes the second record's description.
    EXPECT_EQ(m.GetTeam(0)->mLocalizedName, "Alfa");
    EXPECT_EQ(m.GetTeam(2)->mLocalizedName, "No name");
    EXPECT_EQ(m.GetTeam(1)->mDescription, "Second.");
    EXPECT_EQ(m.mVehicles[0]->mLocalizedName, "Lorry");
}

TEST(LocalizedText, TruncatedTextKeepsWhatCameBeforeTheEnd) {
    struct Case {
        const char* text;
        const char* team;
        bool logged;
    };
    // The counts are read in the order landmarks, teams, vehicles. 0 0 0 reads nothing and logs
    // nothing. A full team record followed by a vehicle count of 0 is complete. The same record
    // without the vehicle count logs once but keeps Alfa. A team count of 2 with only two texts of
    // the first record logs and leaves No name, so a team record is applied only once all three of
    // its texts are read.
    const Case cases[] = {
        {"0 0 0", "No name", false},
        {"0 1 \"Alpha\" \"Alfa\" \"First.\" 0", "Alfa", false},
        {"0 1 \"Alpha\" \"Alfa\" \"First.\"", "Alfa", true},
        {"0 2 \"Alpha\" \"Alfa\"", "No name", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MissionDetails m;
        Fill(m);
        std::istringstream in(c.text);
        qvtest::LogCapture log;
        m.ReadIconDescriptionsFrom(in, "x.mtd");
        EXPECT_EQ(m.GetTeam(0)->mLocalizedName, c.team);
        // The log must be exactly that one line when logged is true and must differ from it
        // otherwise. The file name given to the read appears at the end of the line.
        EXPECT_EQ(
            log.Lines() ==
                std::vector<std::string>{"MISSION: Error reading localized icon decriptions file x.mtd\n"},
            c.logged);
    }
}

TEST(LocalizedText, WrittenTextReadsBack) {
    MissionDetails m;
    Fill(m);
    // The quotes inside this description test what the writer does with a character that the
    // quoted format cannot hold.
    m.mVehicles[0]->mDescription = "Six wheels, \"armoured\"";
    std::ostringstream out;
    m.WriteLocalizedTextTo(out);
    MissionDetails back;
    Fill(back);
    // Clearing the landmark names in the reader shows that the values checked below come from the
    // read and not from Fill.
    for (const auto& l : back.mLandmarks)
        l->mLocalizedName = "";
    std::istringstream in(out.str());
    qvtest::LogCapture log;
    back.ReadIconDescriptionsFrom(in, "m.mtd");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(back.GetTeam(1)->mLocalizedName, "Les otages");
    EXPECT_EQ(back.mVehicles[0]->mLocalizedName, "Camion");
    // A double quote cannot stand in a quoted text; it is left out.
    EXPECT_EQ(back.mVehicles[0]->mDescription, "Six wheels, armoured");
    // Both landmarks take the texts of the last line of their identifier.
    EXPECT_EQ(back.mLandmarks[0]->mLocalizedName, "None");
}

TEST(LocalizedText, UnwritableTextShowsItsBoxAndTheSaveGoesOn) {
    qvtest::TempDir dir;
    missiontest::FakePlanMap planMap;
    RecordingEditorUI ui;
    FakeMapLoader loader;
    MissionEditor editor(&ui, &loader);
    PathTable paths;
    // No language folder under the text path: the text cannot be created.
    paths[PathTable::MissionTextPath] = (dir / "missing").string().c_str();
    editor.SetDataPaths(&paths, nullptr);
    editor.mMissionFile = (dir / "m.mis").string().c_str();
    // SaveMission still returns true and still writes m.mis; the failed text file only adds a
    // save-error message before the save report.
    EXPECT_TRUE(editor.SaveMission());
    // The expected path joins the text folder and m.mtd with a backslash, not with the platform's
    // separator.
    const std::string textPath = (dir / "missing").string() + "\\m.mtd";
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"Save Error: Couldn't save localized mission text file " + textPath,
                                        "Report: Mission Saved"}));
    EXPECT_TRUE(std::filesystem::exists(dir / "m.mis"));
}

TEST(Briefing, WrittenBriefingReadsBackAndNoBriefersIsCountedAsOne) {
    qvtest::TempDir dir;
    std::filesystem::create_directories(dir / "briefing");
    missiontest::FakePlanMap planMap;
    RecordingEditorUI ui;
    MissionEditor editor(&ui, nullptr);
    PathTable paths;
    paths[PathTable::BriefingTextPath] = (dir / "briefing").string().c_str();
    editor.SetDataPaths(&paths, nullptr);
    // Only the file name m07.mis of this full path is written into the briefing, as the expected
    // bytes show.
    editor.mMissionFile = "C:\\missions\\m07.mis";
    editor.mMissionInfo = {"Name", "Place", "Date", "Time"};
    editor.mBitmaps = {"a.bmp"};
    editor.mMissionOrders = "orders.txt";
    const FileName file((dir / "briefing" / "m07.brf").string().c_str());
    ASSERT_TRUE(editor.WriteBriefing(file));
    // With no briefers the brief count is still written as 1, and the orders file stands among
    // empty quoted fields in the orders block.
    EXPECT_EQ(
        qvtest::ReadFileBytes(dir / "briefing" / "m07.brf"),
        "\"Name\"\n\"Place\"\n\"Date\"\n\"Time\"\n\n1\t\t// number of mission-specific bitmaps\n\"a.bmp\"\n"
        "\"m07.mis\"\n1\t// number of briefs\n// mission orders\n\"\"\n\"\"\n\"orders.txt\"\n\"\"\n");
    editor.mBriefers.push_back(BriefEntry{"Control", "c.bmp", "Go.", "c.wav"});
    ASSERT_TRUE(editor.WriteBriefing(file));

    // ReadBriefing finds its file through the data-file index, so the index is built over the
    // briefing folder before any read.
    DataFile::IndexPaths index;
    index.installation = dir.Path().string().c_str();
    index.dataDirectory = "\\data";
    index.main = {(dir / "briefing").string().c_str()};
    DataFile::BuildIndex(String(), index);
    MissionEditor reader(&ui, nullptr);
    reader.SetDataPaths(&paths, nullptr);
    // This mission path differs from the writer's in folder and in letter case (M07), yet the read
    // finds m07.brf.
    reader.mMissionFile = "D:\\other\\M07.mis";
    EXPECT_TRUE(reader.ReadBriefing());
    EXPECT_EQ(reader.mMissionInfo[3], "Time");
    ASSERT_EQ(reader.mBitmaps.size(), 1u);
    EXPECT_EQ(reader.mMissionOrders, "orders.txt");
    ASSERT_EQ(reader.mBriefers.size(), 1u);
    EXPECT_EQ(reader.mBriefers[0].mAudio, "c.wav");

    // Truncated: the log line and false; a mission without a briefing: true and nothing read.
    qvtest::WriteFileBytes(dir / "briefing" / "m07.brf", "\"Name\" \"Place\"");
    MissionEditor truncated(&ui, nullptr);
    truncated.SetDataPaths(&paths, nullptr);
    truncated.mMissionFile = "m07.mis";
    qvtest::LogCapture log;
    EXPECT_FALSE(truncated.ReadBriefing());
    ASSERT_EQ(log.Lines().size(), 1u);
    // rfind from position 0 is a starts-with test on the single log line.
    EXPECT_EQ(log.Lines()[0].rfind("MISSION: Could not read file ", 0), 0u);
    // No m08.brf exists, and ReadBriefing counts that as success without reading anything.
    truncated.mMissionFile = "m08.mis";
    EXPECT_TRUE(truncated.ReadBriefing());
    DataFile::ClearIndex();
}
