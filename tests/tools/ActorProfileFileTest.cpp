/*
 * Tests the reading, checking and writing of actor profiles, in which a ".ter" extension in any
 * case marks a terrorist and any other name a hostage. Each test works in its own ToolFolder, so
 * saving never touches the sample files. Sample tests compare each field with a JSON file of
 * expected values, including the exact saved text. LogCapture collects only the log lines written
 * while it exists, so a test can count and match the error messages one read produces.
 */
#include "tools/files/ActorProfileFile.h"

#include "tests/support/LogCapture.h"
#include "tests/tools/ToolFileFixture.h"

#include <gtest/gtest.h>

using tooltest::Str;

namespace {

// Turns the enum into the file's own words so it can be compared with the JSON text; any value
// other than Male or Female gives "?", which no expected value matches.
const char* SexWord(ActorProfile::Sex sex) {
    return sex == ActorProfile::Sex::Male ? "MALE" : sex == ActorProfile::Sex::Female ? "FEMALE" : "?";
}

} // namespace

TEST(ActorProfileFile, SamplesReadTheGeneratorsValuesAndSaveItsText) {
    // The names mix lower- and upper-case extensions and both actor kinds.
    for (const char* name : {"MTER_V3.ter", "MHOST_1.hst", "BWEISS.TER"}) {
        SCOPED_TRACE(name);
        tooltest::ToolFolder folder;
        folder.Copy(tooltest::SampleActorDir() / name);
        const qvtest::JsonValue expect = qvtest::ExpectedValues(tooltest::SampleActorDir() / name);
        ActorProfile profile;
        ASSERT_TRUE(ReadActorProfile(folder.Dir(), name, profile));
        EXPECT_EQ(Str(profile.name), expect["name"].Text());
        const std::vector<int64_t> skills = expect["skills"].Integers();
        // Checked before the loop, so a short JSON list fails here instead of being indexed past
        // its end.
        ASSERT_EQ(skills.size(), static_cast<size_t>(ActorProfile::SkillCount));
        for (int i = 0; i < ActorProfile::SkillCount; ++i)
            EXPECT_EQ(profile.skills[i], skills[i]) << i;
        EXPECT_EQ(profile.pitch, expect["pitch"].Integer());
        EXPECT_EQ(Str(profile.headshot), expect["headshot"].Text());
        EXPECT_EQ(Str(profile.background), expect["background"].Text());
        EXPECT_EQ(SexWord(profile.sex), expect["sex"].Text());
        EXPECT_EQ(Str(profile.width), expect["width"].Text());
        EXPECT_EQ(Str(profile.height), expect["height"].Text());
        const std::vector<std::string> textures = expect["textures"].Texts();
        for (int i = 0; i < ActorProfile::TextureCount; ++i)
            EXPECT_EQ(Str(profile.textures[i]), textures[i]);
        // The JSON holds the threat flag as an integer; any non-zero value means true.
        EXPECT_EQ(profile.threat, expect["threat"].Integer() != 0);
        const bool terrorist = expect["terrorist"].Bool();
        // The kind comes from the file name alone, not from the file's contents.
        EXPECT_EQ(IsTerroristFileName(name), terrorist);

        // Saved under its own name: the extension is there already in any case.
        ASSERT_TRUE(WriteActorProfile(folder.Dir(), name, profile, terrorist));
        EXPECT_EQ(folder.Read(name), expect["saved"].Text());
        // Exactly one file in the folder shows the write replaced the copied sample instead of
        // adding a second file with another extension.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("")),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// The text is cut just before the "// Scale" line, so the read runs out of fields partway through.
TEST(ActorProfileFile, ShortFileLeavesTheProfileAsItWasAndLogsThePath) {
    tooltest::ToolFolder folder;
    folder.Copy(tooltest::SampleActorDir() / "MHOST_1.hst");
    const std::string whole = folder.Read("MHOST_1.hst");
    folder.Write("short.hst", whole.substr(0, whole.find("// Scale")));
    ActorProfile profile;
    ASSERT_TRUE(ReadActorProfile(folder.Dir(), "MHOST_1.hst", profile));
    qvtest::LogCapture log;
    // Starts from the values of the good read, so unchanged fields prove the failed read wrote
    // nothing back: the name stays "Mr. Gray" and the height stays "1.25".
    ActorProfile after = profile;
    EXPECT_FALSE(ReadActorProfile(folder.Dir(), "short.hst", after));
    EXPECT_EQ(Str(after.name), "Mr. Gray");
    EXPECT_EQ(Str(after.height), "1.25");
    ASSERT_EQ(log.Lines().size(), 1u);
    // The logged path is the folder and file name joined with "/", followed by a newline.
    EXPECT_EQ(log.Lines()[0], "[TerrHostageEditor] error reading file " + Str(folder.Dir()) + "/short.hst\n");
    // A missing file also fails; its log output is not checked.
    EXPECT_FALSE(ReadActorProfile(folder.Dir(), "missing.ter", after));
}

TEST(ActorProfileFile, UnknownSexIsLoggedAndSavedAsFemale) {
    tooltest::ToolFolder folder;
    folder.Copy(tooltest::SampleActorDir() / "BWEISS.TER");
    std::string text = folder.Read("BWEISS.TER");
    // The 6 characters replaced are the quotes and MALE. Matching is case-sensitive, so "male" is
    // read as Unknown, which the later write turns into FEMALE.
    text.replace(text.find("\"MALE\""), 6, "\"male\"");
    folder.Write("lower.ter", text);
    qvtest::LogCapture log;
    ActorProfile profile;
    ASSERT_TRUE(ReadActorProfile(folder.Dir(), "lower.ter", profile));
    EXPECT_EQ(profile.sex, ActorProfile::Sex::Unknown);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("lower.ter... sex not Male or Female"), std::string::npos);
    ASSERT_TRUE(WriteActorProfile(folder.Dir(), "lower.ter", profile, true));
    EXPECT_NE(folder.Read("lower.ter").find("\"FEMALE\"\t\t// Sex, MALE or FEMALE\n"), std::string::npos);
}

TEST(ActorProfileFile, KindFollowsTheExtensionInAnyCase) {
    struct Case {
        const char* name;
        bool terrorist;
    };
    // "painter.hst" contains "ter" but its extension is hst, and "ter" has no dot at all, so
    // neither counts as a terrorist file.
    const Case cases[] = {{"x.ter", true},  {"X.TER", true},        {"x.Ter", true},
                          {"x.hst", false}, {"painter.hst", false}, {"ter", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsTerroristFileName(c.name), c.terrorist) << c.name;
    tooltest::ToolFolder folder;
    ActorProfile profile;
    SetActorDefaults(profile, true);
    ASSERT_TRUE(WriteActorProfile(folder.Dir(), "X.TER", profile, true));
    EXPECT_TRUE(folder.Has("X.TER"));
    // A name that already ends in an extension is saved as given, with no ".hst" added.
    EXPECT_FALSE(folder.Has("X.TER.hst"));
}

TEST(ActorProfileFile, TextsTheFileCannotHoldAreRefusedAndNothingIsWritten) {
    tooltest::ToolFolder folder;
    ActorProfile profile;
    SetActorDefaults(profile, false);
    // A double quote or a line break inside a text field is refused; the write fails before any
    // file is created.
    for (const char* name : {"Say \"Hi\"", "Two\nLines"}) {
        profile.name = name;
        EXPECT_FALSE(WriteActorProfile(folder.Dir(), "bad", profile, false));
        EXPECT_FALSE(folder.Has("bad.hst"));
    }
    // Writing into a folder that does not exist fails as well.
    EXPECT_FALSE(WriteActorProfile(String(folder.Path("missing").c_str()), "a", profile, false));
}

TEST(ActorProfileFile, CheckStopsAtTheFirstBadField) {
    struct Case {
        const char* name;
        const char* width;
        const char* height;
        const char* message;
    };
    // The checks run name, then width, then height, and only the first failure is reported. The
    // range includes both ends: 0.75 and 1.25 pass while 0.70 fails. Values are printed with two
    // decimals, so "1.3" becomes 1.30, and "abc" reads as 0.00.
    const Case cases[] = {
        {"", "0.1", "0.1", "Name cannot be empty.\n"},
        {"A", "0.70", "0.1", "Scale width of 0.70 is out of range (0.75, 1.25)\n"},
        {"A", "1.25", "1.3", "Scale height of 1.30 is out of range (0.75, 1.25)\n"},
        {"A", "abc", "1", "Scale width of 0.00 is out of range (0.75, 1.25)\n"},
        {"A", "0.75", "1.25", ""},
    };
    for (const Case& c : cases) {
        ActorProfile profile;
        profile.name = c.name;
        profile.width = c.width;
        profile.height = c.height;
        String message("");
        // The check passes exactly when it leaves no message.
        EXPECT_EQ(CheckActorProfile(profile, message), *c.message == '\0') << c.width;
        EXPECT_EQ(Str(message), c.message);
    }
}

TEST(ActorProfileFile, DefaultsFollowTheKindAndKeepTheHeadshot) {
    ActorProfile profile;
    profile.headshot = "last.bmp";
    profile.background = "last.txt";
    // A hostage default sets the threat flag and a terrorist default clears it; headshot and
    // background survive both calls.
    SetActorDefaults(profile, false);
    EXPECT_TRUE(profile.threat);
    EXPECT_EQ(Str(profile.headshot), "last.bmp");
    EXPECT_EQ(Str(profile.background), "last.txt");
    SetActorDefaults(profile, true);
    EXPECT_FALSE(profile.threat);
    EXPECT_EQ(Str(profile.name), "John Doe");
    EXPECT_EQ(Str(profile.width), "1.00");
    const int32_t skills[] = {100, 100, 25, 10, 25, 20, 10, 10, 10, 10, 10, 10};
    for (int i = 0; i < ActorProfile::SkillCount; ++i)
        EXPECT_EQ(profile.skills[i], skills[i]) << i;
}

TEST(ActorProfileFile, PresetsSetExactlyTheirColumns) {
    // Columns in file order: Hea Fat Agr Lea Sel Sta Sni Dem Ele Ass Gre Ste; 0 is "left alone".
    struct Case {
        ActorPreset preset;
        int32_t values[ActorProfile::SkillCount];
    };
    const Case cases[] = {
        {ActorPreset::Recruit, {0, 0, 0, 0, 0, 30, 10, 10, 10, 25, 10, 10}},
        {ActorPreset::Veteran, {0, 0, 0, 0, 0, 50, 30, 15, 15, 40, 15, 30}},
        {ActorPreset::Elite, {0, 0, 0, 0, 0, 70, 50, 30, 30, 60, 40, 50}},
        {ActorPreset::Nervous, {0, 0, 20, 20, 30, 0, 0, 0, 0, 0, 0, 0}},
        {ActorPreset::Steady, {0, 0, 50, 30, 60, 0, 0, 0, 0, 0, 0, 0}},
        {ActorPreset::Fanatical, {0, 0, 80, 40, 90, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ActorProfile profile;
        // 77 marks the columns a preset must not touch, since no preset uses that value.
        for (int32_t& skill : profile.skills)
            skill = 77;
        ApplyActorPreset(profile, c.preset);
        for (int i = 0; i < ActorProfile::SkillCount; ++i)
            EXPECT_EQ(profile.skills[i], c.values[i] != 0 ? c.values[i] : 77)
                << static_cast<int>(c.preset) << " " << i;
    }
}
