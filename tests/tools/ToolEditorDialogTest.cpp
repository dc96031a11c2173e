// Each editor's own controls, read from and written to the sample files.
#include "tests/support/LogCapture.h"
#include "tests/tools/ToolEditorFixture.h"
#include "tools/ArmorEditor.h"
#include "tools/KitEditor.h"
#include "tools/TerrHostageEditor.h"
#include "tools/WeaponEditor.h"

#include <QCheckBox>
#include <QRadioButton>

#include <algorithm>
#include <filesystem>

namespace {

using tooltest::Str;
using tooltest::ToolEditorTest;

// Reads the "saved" entry of the sample's expected values: the exact text a save of that sample
// must write. Tests compare whole files against it.
std::string Saved(const std::filesystem::path& sample) {
    return qvtest::ExpectedValues(sample)["saved"].Text();
}

// ---------------------------------------------------------------- Terrorist/Hostage

TEST_F(ToolEditorTest, TerroristReadsClampedSkillsAndSavesTheExpectedText) {
    // Both a terrorist and a hostage file are copied, so each of the two lists, 1206 and 1207,
    // holds exactly one entry.
    folder.Copy(tooltest::SampleActorDir() / "MTER_V3.ter");
    folder.Copy(tooltest::SampleActorDir() / "MHOST_1.hst");
    TerrHostageEditor editor(nullptr, Paths());
    EXPECT_EQ(Entries(&editor, 1206), std::vector<std::string>{"MTER_V3.ter"});
    EXPECT_EQ(Entries(&editor, 1207), std::vector<std::string>{"MHOST_1.hst"});
    EXPECT_EQ(Text(&editor, 1262), "Ivan Petrov");
    EXPECT_EQ(Text(&editor, 1272), "1");
    EXPECT_EQ(Text(&editor, 1292), "100");
    EXPECT_EQ(Text(&editor, 1294), "2000");
    EXPECT_EQ(Text(&editor, 1268), "0.75");
    // Saving needs a change; the spin of a skill is one.
    EXPECT_FALSE(SaveEnabled(&editor, 1257));
    // Stepping the spin 1273 moves the text of 1272 from "1" to "2", so the spin and the edit show
    // one value. That step is the change that enables save 1257, while the other save, 1260, stays
    // disabled.
    C<QSpinBox>(&editor, 1273)->stepUp();
    EXPECT_EQ(Text(&editor, 1272), "2");
    EXPECT_TRUE(SaveEnabled(&editor, 1257));
    EXPECT_FALSE(SaveEnabled(&editor, 1260));
    // Stepping back down restores the read value, so the click below must write exactly the
    // expected saved text for this sample.
    C<QSpinBox>(&editor, 1273)->stepDown();
    Click(&editor, 1257);
    EXPECT_EQ(folder.Read("MTER_V3.ter"), Saved(tooltest::SampleActorDir() / "MTER_V3.ter"));
}

TEST_F(ToolEditorTest, ScaleOutOfRangeIsRefusedAndNothingWritten) {
    folder.Copy(tooltest::SampleActorDir() / "MTER_V3.ter");
    const std::string before = folder.Read("MTER_V3.ter");
    TerrHostageEditor editor(nullptr, Paths());
    // 0.70 is below the lower bound 0.75 named in the message, so the save is refused. One Ok
    // answer is queued for the one message box that refusal shows.
    Type(&editor, 1267, "0.70");
    services.messages.answers.push_back(MessageResult::Ok);
    Click(&editor, 1257);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Scale width of 0.70 is out of range (0.75, 1.25)\n"});
    EXPECT_EQ(Str(services.messages.shown[0].caption), "Terrorist/Hostage");
    // The refused save leaves the file byte for byte as it was and the editor still changed, so
    // the value can be corrected and saved again.
    EXPECT_EQ(folder.Read("MTER_V3.ter"), before);
    EXPECT_TRUE(editor.IsChanged());
    // A name cannot take a double quote.
    Type(&editor, 1262, "Say \"Hi\"");
    EXPECT_EQ(Text(&editor, 1262), "Say Hi");
}

TEST_F(ToolEditorTest, PresetSetsItsColumnsAndNewHostageIsAThreat) {
    folder.Copy(tooltest::SampleActorDir() / "MTER_V3.ter");
    TerrHostageEditor editor(nullptr, Paths());
    // The preset sets 1274, 1276 and 1278 to 20, 20 and 30, and marks the editor changed.
    Click(&editor, 1427); // Nervous
    EXPECT_EQ(Text(&editor, 1274), "20");
    EXPECT_EQ(Text(&editor, 1276), "20");
    EXPECT_EQ(Text(&editor, 1278), "30");
    EXPECT_EQ(Text(&editor, 1280), "70"); // Stamina left alone
    EXPECT_TRUE(editor.IsChanged());
    // Saving first leaves no unsaved change, so the New click that follows has nothing pending to
    // ask about.
    Click(&editor, 1257);

    // The New button 1259 makes "gray" a .hst file. The new hostage starts with 1432 and 1265
    // checked and the name "John Doe".
    NewFile(&editor, 1259, "gray");
    EXPECT_EQ(Str(editor.CurrentFile()), "gray.hst");
    EXPECT_TRUE(C<QCheckBox>(&editor, 1432)->isChecked());
    EXPECT_TRUE(C<QRadioButton>(&editor, 1265)->isChecked());
    EXPECT_EQ(Text(&editor, 1262), "John Doe");
    // Only the hostage save 1260 is enabled for the new file; the terrorist save 1257 stays off.
    EXPECT_TRUE(SaveEnabled(&editor, 1260));
    EXPECT_FALSE(SaveEnabled(&editor, 1257));
    Click(&editor, 1260);
    // The written text is searched piece by piece rather than compared whole: the profile line,
    // the headshot line and the threat flag written as 1, each with its tab and trailing comment.
    const std::string text = folder.Read("gray.hst");
    EXPECT_NE(text.find("\"hostage.prf\"\t// Actor profile\n"), std::string::npos);
    EXPECT_NE(text.find("\"ivan_head.bmp\"\t// Headshot"), std::string::npos);
    EXPECT_NE(text.find("1\t// Is terrorist threat\n"), std::string::npos);
}

// An upper-case .TER file is still listed under 1206. Once saved, it keeps its own name and its
// terrorist profile and gains no .hst extension.
TEST_F(ToolEditorTest, TerroristWithCapitalExtensionStaysATerrorist) {
    folder.Copy(tooltest::SampleActorDir() / "BWEISS.TER");
    TerrHostageEditor editor(nullptr, Paths());
    EXPECT_EQ(Entries(&editor, 1206), std::vector<std::string>{"BWEISS.TER"});
    Type(&editor, 1262, "Bruno W");
    EXPECT_TRUE(SaveEnabled(&editor, 1257));
    Click(&editor, 1257);
    EXPECT_FALSE(folder.Has("BWEISS.TER.hst"));
    EXPECT_NE(folder.Read("BWEISS.TER").find("\"terrorist.prf\""), std::string::npos);
}

// ---------------------------------------------------------------- Kit

TEST_F(ToolEditorTest, KitReadsBothWeaponsAndSavesTheExpectedText) {
    folder.Copy(tooltest::SampleKitDir() / "M0KST1_SMG5.kit");
    KitEditor editor(nullptr, Paths());
    // The sample reads as type Terrorist, with 1314 checked, MP5SD.wpn and PISTOL1.wpn as the two
    // weapons, and 5 and 30 in 1333 and 1330.
    EXPECT_EQ(Text(&editor, 1302), "Terrorist");
    EXPECT_TRUE(C<QCheckBox>(&editor, 1314)->isChecked());
    EXPECT_EQ(Text(&editor, 1315), "MP5SD.wpn");
    EXPECT_EQ(Text(&editor, 1333), "5");
    EXPECT_EQ(Text(&editor, 1318), "PISTOL1.wpn");
    EXPECT_EQ(Text(&editor, 1330), "30");
    // The type list and the weapon and equipment boxes are edits like any other.
    for (int32_t box : {1314, 1317, 1322, 1327}) {
        SCOPED_TRACE(box);
        Click(&editor, box);
        EXPECT_TRUE(editor.IsChanged());
        Click(&editor, box);
        Click(&editor, 1299);
        EXPECT_FALSE(editor.IsChanged());
    }
    // Index 2 of the type list 1302 marks a change. Index 1 is chosen back before the final save,
    // whose text must equal the expected saved text, so index 1 is the type as read.
    ChooseCombo(&editor, 1302, 2);
    EXPECT_TRUE(editor.IsChanged());
    ChooseCombo(&editor, 1302, 1);
    Click(&editor, 1299);
    EXPECT_EQ(folder.Read("M0KST1_SMG5.kit"), Saved(tooltest::SampleKitDir() / "M0KST1_SMG5.kit"));
}

TEST_F(ToolEditorTest, KitArmourBrowseRefusesOtherEquipment) {
    folder.Copy(tooltest::SampleKitDir() / "M1KST2_PST1.kit");
    folder.Copy(tooltest::SampleKitDir() / "flashbang.eq");
    folder.Copy(tooltest::SampleKitDir() / "TR_ARM2.EQ");
    KitEditor editor(nullptr, Paths());
    // The recording file service hands back the queued path as the chooser's answer. flashbang.eq
    // is refused as not armor, so 1320 keeps tr_arm1.eq and nothing is changed.
    services.files.answers.push_back(String(folder.Path("flashbang.eq").c_str()));
    services.messages.answers.push_back(MessageResult::Ok);
    Click(&editor, 1321);
    EXPECT_EQ(Shown(), std::vector<std::string>{"That is not an armor file.  Please choose another one."});
    EXPECT_EQ(Text(&editor, 1320), "tr_arm1.eq");
    EXPECT_FALSE(editor.IsChanged());
    // The upper-case TR_ARM2.EQ is accepted and shown with the case it was chosen with, and that
    // choice counts as a change.
    services.files.answers.push_back(String(folder.Path("TR_ARM2.EQ").c_str()));
    Click(&editor, 1321);
    EXPECT_EQ(Text(&editor, 1320), "TR_ARM2.EQ");
    EXPECT_TRUE(editor.IsChanged());
    // Two chooser calls were made. The first one offered a filter described as "(.eq)".
    ASSERT_EQ(services.files.calls.size(), 2u);
    EXPECT_EQ(Str(services.files.calls[0].request.filters.at(0).description), "(.eq)");
    // A weapon chosen for the secondary slot checks it with three magazines.
    services.files.answers.push_back(String(folder.Path("SPAS12.wpn").c_str()));
    Click(&editor, 1319);
    // Browsing with 1319 both checks the slot's box 1317 and sets its count 1335.
    EXPECT_TRUE(C<QCheckBox>(&editor, 1317)->isChecked());
    EXPECT_EQ(Text(&editor, 1318), "SPAS12.wpn");
    EXPECT_EQ(Text(&editor, 1335), "3");
}

TEST_F(ToolEditorTest, KitListLogsAFileWhoseTypeCannotBeReadButNotAnUnknownType) {
    folder.Copy(tooltest::SampleKitDir() / "M0KST1_SMG5.kit");
    // The first kit's type "SOLDIER" is unknown but readable, so it is listed without a log line.
    // The empty and blank files are listed too, and each logs one line; the expected line joins
    // the message and the path with no space between them.
    folder.Write("x_soldier.kit", "\"SOLDIER\" \"Odd\" \"NONE\" \"NONE\" \"f\" 0 1 \"arm.eq\" 1\n");
    folder.Write("y_empty.kit", "");
    // Opens, unlike the empty file, but holds no keyword either.
    folder.Write("z_blank.kit", " \t\n\r\n  \t\n");
    qvtest::LogCapture log;
    KitEditor editor(nullptr, Paths());
    EXPECT_EQ(Entries(&editor),
              (std::vector<std::string>{"M0KST1_SMG5.kit", "x_soldier.kit", "y_empty.kit", "z_blank.kit"}));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "[KitEditor] bad kit type" + folder.Path("y_empty.kit").string() + "\n",
                               "[KitEditor] bad kit type" + folder.Path("z_blank.kit").string() + "\n"}));
}

// ---------------------------------------------------------------- Weapon

class WeaponEditorTest : public ToolEditorTest {
protected:
    // Copies the two text lists the weapon editor reads when it opens, three weapons and M203.wpn.
    // The next test shows M203.wpn left out of the list.
    void CopyWeapons() {
        for (const char* name :
             {"reticules.txt", "gfcm.txt", "SPAS12.wpn", "MP5SD.wpn", "ODDGUN.wpn", "M203.wpn"})
            folder.Copy(tooltest::SampleKitDir() / name);
    }
};

TEST_F(WeaponEditorTest, ListLeavesOutGrenadeLaunchersAndShotgunRoundTrips) {
    CopyWeapons();
    WeaponEditor editor(nullptr, Paths());
    // The list is sorted and has no M203.wpn. The first entry, MP5SD.wpn, is shown, with 1262
    // disabled until SPAS12.wpn is chosen and shows 8.00.
    EXPECT_EQ(Entries(&editor), (std::vector<std::string>{"MP5SD.wpn", "ODDGUN.wpn", "SPAS12.wpn"}));
    EXPECT_EQ(Text(&editor, 1236), "2000");
    EXPECT_EQ(Text(&editor, 1237), "9mm");
    EXPECT_EQ(C<QComboBox>(&editor, 1237)->currentIndex(), 0);
    EXPECT_FALSE(C<QLineEdit>(&editor, 1262)->isEnabled());
    Choose(&editor, "SPAS12.wpn");
    EXPECT_TRUE(C<QLineEdit>(&editor, 1262)->isEnabled());
    EXPECT_EQ(Text(&editor, 1262), "8.00");
    // An up and down step of 1201 returns to the read values. This save must reproduce the sample
    // file byte for byte, not only the expected saved text.
    C<QSpinBox>(&editor, 1201)->stepUp();
    C<QSpinBox>(&editor, 1201)->stepDown();
    Click(&editor, 1215);
    EXPECT_EQ(folder.Read("SPAS12.wpn"), qvtest::ReadFileBytes(tooltest::SampleKitDir() / "SPAS12.wpn"));
}

TEST_F(WeaponEditorTest, UnknownNamesAreShownAndWrittenBackAsRead) {
    CopyWeapons();
    qvtest::LogCapture log;
    WeaponEditor editor(nullptr, Paths());
    // ODDGUN.wpn holds names the editor does not know. They are shown in their combos as read, and
    // the fire motion read logs that it falls back to type 0.
    Choose(&editor, "ODDGUN.wpn");
    EXPECT_EQ(Text(&editor, 1253), "No Gun");
    EXPECT_EQ(Text(&editor, 1237), "Gel Rounds");
    EXPECT_EQ(Text(&editor, 1271), "Laser Dot");
    EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(),
                        "GetFireMotionType flamethrower is not valid...setting type to 0.\n"),
              log.Lines().end());
    // Choosing 1256 back to index 2 returns it to its read value, so the saved file must match the
    // expected text for ODDGUN.wpn.
    ChooseCombo(&editor, 1256, 1); // reload motion counts as an edit
    EXPECT_TRUE(editor.IsChanged());
    ChooseCombo(&editor, 1256, 2);
    Click(&editor, 1215);
    EXPECT_EQ(folder.Read("ODDGUN.wpn"), Saved(tooltest::SampleKitDir() / "ODDGUN.wpn"));
}

TEST_F(WeaponEditorTest, CheckShowsTheFirstBadFieldAndWritesNothing) {
    CopyWeapons();
    WeaponEditor editor(nullptr, Paths());
    const std::string before = folder.Read("MP5SD.wpn");
    // Two fields are out of range: 1251 at 300 and 1267 at 150. The first save reports only the
    // gun tip, the first bad field. Once 1251 holds 3, the second save reports the accuracy
    // multiplier. Neither save writes the file.
    Type(&editor, 1251, "300");
    Type(&editor, 1267, "150");
    services.messages.answers.push_back(MessageResult::Ok);
    Click(&editor, 1215);
    Type(&editor, 1251, "3");
    services.messages.answers.push_back(MessageResult::Ok);
    Click(&editor, 1215);
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Gun tip Z of 300.00 is out of range (-255.00, 255.00)\n",
                           "Accuracy run multiplier of 150.00 is out of range (0.00, 100.00)\n"}));
    EXPECT_EQ(Str(services.messages.shown[0].caption), "Weapon");
    EXPECT_EQ(folder.Read("MP5SD.wpn"), before);
}

TEST_F(WeaponEditorTest, FireMotionAndZoomBoxesEnableTheirEdits) {
    CopyWeapons();
    WeaponEditor editor(nullptr, Paths());
    auto* spread = C<QLineEdit>(&editor, 1262);
    // Fire motion index 5 enables the spread edit 1262, index 6 disables it again, and either
    // choice marks a change.
    ChooseCombo(&editor, 1253, 5); // Long Arm
    EXPECT_TRUE(spread->isEnabled());
    EXPECT_TRUE(editor.IsChanged());
    ChooseCombo(&editor, 1253, 6); // Sniper
    EXPECT_FALSE(spread->isEnabled());

    // MP5SD has zoom 1 only: check zoom 2, uncheck zoom 1, and one level is written.
    Click(&editor, 1342);
    EXPECT_TRUE(C<QLineEdit>(&editor, 1258)->isEnabled());
    Type(&editor, 1258, "5.5");
    // Unchecking zoom 1 disables its edit 1257, so only the level typed into 1258 is left to
    // write.
    Click(&editor, 1341);
    EXPECT_FALSE(C<QLineEdit>(&editor, 1257)->isEnabled());
    ChooseCombo(&editor, 1253, 3);
    Click(&editor, 1215);
    EXPECT_NE(folder.Read("MP5SD.wpn").find("\n1\n5.5\n1\n20\n"), std::string::npos);
}

TEST_F(WeaponEditorTest, PlayHandsTheSoundFileToThePreview) {
    CopyWeapons();
    WeaponEditor editor(nullptr, Paths());
    // Play 1403 hands the sound of the shown weapon, mp5_1.wav in the folder that Paths sets as
    // the sound path, to the preview with the kFileName flag.
    Click(&editor, 1403);
    ASSERT_EQ(services.sounds.calls.size(), 1u);
    EXPECT_EQ(Str(services.sounds.calls[0].fileName), Str(folder.Dir()) + "/mp5_1.wav");
    EXPECT_EQ(services.sounds.calls[0].flags, SoundPreview::kFileName);
}

TEST_F(WeaponEditorTest, MissingReticuleListOpensAnEmptyDialog) {
    // Only a weapon file is present and no reticules.txt. The editor logs the failed read, lists
    // nothing, leaves combo 1253 empty and disables 1214, while 1254 stays enabled.
    folder.Copy(tooltest::SampleKitDir() / "MP5SD.wpn");
    qvtest::LogCapture log;
    WeaponEditor editor(nullptr, Paths());
    EXPECT_TRUE(Entries(&editor).empty());
    EXPECT_EQ(C<QComboBox>(&editor, 1253)->count(), 0);
    EXPECT_FALSE(C<QPushButton>(&editor, 1214)->isEnabled());
    EXPECT_TRUE(C<QPushButton>(&editor, 1254)->isEnabled());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"[WeaponEditor] error reading file " + Str(folder.Dir()) +
                                                    "/reticules.txt\n"});
}

TEST_F(WeaponEditorTest, NewWeaponTakesTheLeadingValueOfTheWeaponReadLast) {
    CopyWeapons();
    WeaponEditor editor(nullptr, Paths());
    // The new "fresh" weapon starts from the fields shown before it: picture none.bmp, the fire
    // motion and the reload motion. Only the first thirteen bytes of its file are checked.
    NewFile(&editor, 1214, "fresh");
    EXPECT_EQ(Text(&editor, 1243), "none.bmp");
    EXPECT_EQ(Text(&editor, 1253), "Machine Pistol");
    EXPECT_EQ(Text(&editor, 1256), "Sub Machine Gun"); // the reload motion shown before
    Click(&editor, 1215);
    EXPECT_EQ(folder.Read("fresh.wpn").substr(0, 13), "7\n\"none.bmp\"\n");
}

// ---------------------------------------------------------------- Armor

TEST_F(ToolEditorTest, ArmourListLeavesOutOtherEquipmentAndClampsEncumbrance) {
    // flashbang.eq is not listed. tr_arm1.eq shows 255 in 1203 and Heavy in 1198.
    folder.Copy(tooltest::SampleKitDir() / "tr_arm1.eq");
    folder.Copy(tooltest::SampleKitDir() / "flashbang.eq");
    ArmorEditor editor(nullptr, Paths());
    EXPECT_EQ(Entries(&editor), std::vector<std::string>{"tr_arm1.eq"});
    EXPECT_EQ(Text(&editor, 1203), "255");
    EXPECT_EQ(Text(&editor, 1198), "Heavy");
    // Stepping down then up returns 1201 to its read value. The save is compared with the expected
    // saved text, not with the sample file.
    C<QSpinBox>(&editor, 1201)->stepDown();
    C<QSpinBox>(&editor, 1201)->stepUp();
    Click(&editor, 1193);
    EXPECT_EQ(folder.Read("tr_arm1.eq"), Saved(tooltest::SampleKitDir() / "tr_arm1.eq"));
}

TEST_F(ToolEditorTest, NewArmourSavedUnchangedHoldsTheNineDefaultLines) {
    folder.Copy(tooltest::SampleKitDir() / "TR_ARM2.EQ");
    ArmorEditor editor(nullptr, Paths());
    // The new vest.eq is listed after TR_ARM2.EQ. Saving it with no edits writes nine default
    // lines.
    NewFile(&editor, 1191, "vest");
    EXPECT_EQ(Entries(&editor), (std::vector<std::string>{"TR_ARM2.EQ", "vest.eq"}));
    Click(&editor, 1193);
    EXPECT_EQ(folder.Read("vest.eq"), "0\n\"\"\nBodyArmor\n0\n\"heavy armor\"\n\"heavy armor\"\n"
                                      "\"heavy armor\"\n\"heavy armor\"\n\"TeamMotionType\"\n");
}

} // namespace
