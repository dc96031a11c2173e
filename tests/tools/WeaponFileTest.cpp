/*
 * Tests for reading, checking and writing weapon files. Samples are read into a WeaponRecord and
 * compared field by field with the expected values stored beside each sample, then written and
 * compared byte for byte with the expected saved text. Other tests cover a record reused across
 * reads, zoom packing and typed-text normalisation on save, the leading-value check that blocks
 * writing, which files are listed, keyword lookups and their log lines, the reticule and ammo
 * lists, and list files whose counts exceed their bytes. Copies live in a ToolFolder so the
 * samples stay untouched.
 */
#include "tools/files/WeaponFile.h"
#include "tools/files/ToolMessages.h"

#include "tests/support/LogCapture.h"
#include "tests/tools/ToolFileFixture.h"

#include <gtest/gtest.h>

using tooltest::Str;

namespace {

// Reads the reticule list from the sample kit folder. A failed read fails the current test, but
// the list read so far is still returned.
std::vector<NamePair> SampleReticules() {
    std::vector<NamePair> reticules;
    EXPECT_TRUE(ReadReticules(String(tooltest::SampleKitDir().c_str()), reticules));
    return reticules;
}

} // namespace

TEST(WeaponFile, SamplesReadTheGeneratorsValuesAndSaveItsText) {
    const std::vector<NamePair> reticules = SampleReticules();
    for (const char* name : {"SPAS12.wpn", "BREACH.wpn", "MP5SD.wpn", "ODDGUN.wpn"}) {
        SCOPED_TRACE(name);
        tooltest::ToolFolder folder;
        folder.Copy(tooltest::SampleKitDir() / name);
        // Loads the expected values stored for this sample; the keys used below name the fields
        // compared.
        const qvtest::JsonValue expect = qvtest::ExpectedValues(tooltest::SampleKitDir() / name);
        WeaponRecord weapon;
        ASSERT_TRUE(ReadWeaponFile(folder.Dir(), name, weapon, reticules));
        EXPECT_TRUE(IsListedWeaponFile(String(folder.Path(name).c_str())));
        EXPECT_EQ(Str(weapon.leading), expect["leading"].Text());
        EXPECT_EQ(Str(weapon.planningBitmap), expect["planning"].Text());
        EXPECT_EQ(Str(weapon.inventoryBitmap), expect["inventory"].Text());
        EXPECT_EQ(weapon.rounds, expect["rounds"].Integer());
        EXPECT_EQ(weapon.rateOfFire, expect["rate"].Integer());
        // The expected flags are integers, and any nonzero value counts as set.
        const std::vector<int64_t> flags = expect["flags"].Integers();
        for (int i = 0; i < WeaponRecord::FlagCount; ++i)
            EXPECT_EQ(weapon.flags[i], flags[i] != 0) << i;
        const std::vector<std::string> sounds = expect["sounds"].Texts();
        for (int i = 0; i < WeaponRecord::SoundCount; ++i) {
            EXPECT_EQ(Str(weapon.sounds[i]), sounds[i]);
            // A sound slot is used exactly when its name is not "NONE".
            EXPECT_EQ(weapon.soundUsed[i], sounds[i] != "NONE");
        }
        EXPECT_EQ(weapon.fireMotion, expect["fire_position"].Integer());
        EXPECT_EQ(weapon.reloadMotion, expect["reload_position"].Integer());
        EXPECT_EQ(weapon.carryMotion, expect["carry_position"].Integer());
        EXPECT_EQ(Str(weapon.model), expect["model"].Text());
        const std::vector<std::string> tip = expect["tip"].Texts();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Str(weapon.gunTip[i]), tip[i]);
        EXPECT_EQ(Str(weapon.spread), expect["spread"].Text());
        const qvtest::JsonValue::List shotgun = expect["shotgun"].Items();
        ASSERT_EQ(weapon.shotgun.size(), shotgun.size());
        for (size_t i = 0; i < shotgun.size(); ++i) {
            EXPECT_EQ(Str(weapon.shotgun[i].name), shotgun[i].Items()[0].Text());
            EXPECT_EQ(weapon.shotgun[i].value, shotgun[i].Items()[1].Integer());
        }
        EXPECT_EQ(Str(weapon.ammoType), expect["ammo"].Text());
        const std::vector<std::string> accuracy = expect["accuracy"].Texts();
        for (int i = 0; i < WeaponRecord::AccuracyCount; ++i)
            EXPECT_EQ(Str(weapon.accuracy[i]), accuracy[i]);
        EXPECT_EQ(Str(weapon.accuracyChange), expect["change"].Text());
        EXPECT_EQ(Str(weapon.reticuleTime), expect["time"].Text());
        EXPECT_EQ(Str(weapon.muzzleFlash), expect["flash"].Text());
        const std::vector<std::string> zoom = expect["zoom"].Texts();
        // The expected list holds only the zoom levels in use, so any slot past its length must be
        // unused and empty.
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(weapon.zoomUsed[i], i < zoom.size());
            EXPECT_EQ(Str(weapon.zoom[i]), i < zoom.size() ? zoom[i] : "");
        }
        EXPECT_EQ(weapon.silenced, expect["silenced"].Integer() != 0);
        EXPECT_EQ(weapon.encumbrance, expect["encumbrance"].Integer());
        EXPECT_EQ(Str(weapon.reticule), expect["reticule"].Text());
        // The reticule's name must map to the position the expected values give for it in the list
        // read above.
        EXPECT_EQ(GetReticuleType(reticules, weapon.reticule.Text()), expect["reticule_position"].Integer());

        // Saving the record read from the copy must reproduce the expected saved text exactly,
        // which need not equal the source file.
        ASSERT_TRUE(WriteWeaponFile(folder.Dir(), name, weapon));
        EXPECT_EQ(folder.Read(name), expect["saved"].Text());
    }
    // The shotgun's source is already in the saved form: byte for byte.
    const qvtest::JsonValue spas = qvtest::ExpectedValues(tooltest::SampleKitDir() / "SPAS12.wpn");
    EXPECT_EQ(qvtest::ReadFileBytes(tooltest::SampleKitDir() / "SPAS12.wpn"), spas["saved"].Text());
}

// SPAS12 and then MP5SD are read into one record. The two shotgun entries stay in the record, yet
// writing the non-shotgun still matches MP5SD's own saved text, so the list is left out of the
// output.
TEST(WeaponFile, OnlyAShotgunWritesTheShotgunListThoughItKeepsIt) {
    tooltest::ToolFolder folder;
    folder.Copy(tooltest::SampleKitDir() / "SPAS12.wpn");
    folder.Copy(tooltest::SampleKitDir() / "MP5SD.wpn");
    WeaponRecord weapon;
    ASSERT_TRUE(ReadWeaponFile(folder.Dir(), "SPAS12.wpn", weapon, {}));
    ASSERT_TRUE(ReadWeaponFile(folder.Dir(), "MP5SD.wpn", weapon, {}));
    EXPECT_EQ(weapon.shotgun.size(), 2u);
    // After the MP5SD read the spread is empty.
    EXPECT_EQ(Str(weapon.spread), "");
    ASSERT_TRUE(WriteWeaponFile(folder.Dir(), "MP5SD.wpn", weapon));
    EXPECT_EQ(folder.Read("MP5SD.wpn"),
              qvtest::ExpectedValues(tooltest::SampleKitDir() / "MP5SD.wpn")["saved"].Text());
}

TEST(WeaponFile, AShotgunReadIntoAUsedRecordHasOnlyItsOwnList) {
    // Files read one after another into one record; the last one's list is what must remain.
    const std::vector<const char*> cases[] = {
        {"SPAS12.wpn", "SPAS12.wpn"},
        {"SPAS12.wpn", "BREACH.wpn"},
        {"BREACH.wpn", "SPAS12.wpn"},
        {"BREACH.wpn", "MP5SD.wpn", "SPAS12.wpn"},
    };
    for (const std::vector<const char*>& reads : cases) {
        std::string trace;
        // Joins the file names so a failure names the order of reads.
        for (const char* name : reads)
            trace += std::string(name) + " ";
        SCOPED_TRACE(trace);
        tooltest::ToolFolder folder;
        WeaponRecord weapon;
        for (const char* name : reads) {
            folder.Copy(tooltest::SampleKitDir() / name);
            ASSERT_TRUE(ReadWeaponFile(folder.Dir(), name, weapon, {}));
        }
        const char* last = reads.back();
        const qvtest::JsonValue expect = qvtest::ExpectedValues(tooltest::SampleKitDir() / last);
        const qvtest::JsonValue::List shotgun = expect["shotgun"].Items();
        ASSERT_EQ(weapon.shotgun.size(), shotgun.size());
        for (size_t i = 0; i < shotgun.size(); ++i)
            EXPECT_EQ(Str(weapon.shotgun[i].name), shotgun[i].Items()[0].Text()) << i;
        ASSERT_TRUE(WriteWeaponFile(folder.Dir(), "saved", weapon));
        EXPECT_EQ(folder.Read("saved.wpn"), expect["saved"].Text());
    }
}

TEST(WeaponFile, ZoomTwoWithoutZoomOneWritesOneLevel) {
    tooltest::ToolFolder folder;
    folder.Copy(tooltest::SampleKitDir() / "MP5SD.wpn");
    WeaponRecord weapon;
    ASSERT_TRUE(ReadWeaponFile(folder.Dir(), "MP5SD.wpn", weapon, {}));
    // Only the second zoom slot is in use. The writer packs it as a single level, so the file
    // holds a count of 1 followed by 6.50, and reading it back puts 6.50 in slot one with slot two
    // unused.
    weapon.zoomUsed[0] = false;
    weapon.zoomUsed[1] = true;
    weapon.zoom[1] = "6.50";
    ASSERT_TRUE(WriteWeaponFile(folder.Dir(), "MP5SD.wpn", weapon));
    EXPECT_NE(folder.Read("MP5SD.wpn").find("\n1\n6.50\n1\n20\n"), std::string::npos);
    WeaponRecord back;
    ASSERT_TRUE(ReadWeaponFile(folder.Dir(), "MP5SD.wpn", back, {}));
    EXPECT_TRUE(back.zoomUsed[0]);
    EXPECT_FALSE(back.zoomUsed[1]);
    EXPECT_EQ(Str(back.zoom[0]), "6.50");
}

TEST(WeaponFile, TypedTextIsWrittenSoThatItReadsBackInPlace) {
    tooltest::ToolFolder folder;
    folder.Copy(tooltest::SampleKitDir() / "MP5SD.wpn");
    WeaponRecord weapon;
    ASSERT_TRUE(ReadWeaponFile(folder.Dir(), "MP5SD.wpn", weapon, {}));
    // An empty gun tip Y is saved as 0.00, and the typed "1 5" is saved as 1.00. The fields left
    // alone keep their loaded values, and the reticule reads as Standard.
    weapon.gunTip[1] = "";
    weapon.accuracy[WeaponRecord::Run] = "1 5";
    ASSERT_TRUE(WriteWeaponFile(folder.Dir(), "MP5SD.wpn", weapon));
    WeaponRecord back;
    ASSERT_TRUE(ReadWeaponFile(folder.Dir(), "MP5SD.wpn", back, {}));
    EXPECT_EQ(Str(back.gunTip[1]), "0.00");
    EXPECT_EQ(Str(back.gunTip[2]), "255.00");
    EXPECT_EQ(Str(back.accuracy[WeaponRecord::Run]), "1.00");
    EXPECT_EQ(Str(back.accuracy[WeaponRecord::Crouch]), "0.70");
    EXPECT_EQ(Str(back.reticule), "Standard");
}

TEST(WeaponFile, NoLeadingValueMeansNothingIsWritten) {
    tooltest::ToolFolder folder;
    WeaponRecord weapon;
    // Defaults leave the leading value empty. CheckWeapon then fails with kNoLeadingValueText, and
    // WriteWeaponFile creates no file at all.
    SetWeaponDefaults(weapon, "9mm");
    String message("");
    EXPECT_FALSE(CheckWeapon(weapon, message));
    EXPECT_EQ(Str(message), kNoLeadingValueText);
    EXPECT_FALSE(WriteWeaponFile(folder.Dir(), "new", weapon));
    EXPECT_FALSE(folder.Has("new.wpn"));
    // Once a leading value is set, the record saves as new.wpn and reads back with the default
    // planning bitmap, fire motion 2 and silenced set.
    weapon.leading = "3";
    EXPECT_TRUE(CheckWeapon(weapon, message));
    ASSERT_TRUE(WriteWeaponFile(folder.Dir(), "new", weapon));
    WeaponRecord back;
    ASSERT_TRUE(ReadWeaponFile(folder.Dir(), "new.wpn", back, {}));
    EXPECT_EQ(Str(back.leading), "3");
    EXPECT_EQ(Str(back.planningBitmap), "none.bmp");
    EXPECT_EQ(back.fireMotion, 2);
    EXPECT_TRUE(back.silenced);
}

TEST(WeaponFile, ListLeavesOutGrenadeLaunchersAndWhatCannotBeRead) {
    tooltest::ToolFolder folder;
    // short.wpn ends right after the six sound names and cannot be read. odd.wpn has one more
    // quoted field and is listed, so that text in that place does not exclude it. The M203 sample
    // and a missing file are both left out.
    folder.Write("short.wpn", "1 \"a\" \"b\" 1 2 1 1 1 1 \"s\" \"s\" \"s\" \"s\" \"s\" \"s\"\n");
    folder.Write("odd.wpn",
                 "1 \"a\" \"b\" 1 2 1 1 1 1 \"s\" \"s\" \"s\" \"s\" \"s\" \"s\" \"Grenade Launcher\"\n");
    EXPECT_FALSE(IsListedWeaponFile(String((tooltest::SampleKitDir() / "M203.wpn").c_str())));
    EXPECT_FALSE(IsListedWeaponFile(String(folder.Path("short.wpn").c_str())));
    EXPECT_FALSE(IsListedWeaponFile(String(folder.Path("missing.wpn").c_str())));
    EXPECT_TRUE(IsListedWeaponFile(String(folder.Path("odd.wpn").c_str())));
}

TEST(WeaponFile, UnknownKeywordsAreLogged) {
    qvtest::LogCapture log;
    // Unknown fire and reload keywords give 0 and an unknown reticule gives -1, each with one log
    // line. "long arm" for carry gives 4 and adds no line, as the three-line list shows.
    EXPECT_EQ(GetFireMotionType("flamethrower"), 0);
    EXPECT_EQ(GetReloadMotionType("Shotgun"), 0);
    EXPECT_EQ(GetCarryMotionType("long arm"), 4);
    EXPECT_EQ(GetReticuleType({}, "Laser"), -1);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"GetFireMotionType flamethrower is not valid...setting type to 0.\n",
                                        "GetReloadMotionType Shotgun is not valid...setting type to 0.\n",
                                        "GetReticuleType Laser is not valid...setting type to 0.\n"}));
}

TEST(WeaponFile, ReticulesAndAmmoTypesMatchTheGenerator) {
    const std::vector<NamePair> reticules = SampleReticules();
    // Names and values are compared in the order ReadReticules stored them, and the ammo names are
    // compared in file order.
    const qvtest::JsonValue expect = qvtest::ExpectedValues(tooltest::SampleKitDir() / "reticules.txt");
    std::vector<std::string> names, values;
    for (const NamePair& pair : reticules) {
        names.push_back(Str(pair.name));
        values.push_back(Str(pair.value));
    }
    EXPECT_EQ(names, expect["names"].Texts());
    EXPECT_EQ(values, expect["values"].Texts());
    const std::vector<String> ammo = ReadAmmoTypes(String(tooltest::SampleKitDir().c_str()));
    EXPECT_EQ(tooltest::Texts(ammo),
              qvtest::ExpectedValues(tooltest::SampleKitDir() / "gfcm.txt")["names"].Texts());
}

TEST(WeaponFile, AmmoTypeIsFoundWholeNeverByPrefix) {
    const std::vector<String> types = {"9mm FMJ", "9mm", "12 Gauge Buck"};
    struct Case {
        const char* name;
        int32_t position;
    };
    // Matching is whole and ignores case, so "9MM fmj" finds entry 0. The prefixes "9" and "12
    // Gauge", and an empty name, give -1.
    const Case cases[] = {{"9mm", 1}, {"9MM fmj", 0}, {"9", -1}, {"12 Gauge", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindAmmoType(types, c.name), c.position) << c.name;
}

TEST(WeaponFile, BadListFilesAreBoundedByTheirBytes) {
    tooltest::ToolFolder folder;
    String dir = folder.Dir();
    std::vector<NamePair> reticules = {{"kept", "1"}};
    qvtest::LogCapture log;
    // No reticules.txt exists yet, so the read fails and logs one line.
    EXPECT_FALSE(ReadReticules(dir, reticules));
    // A count of 2147483647 with only one entry must fail without touching the list, which still
    // holds its single prior entry. Together with the missing file this makes two log lines.
    folder.Write("reticules.txt", "2147483647 \"a\" 1\n");
    EXPECT_FALSE(ReadReticules(dir, reticules));
    EXPECT_EQ(reticules.size(), 1u);
    EXPECT_EQ(log.Lines().size(), 2u);
    // A negative count reads as an empty list and succeeds, clearing the earlier contents; a zero
    // count also succeeds.
    folder.Write("reticules.txt", "-4\n");
    EXPECT_TRUE(ReadReticules(dir, reticules));
    EXPECT_TRUE(reticules.empty());
    folder.Write("reticules.txt", "0\n");
    EXPECT_TRUE(ReadReticules(dir, reticules));

    // A short gfcm.txt keeps the names read before it ends.
    folder.Write("gfcm.txt", "Head \"A\" 1 2 3 4 5 6 7 8 9 10 11 12 x EndList \"B\" 1 2\n");
    EXPECT_EQ(tooltest::Texts(ReadAmmoTypes(dir)), (std::vector<std::string>{"A", "B"}));

    // A shotgun whose list count lies.
    folder.Copy(tooltest::SampleKitDir() / "SPAS12.wpn");
    std::string text = folder.Read("SPAS12.wpn");
    // The shotgun's entry count, the 2 after 8.00, is replaced with a huge number. The read must
    // fail and leave the shotgun list empty rather than partly filled.
    text.replace(text.find("8.00\n2\n"), 7, "8.00\n2147483647\n");
    folder.Write("lying.wpn", text);
    WeaponRecord weapon;
    EXPECT_FALSE(ReadWeaponFile(dir, "lying.wpn", weapon, {}));
    EXPECT_TRUE(weapon.shotgun.empty());
}

TEST(WeaponFile, CheckNamesTheFirstFieldOutOfRange) {
    WeaponRecord good;
    SetWeaponDefaults(good, "9mm");
    good.leading = "1";
    struct Case {
        void (*change)(WeaponRecord&);
        const char* message;
    };
    // Each case changes one copy of a valid record. When several fields are bad, CheckWeapon names
    // only the first in its order, so gun tip X comes before Z.
    const Case cases[] = {
        {[](WeaponRecord& w) { w.gunTip[2] = "300"; },
         "Gun tip Z of 300.00 is out of range (-255.00, 255.00)\n"},
        {[](WeaponRecord& w) {
             w.gunTip[0] = "-256";
             w.gunTip[2] = "300";
         },
         "Gun tip X of -256.00 is out of range (-255.00, 255.00)\n"},
        {[](WeaponRecord& w) { w.accuracy[WeaponRecord::Run] = "150"; },
         "Accuracy run multiplier of 150.00 is out of range (0.00, 100.00)\n"},
        {[](WeaponRecord& w) { w.accuracy[WeaponRecord::WalkFast] = "-1"; },
         "Accuracy walk fast multiplier of -1.00 is out of range (0.00, 100.00)\n"},
        {[](WeaponRecord& w) { w.accuracyChange = "x"; },
         "Accuracy change of 0.00 is out of range (0.01, 20.00)\n"},
        {[](WeaponRecord& w) { w.reticuleTime = "21"; },
         "Reticule time of 21.00 is out of range (0.01, 20.00)\n"},
        {[](WeaponRecord& w) { w.muzzleFlash = "10.5"; },
         "Muzzle flash multiplier of 10.50 is out of range (0.01, 10.00)\n"},
        {[](WeaponRecord& w) { w.zoomUsed[0] = true; },
         "Zoom multiplier 1 of 0.00 is out of range (1.00, 20.00)\n"},
        {[](WeaponRecord& w) {
             w.zoomUsed[1] = true;
             w.zoom[1] = "25";
         },
         "Zoom multiplier 2 of 25.00 is out of range (1.00, 20.00)\n"},
        {[](WeaponRecord& w) {
             // An unused zoom's text is not checked, and "abc" as an accuracy reads as 0, which is
             // inside 0..100, so this case passes with no message.
             w.zoom[0] = "0";
             w.accuracy[0] = "abc";
         },
         ""},
    };
    for (const Case& c : cases) {
        WeaponRecord weapon = good;
        c.change(weapon);
        String message("");
        // The check must pass exactly when no message is expected.
        EXPECT_EQ(CheckWeapon(weapon, message), *c.message == '\0') << c.message;
        EXPECT_EQ(Str(message), c.message);
    }
}
