// The frame the four editors share, driven through the Kit and Armor editors.
#include "tests/tools/ToolEditorFixture.h"
#include "tools/ArmorEditor.h"
#include "tools/KitEditor.h"
#include "tools/files/ToolMessages.h"

#include <filesystem>

namespace {

using tooltest::Str;
using tooltest::ToolEditorTest;

class ToolEditorFrameTest : public ToolEditorTest {
protected:
    // Three kits: a.kit, B.kit and c.kit, all copies of one sample with their own names.
    void WriteKits() {
        // Each copy replaces the first "Pistol Kit", ten characters, with "Kit " and its file
        // name, so field 1301 names its file. The files are written as c, a, B, and the expected
        // list a, B, c shows a sort that ignores case.
        const std::string sample = qvtest::ReadFileBytes(tooltest::SampleKitDir() / "M1KST2_PST1.kit");
        for (const char* name : {"c.kit", "a.kit", "B.kit"}) {
            std::string text = sample;
            text.replace(text.find("Pistol Kit"), 10, std::string("Kit ") + name);
            folder.Write(name, text);
        }
    }
};

TEST_F(ToolEditorFrameTest, EmptyFolderReadsNothingAndNeverEnablesSave) {
    KitEditor kit(nullptr, Paths());
    EXPECT_TRUE(Entries(&kit).empty());
    EXPECT_EQ(Str(kit.CurrentFile()), "");
    // With no file, typing still marks a change, but save stays disabled and its click writes
    // nothing, not even a bare ".kit".
    Type(&kit, 1301, "typed");
    EXPECT_TRUE(kit.IsChanged());
    EXPECT_FALSE(SaveEnabled(&kit, 1299));
    Click(&kit, 1299);
    EXPECT_FALSE(folder.Has(".kit"));
    // Nothing to delete either.
    services.messages.answers.assign(2, MessageResult::Ok);
    Click(&kit, 1300);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Are you sure you want to delete that kit file?",
                                                 "You cannot delete that file."}));
}

// Opening reads and highlights the first entry. A save with the edit disables save again and
// writes the new name into a.kit.
TEST_F(ToolEditorFrameTest, OpeningShowsTheFirstEntryHighlightedAndUnchanged) {
    WriteKits();
    KitEditor kit(nullptr, Paths());
    EXPECT_EQ(Entries(&kit), (std::vector<std::string>{"a.kit", "B.kit", "c.kit"}));
    EXPECT_EQ(Highlighted(&kit), "a.kit");
    EXPECT_EQ(Text(&kit, 1301), "Kit a.kit");
    EXPECT_FALSE(kit.IsChanged());
    EXPECT_FALSE(SaveEnabled(&kit, 1299));
    Type(&kit, 1301, "Renamed");
    EXPECT_TRUE(SaveEnabled(&kit, 1299));
    Click(&kit, 1299);
    EXPECT_FALSE(SaveEnabled(&kit, 1299));
    EXPECT_NE(folder.Read("a.kit").find("\"Renamed\""), std::string::npos);
}

TEST_F(ToolEditorFrameTest, CancelledSwitchKeepsFieldsFileAndHighlight) {
    WriteKits();
    KitEditor kit(nullptr, Paths());
    Type(&kit, 1301, "Edited");
    // Cancel on the switch prompt keeps the typed field, the current file and the highlight on
    // a.kit.
    services.messages.answers.push_back(MessageResult::Cancel);
    Choose(&kit, "c.kit");
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"Are you sure you want to switch kits without saving your changes?"});
    EXPECT_EQ(Text(&kit, 1301), "Edited");
    EXPECT_EQ(Str(kit.CurrentFile()), "a.kit");
    EXPECT_EQ(Highlighted(&kit), "a.kit");
    EXPECT_TRUE(kit.IsChanged());

    // Delete now deletes the file shown, not the entry clicked last, and asks nothing more.
    services.messages.shown.clear();
    services.messages.answers.push_back(MessageResult::Ok);
    // The delete asks only its own confirmation, although edits are unsaved. It removes a.kit, the
    // file shown, and B.kit becomes current.
    Click(&kit, 1300);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Are you sure you want to delete that kit file?"});
    EXPECT_EQ(Str(kit.CurrentFile()), "B.kit");
    EXPECT_FALSE(folder.Has("a.kit"));
    EXPECT_TRUE(folder.Has("c.kit"));

    // A confirmed switch reads the other file.
    Choose(&kit, "c.kit");
    EXPECT_EQ(Text(&kit, 1301), "Kit c.kit");
    EXPECT_FALSE(kit.IsChanged());
}

TEST_F(ToolEditorFrameTest, DeletingTheFirstEntryReadsTheNewFirstEntry) {
    WriteKits();
    KitEditor kit(nullptr, Paths());
    services.messages.answers.push_back(MessageResult::Ok);
    // Deleting the first entry makes B.kit current and highlighted, and its fields are read.
    Click(&kit, 1300);
    EXPECT_EQ(Entries(&kit), (std::vector<std::string>{"B.kit", "c.kit"}));
    EXPECT_EQ(Str(kit.CurrentFile()), "B.kit");
    EXPECT_EQ(Highlighted(&kit), "B.kit");
    EXPECT_EQ(Text(&kit, 1301), "Kit B.kit");
    // Deleting the last of them leaves an empty list and empty fields.
    services.messages.answers.assign(2, MessageResult::Ok);
    Click(&kit, 1300);
    Click(&kit, 1300);
    EXPECT_TRUE(Entries(&kit).empty());
    EXPECT_EQ(Str(kit.CurrentFile()), "");
    EXPECT_EQ(Text(&kit, 1301), "");
    // A cancelled delete confirmation deletes nothing.
    folder.Write("d.kit", qvtest::ReadFileBytes(tooltest::SampleKitDir() / "M1KST2_PST1.kit"));
    // A second editor over d.kit alone shows that Cancel on the confirmation keeps the file.
    KitEditor again(nullptr, Paths());
    services.messages.answers.push_back(MessageResult::Cancel);
    Click(&again, 1300);
    EXPECT_TRUE(folder.Has("d.kit"));
}

TEST_F(ToolEditorFrameTest, NewWithAnExistingNameInAnotherCaseReadsThatFile) {
    WriteKits();
    KitEditor kit(nullptr, Paths());
    services.messages.answers.push_back(MessageResult::Ok);
    // "C" names c.kit with the case ignored. After the refusal, the editor reads and highlights
    // that existing file instead of adding an entry.
    NewFile(&kit, 1298, "C");
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"That kit file already exists.  Please choose another name."});
    EXPECT_EQ(Entries(&kit).size(), 3u);
    EXPECT_EQ(Str(kit.CurrentFile()), "c.kit");
    EXPECT_EQ(Highlighted(&kit), "c.kit");
    EXPECT_EQ(Text(&kit, 1301), "Kit c.kit");
    EXPECT_FALSE(kit.IsChanged());
}

TEST_F(ToolEditorFrameTest, NewNamesTakeTheExtensionOnceAndNoFolder) {
    KitEditor kit(nullptr, Paths());
    // ".KIT" counts as the extension whatever its case, so none is added. The new file is only
    // listed and marked changed until saved.
    NewFile(&kit, 1298, "heavy.KIT");
    EXPECT_EQ(Entries(&kit), std::vector<std::string>{"heavy.KIT"});
    EXPECT_TRUE(kit.IsChanged());
    EXPECT_TRUE(SaveEnabled(&kit, 1299));
    Click(&kit, 1299);
    EXPECT_TRUE(folder.Has("heavy.KIT"));
    EXPECT_FALSE(folder.Has("heavy.KIT.kit"));

    // A name with a parent step or either slash is refused with kBadFileNameText. Nothing is added
    // to the list, and nothing is written outside the folder.
    for (const char* bad : {"../escape", "sub/x", "a\\b"}) {
        services.messages.shown.clear();
        services.messages.answers.push_back(MessageResult::Ok);
        NewFile(&kit, 1298, bad);
        EXPECT_EQ(Shown(), std::vector<std::string>{kBadFileNameText}) << bad;
    }
    EXPECT_EQ(Entries(&kit), std::vector<std::string>{"heavy.KIT"});
    EXPECT_FALSE(std::filesystem::exists(folder.Path("").parent_path() / "escape.kit"));
}

TEST_F(ToolEditorFrameTest, FailedSaveKeepsTheChangesAndSaysSo) {
    WriteKits();
    auto paths = Paths();
    tooltest::ToolFolder gone;
    // The kits are copied into a second folder, which is removed after the editor has read a.kit
    // from it, so the save's write fails.
    std::filesystem::copy(folder.Path(""), gone.Path("kits"));
    paths.equipment = String(gone.Path("kits").c_str());
    KitEditor kit(nullptr, paths);
    Type(&kit, 1301, "Unsaved");
    std::filesystem::remove_all(gone.Path("kits"));
    services.messages.answers.push_back(MessageResult::Ok);
    Click(&kit, 1299);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Could not write a.kit."});
    EXPECT_TRUE(kit.IsChanged());
    EXPECT_TRUE(SaveEnabled(&kit, 1299));
}

TEST_F(ToolEditorFrameTest, FailedReadSaysSoAndKeepsThePreviousFile) {
    WriteKits();
    KitEditor kit(nullptr, Paths());
    // c.kit is rewritten after opening with a record cut short. Choosing it fails the read and
    // leaves a.kit shown, highlighted and unchanged.
    folder.Write("c.kit", "\"GUARD\" \"cut short\"\n");
    services.messages.answers.push_back(MessageResult::Ok);
    Choose(&kit, "c.kit");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Could not read c.kit."});
    EXPECT_EQ(Str(kit.CurrentFile()), "a.kit");
    EXPECT_EQ(Highlighted(&kit), "a.kit");
    EXPECT_EQ(Text(&kit, 1301), "Kit a.kit");
    EXPECT_FALSE(kit.IsChanged());
}

TEST_F(ToolEditorFrameTest, QuitWithChangesAsks) {
    WriteKits();
    KitEditor kit(nullptr, Paths());
    kit.show();
    // With nothing changed, quit 1332 hides the editor without asking.
    Click(&kit, 1332);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(kit.isVisible());

    kit.show();
    Type(&kit, 1301, "Edited");
    services.messages.answers.push_back(MessageResult::Cancel);
    // With edits, quit asks in a topmost box captioned "Kit", and Cancel keeps the window shown.
    Click(&kit, 1332);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Are you sure you want to quit without saving?"});
    EXPECT_EQ(Str(services.messages.shown[0].caption), "Kit");
    EXPECT_TRUE(services.messages.shown[0].topMost);
    EXPECT_TRUE(kit.isVisible());
    // The window's own close request asks the same.
    services.messages.answers.push_back(MessageResult::Ok);
    // The window's close returns true once the second prompt is answered Ok.
    EXPECT_TRUE(kit.close());
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_FALSE(kit.isVisible());
}

TEST_F(ToolEditorFrameTest, ArmourSwitchToAFileThatIsNoLongerArmourKeepsThePreviousFile) {
    folder.Copy(tooltest::SampleKitDir() / "tr_arm1.eq");
    folder.Copy(tooltest::SampleKitDir() / "TR_ARM2.EQ");
    ArmorEditor armor(nullptr, Paths());
    EXPECT_EQ(Entries(&armor), (std::vector<std::string>{"tr_arm1.eq", "TR_ARM2.EQ"}));
    folder.Copy(tooltest::SampleKitDir() / "smoke.eq");
    // After the list is read, TR_ARM2.EQ is replaced with the non-armor smoke.eq. Choosing it
    // fails the read, and tr_arm1.eq stays current.
    std::filesystem::rename(folder.Path("smoke.eq"), folder.Path("TR_ARM2.EQ"));
    services.messages.answers.push_back(MessageResult::Ok);
    Choose(&armor, "TR_ARM2.EQ");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Could not read TR_ARM2.EQ."});
    EXPECT_EQ(Str(armor.CurrentFile()), "tr_arm1.eq");
    EXPECT_EQ(Highlighted(&armor), "tr_arm1.eq");
    // Saving after motion index 3 writes only tr_arm1.eq, and TR_ARM2.EQ keeps smoke.eq's bytes.
    ChooseCombo(&armor, 1200, 3);
    Click(&armor, 1193);
    EXPECT_EQ(folder.Read("TR_ARM2.EQ"), qvtest::ReadFileBytes(tooltest::SampleKitDir() / "smoke.eq"));
    EXPECT_NE(folder.Read("tr_arm1.eq").find("\"TerroristMotionType\""), std::string::npos);
}

} // namespace
