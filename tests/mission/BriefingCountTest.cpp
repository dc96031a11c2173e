// The number of briefs in a briefing file counts the mission orders and then the briefers; a
// count of one or less lists no briefer, however far below it lies.
#include "foundation/DataFile.h"
#include "foundation/PathTable.h"
#include "mission/MissionEditor.h"
#include "tests/mission/FakePlanMap.h"
#include "tests/mission/RecordingEditorUI.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(Briefing, BriefCountsFromTheMostNegativeUpListOnlyTheBriefersAfterTheOrders) {
    qvtest::TempDir dir;
    std::filesystem::create_directories(dir / "briefing");
    DataFile::IndexPaths index;
    index.installation = dir.Path().string().c_str();
    index.dataDirectory = "\\data";
    index.main = {(dir / "briefing").string().c_str()};
    missiontest::FakePlanMap planMap;
    missiontest::RecordingEditorUI ui;
    PathTable paths;
    paths[PathTable::BriefingTextPath] = (dir / "briefing").string().c_str();

    struct Case {
        const char* count;
        size_t briefers;
    };
    // -2147483648 checks that the most negative count still gives an empty list. The counts 2 and
    // 3 list one and two briefers.
    const Case cases[] = {{"-2147483648", 0}, {"-1", 0}, {"0", 0}, {"1", 0}, {"2", 1}, {"3", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The file is rewritten for each case with only the count changed. The last two lines are
        // the briefs that follow the orders, with Control first.
        qvtest::WriteFileBytes(dir / "briefing" / "m07.brf",
                               std::string("\"Name\" \"Place\" \"Date\" \"Time\" 0 \"m07.mis\" ") + c.count +
                                   " \"\" \"\" \"orders.txt\" \"\"\n"
                                   "\"Control\" \"c.bmp\" \"Go.\" \"c.wav\"\n"
                                   "\"Alpha\" \"a.bmp\" \"Move.\" \"a.wav\"\n");
        // The index is rebuilt after each rewrite, before a fresh editor reads the briefing.
        DataFile::BuildIndex(String(), index);
        MissionEditor editor(&ui, nullptr);
        editor.SetDataPaths(&paths, nullptr);
        editor.mMissionFile = "m07.mis";
        EXPECT_TRUE(editor.ReadBriefing());
        EXPECT_EQ(editor.mMissionOrders, "orders.txt");
        // ASSERT stops this case before mBriefers[0] is read when the size is wrong.
        ASSERT_EQ(editor.mBriefers.size(), c.briefers);
        if (c.briefers > 0) {
            EXPECT_EQ(editor.mBriefers[0].mName, "Control");
        }
    }
    // Clears the static index so later tests do not find this temporary directory.
    DataFile::ClearIndex();
}
