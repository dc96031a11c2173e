/*
 * Round-trip tests that build landmarks, room settings and vehicles through the real editor pages
 * on the sample level, save the mission, and load the file into a fresh SampleLevel.
 * LandmarkLines, RoomLines and VehicleLines flatten what the file keeps into text lines, so both
 * editors compare as string vectors. SelectRooms and Choose drive list and combo controls the way
 * a user would. AnswerNext schedules a callback that fills and accepts the next modal dialog, so
 * the click that opens it can return. Landmark and vehicle lines are sorted before comparing,
 * which makes the check ignore list order.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "editor/DialogUtilities.h"
#include "editor/LandmarkPage.h"
#include "editor/RoomPage.h"
#include "editor/VehicleDialogs.h"
#include "editor/VehiclePage.h"
#include "mission/MEPlanSteps.h"
#include "tests/editor/PageFixture.h"
#include "tests/editor/support/DialogWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// What the mission file keeps of a landmark and of a room record, for comparing two editors.
std::vector<std::string> LandmarkLines(const MissionDetails& details) {
    std::vector<std::string> lines;
    for (const auto& landmark : details.mLandmarks) {
        char line[160];
        // A landmark with points is placed by its first point; one without points is placed by
        // mPosition.
        const Vector3& p = landmark->mPoints.empty() ? landmark->mPosition : landmark->mPoints[0]->mPosition;
        // snprintf truncates anything beyond the 160-byte buffer rather than overrunning it.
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
        // Colour channels are scaled to 0..255 and rounded, so an answer of {10, 200, 30} compares
        // as "10 200 30" despite float storage.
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
    // Clearing first makes the selection exactly the named rooms; every exact match of each name
    // is selected, so later control changes apply to all of them at once.
    list->clearSelection();
    for (const char* name : names)
        for (QListWidgetItem* item : list->findItems(QString::fromLatin1(name), Qt::MatchExactly))
            item->setSelected(true);
}

void Choose(QWidget* page, int32_t id, int index) {
    auto* combo = FindControl<QComboBox>(page, id);
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt raises only for user choices, so it
    // is emitted by hand to reach the page's handler.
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
            // Each New makes a landmark the current path, and the click places its single point; a
            // null result means the plan map took no point.
            ASSERT_NE(level.Click(x, z), nullptr);
        }
        // The id and the primary flag go to the current landmark, the second one made.
        FindControl<QLineEdit>(&landmarkPage, LandmarkPage::kUniqueId)->setText("gate");
        FindControl<QCheckBox>(&landmarkPage, LandmarkPage::kPrimaryObjective)->click();
        // A landmark without an icon is not written.
        FindControl<QPushButton>(&landmarkPage, LandmarkPage::kNew)->click();

        RoomPage roomPage;
        roomPage.SetMissionEditor(&level.editor);
        roomPage.OnPageInitialise();
        roomPage.FillPage(level.Details());
        // Rooms 1 and 4 are selected together, so fog, biohazard, weather index 5 and EAX entry 21
        // land on both, as their identical expected lines show.
        SelectRooms(roomPage, {"1", "4"});
        FindControl<QCheckBox>(&roomPage, RoomPage::kFogOn)->click();
        FindControl<QCheckBox>(&roomPage, RoomPage::kBiohazard)->click();
        Choose(&roomPage, RoomPage::kWeather, 5);
        FindControl<QCheckBox>(&roomPage, RoomPage::kEaxOn)->click();
        Choose(&roomPage, RoomPage::kEaxList, 21);
        SelectRooms(roomPage, {"2"});
        FindControl<QCheckBox>(&roomPage, RoomPage::kZone)->click();
        FindControl<QLineEdit>(&roomPage, RoomPage::kZoneName)->setText("Kitchen Zone");
        // The colour answer is queued before the swatch click so the recording chooser returns it.
        level.services.colours.answers.push_back(RgbColour{10, 200, 30});
        FindControl<QPushButton>(&roomPage, RoomPage::kSwatch)->click();
        SelectRooms(roomPage, {"3"});
        FindControl<QCheckBox>(&roomPage, RoomPage::kOutdoor)->click();
        FindControl<QCheckBox>(&roomPage, RoomPage::kNoHeartbeat)->click();
        FindControl<QCheckBox>(&roomPage, RoomPage::kCold)->click();
        Choose(&roomPage, RoomPage::kWeather, 1);

        qvtest::LogCapture quiet;
        ASSERT_TRUE(level.editor.SaveMissionAs(file.c_str()));
        // Only landmarks with one point are kept; this drops the landmark made last, which has no
        // point and is not written to the file.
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

    // A fresh level, so everything compared below comes from the saved file.
    pagetest::SampleLevel again;
    qvtest::LogCapture quiet;
    ASSERT_TRUE(again.editor.LoadMission(file.c_str()));
    EXPECT_EQ(RoomLines(again.editor), expectedRooms);
    std::vector<std::string> read = LandmarkLines(again.Details());
    std::sort(read.begin(), read.end());
    std::sort(landmarks.begin(), landmarks.end());
    EXPECT_EQ(read, landmarks);
}

namespace {

// What the mission file keeps of a vehicle: its fields, passengers and steps with their points.
std::vector<std::string> VehicleLines(const MissionDetails& details) {
    std::vector<std::string> lines;
    for (const auto& vehicle : details.mVehicles) {
        std::string line = std::string(vehicle->mName.Text()) + " file " + vehicle->mVehicleFile.Text() +
                           " type " + std::to_string(vehicle->mType) + " flags " +
                           std::to_string(vehicle->mIsIconShown) +
                           std::to_string(vehicle->mIsPrimaryObjective) +
                           std::to_string(vehicle->mAvoidsHumans) + " passengers";
        for (int32_t i = 0; i < vehicle->mPassengers.Count(); ++i)
            line += std::string(" ") + vehicle->mPassengers[i].Text();
        for (const auto& step : vehicle->mPlan) {
            char text[96];
            // A ChangeSpeed step prints its speed; every other step is read as a patrol path, the
            // only other kind this test adds.
            if (step->mType == MEPlanStepType::ChangeSpeed) {
                std::snprintf(text, sizeof text, " | speed %.4f",
                              static_cast<double>(static_cast<const MEChangeSpeedPlanStep&>(*step).mSpeed));
                line += text;
                continue;
            }
            auto& path = static_cast<MEVehiclePatrolPathPlanStep&>(*step);
            line += " | path " + std::to_string(path.mMode);
            // Path points form a linked list walked from FirstPathPoint through mNext.
            for (const MEPlanMapPoint* p = FirstPathPoint(path.mPoints); p != nullptr; p = p->mNext) {
                std::snprintf(text, sizeof text, " (%.1f %.1f %d)", static_cast<double>(p->mPosition.x),
                              static_cast<double>(p->mPosition.z), p->mKeepHidden ? 1 : 0);
                line += text;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

template <class Dialog>
void AnswerNext(std::function<void(Dialog&)> fill) {
    // A delay of 0 runs the callback once control reaches the event loop, which happens when the
    // click enters the modal dialog's own loop.
    AnswerDialogAfter(0, [fill] {
        // The active modal widget must be a dialog of the expected type; otherwise the test
        // records a failure and the callback returns without filling anything.
        auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no dialog of the kind is open";
            return;
        }
        fill(*dialog);
        // Accepting ends the modal loop, so the click that opened the dialog can return.
        dialog->accept();
    });
}

} // namespace

TEST(PageRoundTrip, VehiclesWithTheirPropertiesAndPlansReadBackAsTheyWereMade) {
    qvtest::TempDir dir;
    const std::string file = (dir.Path() / "vehicles.mis").string();
    std::vector<std::string> made;
    {
        pagetest::SampleLevel level;
        // A terrorist named "Ivan" gives the properties dialog's passenger list an item 0; the
        // second level adds it again so the passenger named in the file is there when the mission
        // loads.
        level.Details().AddTerrorist("Ivan", nullptr);
        VehiclePage page;
        page.OnPageInitialise();
        page.FillPage(level.Details());
        const auto click = [&page](int32_t id) { FindControl<QPushButton>(&page, id)->click(); };
        // Each answer is queued before its click, because the click does not return until its
        // dialog closes.
        const auto step = [&](int type) {
            AnswerNext<NewVehiclePlanStepDialog>([type](NewVehiclePlanStepDialog& d) {
                FindControl<QComboBox>(&d, NewVehiclePlanStepDialog::kType)->setCurrentIndex(type);
            });
            click(VehiclePage::kAddStep);
        };
        for (const char* name : {"Truck", "Plane"}) {
            AnswerNext<NewVehicleDialog>([name](NewVehicleDialog& d) {
                FindControl<QLineEdit>(&d, NewVehicleDialog::kName)->setText(name);
            });
            click(VehiclePage::kNew);
            step(0);
            // After step 0 makes a path step current, two clicks give it two points.
            level.Click(100.0f, 100.0f);
            level.Click(600.0f, 100.0f);
            Choose(&page, 1095, 2);
            step(1);
            FindControl<QLineEdit>(&page, 1096)->setText(name[0] == 'T' ? "35.5" : "140");
        }
        // The properties dialog edits the current vehicle, the Plane made last.
        AnswerNext<VehiclePropertiesDialog>([](VehiclePropertiesDialog& d) {
            FindControl<QComboBox>(&d, VehiclePropertiesDialog::kType)->setCurrentIndex(1);
            FindControl<QCheckBox>(&d, VehiclePropertiesDialog::kPathVisible)->click();
            FindControl<QLineEdit>(&d, VehiclePropertiesDialog::kVehicleFile)->setText("hmv.vcl");
            FindControl<QListWidget>(&d, VehiclePropertiesDialog::kPassengers)->item(0)->setSelected(true);
        });
        click(VehiclePage::kProperties);
        qvtest::LogCapture quiet;
        ASSERT_TRUE(level.editor.SaveMissionAs(file.c_str()));
        made = VehicleLines(level.Details());
    }
    ASSERT_EQ(made.size(), 2u);
    // made[0] is the Plane, carrying the type, file, flags and passenger the properties dialog
    // set.
    EXPECT_NE(made[0].find("Plane file hmv.vcl type 1 flags 100 passengers Ivan | path 2"), std::string::npos)
        << made[0];
    // The Plane's speed field, "140", is read back as 140.0000.
    EXPECT_NE(made[0].find("| speed 140.0000"), std::string::npos) << made[0];

    pagetest::SampleLevel again;
    again.Details().AddTerrorist("Ivan", nullptr);
    qvtest::LogCapture quiet;
    ASSERT_TRUE(again.editor.LoadMission(file.c_str()));
    std::vector<std::string> read = VehicleLines(again.Details());
    std::sort(read.begin(), read.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(read, made);
}
