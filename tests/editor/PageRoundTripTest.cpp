#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "editor/DialogUtilities.h"
#include "editor/LandmarkPage.h"
#include "editor/RoomPage.h"
#include "tests/editor/PageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What the mission file keeps of a landmark and of a room record, for comparing two editors.
std::vector<std::string> LandmarkLines(const MissionDetails& details) {
    std::vector<std::string> lines;
    for (const auto& landmark : details.mLandmarks) {
        char line[160];
        const Vector3& p = landmark->mPoints.empty() ? landmark->mPosition : landmark->mPoints[0]->mPosition;
        std::snprintf(line, sizeof line, "%s at %.2f %.2f %.2f primary %d points %zu", landmark->mName.Text(),
                      static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
                      landmark->mIsPrimaryObjective ? 1 : 0, landmark->mPoints.size());
        lines.emplace_back(line);
    }
    return lines;
}

std::vector<std::string> RoomLines(const MissionEditor& editor) {
    std::vector<std::string> lines;
    for (const MERoomData& room : editor.mRooms) {
        char line[200];
        std::snprintf(line, sizeof line, "%s flags %u eax %d colour %d %d %d %d zone '%s'",
                      room.mRoomName.Text(), room.mFlags, room.mEAXEnvironment,
                      room.mHasBackgroundColour ? 1 : 0, RoundToInt(room.mBackgroundColour.r * 255.0f),
                      RoundToInt(room.mBackgroundColour.g * 255.0f),
                      RoundToInt(room.mBackgroundColour.b * 255.0f),
                      room.mZoneName.Text() ? room.mZoneName.Text() : "");
        lines.emplace_back(line);
    }
    return lines;
}

void SelectRooms(RoomPage& page, std::initializer_list<const char*> names) {
    auto* list = FindControl<QListWidget>(&page, RoomPage::kRoomList);
    list->clearSelection();
    for (const char* name : names)
        for (QListWidgetItem* item : list->findItems(QString::fromLatin1(name), Qt::MatchExactly))
            item->setSelected(true);
}

void Choose(QWidget* page, int32_t id, int index) {
    auto* combo = FindControl<QComboBox>(page, id);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace

TEST(PageRoundTrip, LandmarksAndEveryRoomHeaderBlockReadBackAsTheyWereMade) {
    qvtest::TempDir dir;
    const std::string file = (dir.Path() / "pages.mis").string();
    std::vector<std::string> landmarks, rooms;
    {
        pagetest::SampleLevel level;
        LandmarkPage landmarkPage;
        landmarkPage.OnPageInitialise();
        landmarkPage.FillPage(level.Details());
        for (const auto& [x, z] : {std::pair{300.0f, 200.0f}, std::pair{900.0f, 100.0f}}) {
            FindControl<QPushButton>(&landmarkPage, LandmarkPage::kNew)->click();
            ASSERT_NE(level.Click(x, z), nullptr);
        }
        FindControl<QLineEdit>(&landmarkPage, LandmarkPage::kUniqueId)->setText("gate");
        FindControl<QCheckBox>(&landmarkPage, LandmarkPage::kPrimaryObjective)->click();
        // A landmark without an icon is not written.
        FindControl<QPushButton>(&landmarkPage, LandmarkPage::kNew)->click();

        RoomPage roomPage;
        roomPage.SetMissionEditor(&level.editor);
        roomPage.OnPageInitialise();
        roomPage.FillPage(level.Details());
        SelectRooms(roomPage, {"1", "4"});
        FindControl<QCheckBox>(&roomPage, RoomPage::kFogOn)->click();
        FindControl<QCheckBox>(&roomPage, RoomPage::kBiohazard)->click();
        Choose(&roomPage, RoomPage::kWeather, 5);
        FindControl<QCheckBox>(&roomPage, RoomPage::kEaxOn)->click();
        Choose(&roomPage, RoomPage::kEaxList, 21);
        SelectRooms(roomPage, {"2"});
        FindControl<QCheckBox>(&roomPage, RoomPage::kZone)->click();
        FindControl<QLineEdit>(&roomPage, RoomPage::kZoneName)->setText("Kitchen Zone");
        level.services.colours.answers.push_back(RgbColour{10, 200, 30});
        FindControl<QPushButton>(&roomPage, RoomPage::kSwatch)->click();
        SelectRooms(roomPage, {"3"});
        FindControl<QCheckBox>(&roomPage, RoomPage::kOutdoor)->click();
        FindControl<QCheckBox>(&roomPage, RoomPage::kNoHeartbeat)->click();
        FindControl<QCheckBox>(&roomPage, RoomPage::kCold)->click();
        Choose(&roomPage, RoomPage::kWeather, 1);

        qvtest::LogCapture quiet;
        ASSERT_TRUE(level.editor.SaveMissionAs(file.c_str()));
        for (const std::string& line : LandmarkLines(level.Details()))
            if (line.find("points 1") != std::string::npos)
                landmarks.push_back(line);
        rooms = RoomLines(level.editor);
    }
    // In the map's room order.
    const std::vector<std::string> expectedRooms = {
        "1 flags 529 eax 21 colour 0 0 0 0 zone ''",
        "2 flags 0 eax -1 colour 1 10 200 30 zone 'Kitchen Zone'",
        "4 flags 529 eax 21 colour 0 0 0 0 zone ''",
        "3 flags 46 eax -1 colour 0 0 0 0 zone ''",
    };
    // 529 = fog 0x1, biohazard 0x10, Medium Snow 0x200; 46 = outdoor, no heartbeat, cold, Light Rain.
    ASSERT_EQ(rooms, expectedRooms);
    ASSERT_EQ(landmarks.size(), 2u);

    pagetest::SampleLevel again;
    qvtest::LogCapture quiet;
    ASSERT_TRUE(again.editor.LoadMission(file.c_str()));
    EXPECT_EQ(RoomLines(again.editor), expectedRooms);
    std::vector<std::string> read = LandmarkLines(again.Details());
    std::sort(read.begin(), read.end());
    std::sort(landmarks.begin(), landmarks.end());
    EXPECT_EQ(read, landmarks);
}
