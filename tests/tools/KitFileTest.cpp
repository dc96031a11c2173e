/*
 * Tests kit files: reading and saving the samples against their JSON expectations, type keywords,
 * unchecked items and levels, and counts in the file that claim more entries than it holds.
 * ExpectItem compares one weapon or equipment slot with its JSON entry, which is either null for
 * an unused slot or a [file, count] pair.
 */
#include "tools/files/KitFile.h"

#include "tests/support/LogCapture.h"
#include "tests/tools/ToolFileFixture.h"

#include <gtest/gtest.h>

using tooltest::Str;

namespace {

void ExpectItem(const KitRecord::Item& item, const qvtest::JsonValue& expect) {
    // A null entry means the slot must be unused and hold no file name.
    if (expect.GetKind() == qvtest::JsonValue::Kind::kNull) {
        EXPECT_FALSE(item.used);
        EXPECT_EQ(Str(item.file), "");
        return;
    }
    EXPECT_TRUE(item.used);
    EXPECT_EQ(Str(item.file), expect.Items()[0].Text());
    // The count is stored as text, so the JSON integer is converted to a string before comparing.
    EXPECT_EQ(Str(item.count), std::to_string(expect.Items()[1].Integer()));
}

} // namespace

TEST(KitFile, SamplesReadTheGeneratorsValuesAndSaveItsText) {
    // Secondary before Primary and a lower-case type; two levels and m = 1; four levels and m = 2.
    for (const char* name : {"M0KST1_SMG5.kit", "M1KST2_PST1.kit", "M2KST1_RFL2.kit"}) {
        SCOPED_TRACE(name);
        tooltest::ToolFolder folder;
        folder.Copy(tooltest::SampleKitDir() / name);
        const qvtest::JsonValue expect = qvtest::ExpectedValues(tooltest::SampleKitDir() / name);
        KitRecord kit;
        ASSERT_TRUE(ReadKitFile(folder.Dir(), name, kit));
        EXPECT_EQ(kit.type, expect["type_position"].Integer());
        EXPECT_EQ(KitTypeOfFile(String(folder.Path(name).c_str())), kit.type);
        EXPECT_EQ(Str(kit.name), expect["name"].Text());
        ExpectItem(kit.primary, expect["primary"]);
        ExpectItem(kit.secondary, expect["secondary"]);
        EXPECT_EQ(Str(kit.modelFolder), expect["folder"].Text());
        const std::vector<std::string> levels = expect["levels"].Texts();
        // Listed levels fill the first slots and the rest must be unused and empty; levels beyond
        // the third also go to extraLevels, so four levels give one extra.
        for (size_t i = 0; i < KitRecord::kLevelSlots; ++i) {
            EXPECT_EQ(kit.levelUsed[i], i < levels.size());
            EXPECT_EQ(Str(kit.levels[i]), i < levels.size() ? levels[i] : "");
        }
        EXPECT_EQ(kit.extraLevels.size(), levels.size() > 3 ? levels.size() - 3 : 0);
        EXPECT_EQ(Str(kit.armor), expect["armor"].Text());
        const qvtest::JsonValue::List equipment = expect["equipment"].Items();
        // Only two equipment slots are checked; a slot with no JSON entry is compared against a
        // default JsonValue, which ExpectItem treats as unused.
        for (size_t i = 0; i < 2; ++i) {
            if (i < equipment.size())
                ExpectItem(kit.equipment[i], equipment[i]);
            else
                ExpectItem(kit.equipment[i], qvtest::JsonValue());
        }
        ASSERT_TRUE(WriteKitFile(folder.Dir(), name, kit));
        EXPECT_EQ(folder.Read(name), expect["saved"].Text());
    }
}

TEST(KitFile, TypeKeywordsAreFoundInAnyCase) {
    struct Case {
        const char* keyword;
        int32_t type;
    };
    // Matching ignores case but not spacing: a doubled space, an empty string and HOSTAGE all give
    // -1.
    const Case cases[] = {{"TEAM MEMBER", 0}, {"terrorist", 1}, {"Guard", 2},        {"other", 3},
                          {"HOSTAGE", -1},    {"", -1},         {"TEAM  MEMBER", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(KitTypeFromName(c.keyword), c.type) << c.keyword;
}

TEST(KitFile, UnknownTypeKeywordIsWrittenBackAsRead) {
    tooltest::ToolFolder folder;
    KitRecord kit;
    SetKitDefaults(kit);
    kit.name = "Odd";
    kit.type = -1;
    kit.typeKeyword = "VIP";
    ASSERT_TRUE(WriteKitFile(folder.Dir(), "odd", kit));
    // With type -1, the stored keyword is written back in quotes as the first line, followed by
    // the name.
    EXPECT_EQ(folder.Read("odd.kit").substr(0, 12), "\"VIP\"\n\"Odd\"\n");
    KitRecord back;
    ASSERT_TRUE(ReadKitFile(folder.Dir(), "odd.kit", back));
    EXPECT_EQ(back.type, -1);
    EXPECT_EQ(Str(back.typeKeyword), "VIP");
    // Neither a type nor a keyword: nothing to write.
    kit.typeKeyword = "";
    EXPECT_FALSE(WriteKitFile(folder.Dir(), "none", kit));
    EXPECT_FALSE(folder.Has("none.kit"));
}

TEST(KitFile, UncheckedItemsWriteNoLineAndCheckedLevelsCloseUp) {
    tooltest::ToolFolder folder;
    KitRecord kit;
    SetKitDefaults(kit);
    kit.name = "Light";
    kit.secondary = {true, "p.wpn", "3"};
    kit.levelUsed[0] = false;
    kit.equipment[1] = {true, "smoke.eq", "2"};
    // The upper-case ".KIT" extension is kept as given. Level slot 0 is unchecked, so only two
    // levels are written, under the count 2, and reading the file back places them in slots 0 and
    // 1.
    ASSERT_TRUE(WriteKitFile(folder.Dir(), "light.KIT", kit));
    EXPECT_EQ(folder.Read("light.KIT"), "\"TEAM MEMBER\"\n\"Light\"\n\"NONE\"\n\"NONE\"\n"
                                        "\"Secondary\" \"p.wpn\" 3\n\"team_rescue\"\n2\n"
                                        "\"grey_medium_b\"\n\"grey_medium_c\"\n2\n\"tr_arm1.eq\" 1\n"
                                        "\"smoke.eq\" 2\n");
    KitRecord back;
    ASSERT_TRUE(ReadKitFile(folder.Dir(), "light.KIT", back));
    EXPECT_FALSE(back.primary.used);
    EXPECT_EQ(Str(back.primary.file), "");
    EXPECT_TRUE(back.levelUsed[0] && back.levelUsed[1] && !back.levelUsed[2]);
    EXPECT_EQ(Str(back.levels[0]), "grey_medium_b");
    EXPECT_TRUE(back.equipment[0].used);
    EXPECT_FALSE(back.equipment[1].used);
}

TEST(KitFile, LyingCountsStopAtTheEndOfTheFile) {
    tooltest::ToolFolder folder;
    // Both files claim 2147483647 entries but hold only a few, so each read fails at the end of
    // the file.
    folder.Write("many.kit", "\"GUARD\" \"x\" \"NONE\" \"NONE\" \"f\" 2147483647 \"a\" \"b\"\n");
    folder.Write("equip.kit", "\"GUARD\" \"x\" \"NONE\" \"NONE\" \"f\" 0 2147483647 \"arm.eq\" 1 \"e\" 1\n");
    qvtest::LogCapture log;
    KitRecord kit;
    kit.name = "before";
    EXPECT_FALSE(ReadKitFile(folder.Dir(), "many.kit", kit));
    EXPECT_FALSE(ReadKitFile(folder.Dir(), "equip.kit", kit));
    // The name set before the reads survives both failures, and each failed read logs exactly one
    // line.
    EXPECT_EQ(Str(kit.name), "before");
    EXPECT_EQ(log.Lines().size(), 2u);
    // A missing file gives type -1.
    EXPECT_EQ(KitTypeOfFile(String(folder.Path("missing.kit").c_str())), -1);
}
