/*
 * Tests armour equipment files: reading and saving the samples against their JSON expectations,
 * telling armour apart from other ".eq" equipment, and handling short files, defaults and keyword
 * lookups. Each test writes only inside its own ToolFolder.
 */
#include "tools/files/ArmorFile.h"

#include "tests/support/LogCapture.h"
#include "tests/tools/ToolFileFixture.h"

#include <gtest/gtest.h>

using tooltest::Str;

TEST(ArmorFile, SamplesReadTheGeneratorsValuesAndSaveItsText) {
    for (const char* name : {"tr_arm1.eq", "TR_ARM2.EQ"}) {
        SCOPED_TRACE(name);
        tooltest::ToolFolder folder;
        folder.Copy(tooltest::SampleKitDir() / name);
        const qvtest::JsonValue expect = qvtest::ExpectedValues(tooltest::SampleKitDir() / name);
        EXPECT_TRUE(IsArmorFile(String(folder.Path(name).c_str())));
        ArmorRecord armor;
        ASSERT_TRUE(ReadArmorFile(folder.Dir(), name, armor));
        EXPECT_EQ(armor.encumbrance, expect["encumbrance"].Integer());
        const std::vector<int64_t> protection = expect["protection"].Integers();
        for (int i = 0; i < ArmorRecord::PartCount; ++i)
            EXPECT_EQ(armor.protection[i], protection[i]) << i;
        EXPECT_EQ(armor.motion, expect["motion"].Integer());
        ASSERT_TRUE(WriteArmorFile(folder.Dir(), name, armor));
        EXPECT_EQ(folder.Read(name), expect["saved"].Text());
    }
}

// Non-armour equipment is refused quietly: the read fails, writes no log line and leaves the
// preset encumbrance at 9. It reads straight from the sample folder because nothing is written.
TEST(ArmorFile, OtherEquipmentIsNoArmourAndReadsNothing) {
    for (const char* name : {"flashbang.eq", "smoke.eq"}) {
        EXPECT_FALSE(qvtest::ExpectedValues(tooltest::SampleKitDir() / name)["armor"].Bool());
        EXPECT_FALSE(IsArmorFile(String((tooltest::SampleKitDir() / name).c_str()))) << name;
        qvtest::LogCapture log;
        ArmorRecord armor;
        armor.encumbrance = 9;
        EXPECT_FALSE(ReadArmorFile(String(tooltest::SampleKitDir().c_str()), name, armor));
        EXPECT_EQ(armor.encumbrance, 9);
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_FALSE(IsArmorFile(String((tooltest::SampleKitDir() / "missing.eq").c_str())));
}

TEST(ArmorFile, ShortArmourFileIsLoggedAndChangesNothing) {
    tooltest::ToolFolder folder;
    // Only the first five lines of an armour file, so the read runs out before all its fields.
    folder.Write("short.eq", "0\n\"\"\nBodyArmor\n10\n\"light armor\"\n");
    qvtest::LogCapture log;
    ArmorRecord armor;
    EXPECT_FALSE(ReadArmorFile(folder.Dir(), "short.eq", armor));
    // Both fields stay at their default zero, so the failed read changed nothing.
    EXPECT_EQ(armor.encumbrance, 0);
    EXPECT_EQ(armor.protection[0], 0);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"[ArmorEditor] Could not read file " + Str(folder.Dir()) +
                                                    "/short.eq\n"});
}

TEST(ArmorFile, NewArmourFileHoldsTheNineDefaultLines) {
    tooltest::ToolFolder folder;
    ArmorRecord armor;
    armor.encumbrance = 40;
    armor.motion = 3;
    // The defaults replace the encumbrance of 40 and the motion of 3 set just above, and the ".eq"
    // extension is added to the bare name "vest".
    SetArmorDefaults(armor);
    ASSERT_TRUE(WriteArmorFile(folder.Dir(), "vest", armor));
    EXPECT_EQ(folder.Read("vest.eq"), "0\n\"\"\nBodyArmor\n0\n\"heavy armor\"\n\"heavy armor\"\n"
                                      "\"heavy armor\"\n\"heavy armor\"\n\"TeamMotionType\"\n");
}

// Lookups are case-sensitive. An unknown keyword returns 0 and logs one line naming it, so "Heavy
// Armor" gives 0 while "light armor" gives 2.
TEST(ArmorFile, KeywordsAreExactAndUnknownOnesLogged) {
    qvtest::LogCapture log;
    EXPECT_EQ(ArmorTypeFromName("light armor"), 2);
    EXPECT_EQ(ArmorTypeFromName("Heavy Armor"), 0);
    EXPECT_EQ(ArmorMotionTypeFromName("Terrorist2MotionType"), 4);
    EXPECT_EQ(ArmorMotionTypeFromName("teammotiontype"), 0);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Armor Type Heavy Armor is not valid...returning 0.\n",
                                        "Motion Type teammotiontype is not valid...setting type to 0.\n"}));
}
