#include "foundation/PathTable.h"
#include "mission/MissionEditor.h"
#include "tests/mission/FakePlanMap.h"
#include "tests/mission/FakeScene.h"
#include "tests/mission/RecordingEditorUI.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* const kFiles[] = {"sample_mission.mis", "sample_missionEasy.mdf", "sample_missionMed.mdf",
                              "sample_missionHard.mdf"};

struct World {
    World() {
        scene.AddLevel(0.0f, 0.0f, 1200.0f, 400.0f, 0.0f);
        loader.rooms = {"1", "2", "4", "3"};
    }
    missiontest::FakeScene scene;
    missiontest::FakePlanMap planMap;
    missiontest::RecordingEditorUI ui;
    missiontest::FakeMapLoader loader;
    MissionEditor editor{&ui, &loader};
};

// Opens the mission; what opens must save, and what was saved must open again.
void OpenSaveReopen(const fs::path& mission, const fs::path& saved, int& opened) {
    World world;
    if (!world.editor.LoadMission(mission.string().c_str()))
        return;
    ++opened;
    ASSERT_TRUE(world.editor.SaveMissionAs(saved.string().c_str()));
    World again;
    EXPECT_TRUE(again.editor.LoadMission(saved.string().c_str()));
}

} // namespace

// Every file of the sample mission cut short at many places and with bytes overwritten: the
// open fails cleanly or gives a mission that saves and opens again; the sanitizers and the
// allocation ceiling catch the rest.
TEST(MissionCorruption, DamagedSampleMissionNeverCrashes) {
    const fs::path source = qvtest::SampleDataDir() / "data" / "mission";
    qvtest::TempDir dir;
    fs::create_directories(dir / "saved");
    qvtest::LogCapture log;
    int loads = 0;
    int opened = 0;
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const std::string original = qvtest::ReadFileBytes(source / name);
        ASSERT_FALSE(original.empty());
        std::vector<std::string> damaged;
        for (std::size_t cut = 0; cut < original.size(); cut += 523)
            damaged.push_back(original.substr(0, cut));
        const char replacements[] = {'\0', '"', '9', '-', ' ', '\n', 'Z', '\xff'};
        for (std::size_t at = 5, k = 0; at < original.size(); at += 367, ++k) {
            std::string bytes = original;
            bytes[at] = replacements[k % sizeof replacements];
            damaged.push_back(bytes);
        }
        // A count made enormous.
        std::string huge = original;
        const std::size_t count = huge.find("\t// Number of");
        if (count != std::string::npos)
            huge.insert(count, "99999999");
        damaged.push_back(huge);
        for (const std::string& bytes : damaged) {
            // Written rather than copied: a copy would keep a read-only tree's permissions.
            for (const char* other : kFiles)
                qvtest::WriteFileBytes(dir / other, qvtest::ReadFileBytes(source / other));
            qvtest::WriteFileBytes(dir / name, bytes);
            ++loads;
            OpenSaveReopen(dir / "sample_mission.mis", dir / "saved" / "m.mis", opened);
        }
    }
    // The sweep reached both outcomes.
    EXPECT_GT(opened, 0);
    EXPECT_LT(opened, loads);
}
