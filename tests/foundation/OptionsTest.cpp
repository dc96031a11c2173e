/*
 * Tests Options loading its settings from, and saving them to, a text registry file in REGEDIT
 * form. The OptionsRegistry fixture gives each test a temporary folder and a registry file there.
 * It also makes a game subfolder the current directory, whose canonical path is the expected
 * installation path, and sets the password variable, restoring each afterwards. ExpectedDefaults
 * lists the 120 values Load writes, in write order and in their file text form. Store builds a
 * registry file from that list with chosen changes, and StoredValues parses the key back for
 * comparison. The tests cover defaults, failures, logging, file permissions, damaged lines and
 * Windows exports.
 */
#include "foundation/Options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "foundation/GameSettings.h"
#include "foundation/LogStream.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RegistryText.h"
#include "tests/support/TestSupport.h"

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// ScopedPassword puts this into the environment, and Load takes it as the multiplayer password
// default. The logging test checks that no log line contains it.
const char* const kPassword = "ZXQWPL";
// The key's header line as the file holds it; StoredValues looks for it followed by a newline, and
// one damage test cuts its last character.
const std::string kKeyHeader = "[HKEY_LOCAL_MACHINE\\Software\\Parlowe\\Tesmark]";

// Adds quotes without escaping anything, so callers must pass text already in file form.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Every value that Load writes to an empty registry, in order, as the file stores it. The
// installation folder holds no backslash or quote, so it stands in the file unescaped.
Values ExpectedDefaults(const std::string& install) {
    // Flags are stored as quoted TRUE or FALSE texts and integers as dword values in hexadecimal.
    const std::string T = "\"TRUE\"", F = "\"FALSE\"", zero = "dword:00000000";
    const std::string guid = "hex:00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00";
    // R"(\\data)" holds two backslashes, the file's escaped form of one. So MapPath is stored as
    // install, \\data and \\map, while the in-memory checks below expect single backslashes.
    const auto data = [&](const char* sub) { return Quoted(install + R"(\\data)" + sub); };
    // Order matters because tests compare stored values position by position. DataPath and
    // ModsPath stay relative, without the installation folder, and dword:0000003c for MaxFrameRate
    // is the hexadecimal form of the default 60 that later tests check.
    return {
        {"Movie On", T},
        {"Sounds On", T},
        {"FullScreen", F},
        {"SoftwareOnly", T},
        {"MouseRadiansPerPixel", "\"0.008727\""},
        {"Volume", "\"1.000000\""},
        {"Language", zero},
        {"InstallationPath", Quoted(install)},
        {"DataPath", R"("\\data")"},
        {"ModsPath", R"("\\mods")"},
        {"ActorPath", data(R"(\\actor)")},
        {"BitmapPath", data(R"(\\bitmap)")},
        {"CursorPath", data(R"(\\shell\\cursor)")},
        {"EquipmentPath", data(R"(\\kit)")},
        {"FacesPath", data(R"(\\shell\\faces)")},
        {"GamePath", data(R"(\\save)")},
        {"MapPath", data(R"(\\map)")},
        {"MissionPath", data(R"(\\mission)")},
        {"MissionSplashPath", data(R"(\\text\\splash)")},
        {"MissionSplashBitmapPath", data(R"(\\splash)")},
        {"ModelPath", data(R"(\\model)")},
        {"MotionPath", data(R"(\\motion)")},
        {"PlanPath", data(R"(\\plan)")},
        {"PlotPath", data(R"(\\plot)")},
        {"SoundPath", data(R"(\\sound)")},
        {"TempPath", data(R"(\\temp)")},
        {"TexturePath", data(R"(\\texture)")},
        {"FaceTextureFath", data(R"(\\texture\\faces)")},
        {"VideoPath", data(R"(\\video)")},
        {"IntelBitmapPath", data(R"(\\shell\\intel)")},
        {"BriefingBitmapPath", data(R"(\\shell\\briefing)")},
        {"RosterBitmapPath", data(R"(\\shell\\roster)")},
        {"CharacterPath", data(R"(\\character)")},
        {"ShellTextPath", data(R"(\\text\\interface)")},
        {"BiographyTextPath", data(R"(\\text\\bios)")},
        {"BriefingTextPath", data(R"(\\text\\briefing)")},
        {"IntelTextPath", data(R"(\\text\\intel)")},
        {"ProfileTextPath", data(R"(\\text\\profile)")},
        {"MissionTextPath", data(R"(\\text\\mission)")},
        {"EquipTextPath", data(R"(\\text\\kit)")},
        {"FontPath", data(R"(\\font)")},
        {"TextPath", data(R"(\\text)")},
        {"BriefingSoundPath", data(R"(\\sound)")},
        {"ActionMusicPath", data(R"(\\sound\\music)")},
        {"ArmPatchPath", data(R"(\\armpatch)")},
        {"ReplayPath", data(R"(\\replay)")},
        {"InstallType", "\"Full\""},
        {"GameNeverRun", T},
        {"GameHasBeenWon", F},
        {"PlayIntroMovie", T},
        {"MultiplayerPlayerName", "\"JOHN DOE\""},
        {"MultiplayerServerName", "\"TESMARK GAME SERVER\""},
        {"MultiplayerClanName", "\"CORVANE\""},
        {"MultiplayerMessageName", "\"Welcome to Tesmark\""},
        {"MultiplayerGameJoinPort", "dword:0000092a"},
        {"MultiplayerManualJoinPort", "\"\""},
        {"MultiplayerManualHostAddress", "\"\""},
        {"MultiplayerGameAnnouncePort", "dword:0000092b"},
        {"MultiplayerGameInfoPort", "dword:0000092c"},
        {"MultiplayerConnectionType", zero},
        {"MultiplayerPassword", Quoted(kPassword)},
        {"MultiplayerAnnounceGames", T},
        {"MultiplayerRequirePassword", F},
        {"MultiplayerBehindFirewall", F},
        {"MultiplayerUseVoice", F},
        {"MultiplayerAllowVoice", F},
        {"MultiplayerOnLan", F},
        {"MultiplayerArmPatch", zero},
        {"MultiplayerUseArmPatch", T},
        {"MultiplayerDisplayNamesOnMap", T},
        {"MultiplayerUseKitRestrictions", F},
        {"MultiplayerAutotargetting", F},
        {"MultiplayerRandomTeams", F},
        {"MultiplayerRandomMaps", F},
        {"MultiplayerGameType", zero},
        {"MultiplayerGameLength", zero},
        {"MultiplayerShowEnemies", F},
        {"MultiplayerTimeLimit", F},
        {"MultiplayerAdversarialGame", "\"\""},
        {"MultiplayerSpecialty", zero},
        {"MultiplayerCharacter", "\"tovrin.act\""},
        {"MultiplayerUniform", "dword:00000001"},
        {"MultiplayerWeapon1", "\"pw_smg5.wpn\""},
        {"MultiplayerWeapon1AmmoType", "\"9mmP(FMJ)\""},
        {"MultiplayerWeapon2", "\"sw_9mm.wpn\""},
        {"MultiplayerWeapon2AmmoType", "\"9mmP(FMJ)\""},
        {"MultiplayerItem1", "\"flashbng.eq\""},
        {"MultiplayerItem2", "\"frag.eq\""},
        {"MultiplayerMissionMapCoop", "\"\""},
        {"MultiplayerMissionMapAdvr", "\"\""},
        {"MultiplayerDifficulty", zero},
        {"MultiplayerAiBackup", zero},
        {"MultiplayerGender", zero},
        {"RequireInsertionPoint", T},
        {"DifficultySetting", "\"EASY\""},
        {"GoreOn", T},
        {"InvertMouse", F},
        {"UseMaxSounds", F},
        {"PromptForDefaultPlan", T},
        {"PromptForGameStart", T},
        {"GammaValue", "\"1.500000\""},
        {"AutoTarget", T},
        {"ShowFog", T},
        {"MusicOn", T},
        {"RadioVolume", "\"1.000000\""},
        {"SoundFxVolume", "\"1.000000\""},
        {"RadioChatterOn", T},
        {"SoundFxOn", T},
        {"ActionMusicVolume", "\"100.000000\""},
        {"VideoResolution", "\"640x480\""},
        {"UseSoundDeviceGuid", F},
        {"SoundDeviceGuid", guid},
        {"ForbidVoiceRecord", F},
        {"ReverseSoundInitializationOrder", F},
        {"UsePrimaryDisplay", F},
        {"UseDisplayDeviceGuid", F},
        {"DisplayDeviceGuid", guid},
        {"RecordMission", T},
        {"MaxFrameRate", "dword:0000003c"},
        {"DetailLevel", "dword:00000001"},
    };
}

// The values of the options key in file order, read straight from the text.
Values StoredValues(const std::filesystem::path& file) {
    // Raw bytes, so the check sees exactly what Load wrote.
    const std::string text = qvtest::ReadFileBytes(file);
    Values values;
    // Without the header the result is empty, so the size checks fail instead of indexing past the
    // end.
    std::size_t pos = text.find(kKeyHeader + "\n");
    if (pos == std::string::npos)
        return values;
    pos += kKeyHeader.size() + 1;
    // The key's section ends at a blank line, at the next header's '[' or at the end of the text.
    while (pos < text.size() && text[pos] != '\n' && text[pos] != '[') {
        const std::size_t end = text.find('\n', pos);
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Skips comment lines, such as the ;Class line that RegistryText writes after the header.
        if (line[0] == ';')
            continue;
        // Splits at the quote before '='. substr(1, split − 1) drops the name's opening quote, and
        // the data keeps its own quotes or type prefix: "Volume"="1.000000" gives Volume and
        // "1.000000" with its quotes.
        const std::size_t split = line.find("\"=");
        values.emplace_back(line.substr(1, split - 1), line.substr(split + 2));
    }
    return values;
}

std::string RegistryText(const Values& values) {
    std::string text = "REGEDIT4\n\n" + kKeyHeader + "\n;Class=\"Dorvik Values\"\n";
    for (const auto& [name, data] : values)
        text += Quoted(name) + "=" + data + "\n";
    // The closing blank line ends the key where StoredValues stops.
    return text + "\n";
}

class ScopedCurrentDir {
public:
    // mOld is read before the directory changes, so the destructor can return there.
    explicit ScopedCurrentDir(const std::filesystem::path& dir) : mOld(std::filesystem::current_path()) {
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    // Runs even when an assertion returns early from the test.
    ~ScopedCurrentDir() { std::filesystem::current_path(mOld); }

private:
    std::filesystem::path mOld;
};

class ScopedPassword {
public:
    explicit ScopedPassword(const char* password) {
        // Keeps any earlier value so the destructor can put it back instead of unsetting the
        // variable.
        if (const char* old = std::getenv(GameSettings::kPasswordVariable))
            mOld = old;
        ::setenv(GameSettings::kPasswordVariable, password, 1);
    }
    ~ScopedPassword() {
        if (mOld)
            ::setenv(GameSettings::kPasswordVariable, mOld->c_str(), 1);
        else
            ::unsetenv(GameSettings::kPasswordVariable);
    }

private:
    // Empty when the variable was unset before.
    std::optional<std::string> mOld;
};

using qvtest::LogCapture;

using CommaLocale = qvtest::ScopedCommaLocale;

// Members are built in declaration order. The temporary folder and file come first, then scoped,
// then the directory and password changes, all before settings and any Options exist; install
// comes last.
struct OptionsRegistry : testing::Test {
    qvtest::TempDir dir;
    std::filesystem::path file = dir / "registry.reg";
    qvtest::ScopedRegistryFile scoped{file};
    ScopedCurrentDir cwd{dir / "game"};
    ScopedPassword password{kPassword};
    GameSettings settings;
    // canonical fails unless the folder exists, and cwd, declared above, has already created it.
    std::string install = std::filesystem::canonical(dir / "game").string();

    // A registry holding every value, with some replaced ("" as data leaves a value out).
    void Store(const std::map<std::string, std::string>& changes) {
        Values values;
        // Walking the defaults keeps file order; a change naming a value absent from the defaults
        // has no effect.
        for (auto [name, data] : ExpectedDefaults(install)) {
            if (auto it = changes.find(name); it != changes.end())
                data = it->second;
            // Empty data drops the value, which lets tests remove values so that Load has to write
            // them.
            if (!data.empty())
                values.emplace_back(name, data);
        }
        // The whole file is replaced, so each Store starts from a known text.
        qvtest::WriteFileBytes(file, RegistryText(values));
    }
};

std::vector<std::string> Names(const Values& values) {
    std::vector<std::string> names;
    for (const auto& value : values)
        names.push_back(value.first);
    return names;
}

} // namespace

TEST_F(OptionsRegistry, LoadOnAnEmptyRegistryWritesEveryDefaultInOrderWhateverTheLocale) {
    // Under a locale with comma decimals the file must still show points, e.g. Volume as
    // "1.000000", so the formatting cannot follow the global locale.
    const CommaLocale comma;
    Options options(settings);
    // No registry file exists yet, so Load writes every default and still reports success.
    ASSERT_TRUE(options.Load());

    const Values expected = ExpectedDefaults(install);
    // Checks the list itself first, so a change in its length shows up here before the entry
    // comparisons.
    ASSERT_EQ(expected.size(), 120u);
    const Values stored = StoredValues(file);
    ASSERT_EQ(stored.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(stored[i], expected[i]);
    }
    // The file holds the escaped form with two backslashes; the table holds one.
    EXPECT_EQ(options.mPathTable[PathTable::DataPath], "\\data");
    EXPECT_EQ(options.mPathTable[PathTable::MapPath], (install + "\\data\\map").c_str());
    // The stored text has six decimals, yet the value in memory keeps the full 0.008726646.
    EXPECT_FLOAT_EQ(options.mMouseRadiansPerPixel, 0.008726646f);
    // The default comes from the environment variable that ScopedPassword set.
    EXPECT_EQ(options.mMultiplayerPassword, kPassword);
}

TEST_F(OptionsRegistry, ThePasswordIsKeptInAnOwnerOnlyFileAndNeverLogged) {
    LogCapture log;
    // Unreadable values make Load log, the password among them.
    Store({{"MultiplayerPassword", "dword:00000001"}, {"Volume", "dword:00000001"}});
    {
        // Both values are stored as dwords where texts are expected, so Load fails and logs about
        // them, the password value included.
        Options options(settings);
        EXPECT_FALSE(options.Load());
    }
    // Removing the file makes the next Load create it afresh, and that is when its mode is set.
    std::filesystem::remove(file);
    {
        Options options(settings);
        EXPECT_TRUE(options.Load());
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Only the owner read and write bits may be set, since the password is stored as plain quoted
    // text, as the next check shows.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(qvtest::ReadFileBytes(file).find(Quoted(kPassword)), std::string::npos);

    // The log must not be empty, or the loop below would pass with nothing checked.
    EXPECT_FALSE(log.Lines().empty());
    for (const std::string& line : log.Lines()) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find(kPassword), std::string::npos);
    }
}

TEST_F(OptionsRegistry, PlayerAndClanNamesAreCutToTheirOwnFirst32Characters) {
    const std::string player = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    const std::string clan = "abcdefghijklmnopqrstuvwxyz!#$%&'()*+,-./";
    // Both texts are 40 characters, 8 over the limit.
    ASSERT_EQ(player.size(), 40u);
    ASSERT_EQ(clan.size(), 40u);
    Store({{"MultiplayerPlayerName", Quoted(player)}, {"MultiplayerClanName", Quoted(clan)}});
    const std::string before = qvtest::ReadFileBytes(file);

    Options options(settings);
    ASSERT_TRUE(options.Load());
    // Each name is cut to its own first 32 characters.
    EXPECT_EQ(options.mMultiplayerPlayerName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    EXPECT_EQ(options.mMultiplayerClanName, "abcdefghijklmnopqrstuvwxyz!#$%&'");
    // Load leaves the file as it was, so the cut names are not written back.
    EXPECT_EQ(qvtest::ReadFileBytes(file), before);
}

TEST_F(OptionsRegistry, BoolTextsOtherThanTrueOrFalseLeaveTheDefault) {
    // Matching ignores case: "true" sets FullScreen, whose default is FALSE, and "False" clears
    // GoreOn, whose default is TRUE. "yes" and "1" leave MovieOn and InvertMouse at their
    // defaults.
    Store({{"Movie On", "\"yes\""},
           {"FullScreen", "\"true\""},
           {"GoreOn", "\"False\""},
           {"InvertMouse", "\"1\""}});
    Options options(settings);
    // Unmatched texts do not fail the load.
    ASSERT_TRUE(options.Load());
    EXPECT_TRUE(options.mMovieOn);
    EXPECT_TRUE(options.mFullScreen);
    EXPECT_FALSE(options.mGoreOn);
    EXPECT_FALSE(options.mInvertMouse);
}

TEST_F(OptionsRegistry, UnreadableValuesFailTheLoadKeepTheirDefaultsAndStayStored) {
    const CommaLocale comma;
    // 44 bytes over kMaxTextBytes, plus the two quotes.
    const std::string longPath = "\"" + std::string(Registry::kMaxTextBytes + 44, 'p') + "\"";
    // MaxFrameRate goes in as hex(4) data of only two bytes, and GammaValue is valid so it can
    // show that loading went on.
    Store({{"MapPath", longPath}, {"MaxFrameRate", "hex(4):3c,00"}, {"GammaValue", "\"2.250000\""}});
    const std::string before = qvtest::ReadFileBytes(file);

    Options options(settings);
    EXPECT_FALSE(options.Load());
    EXPECT_EQ(options.mPathTable[PathTable::MapPath], (install + "\\data\\map").c_str());
    // Each failed value keeps its default, e.g. 60 for MaxFrameRate.
    EXPECT_EQ(options.mMaxFrameRate, 60);
    // Loading went on past the failures.
    EXPECT_EQ(options.mGammaValue, 2.25f);
    // A value that could not be read is neither replaced nor removed in the file.
    EXPECT_EQ(qvtest::ReadFileBytes(file), before);
}

TEST_F(OptionsRegistry, AFailedDisplayValueEndsTheLoadAtOnce) {
    for (const char* failing : {"UsePrimaryDisplay", "UseDisplayDeviceGuid", "DisplayDeviceGuid"}) {
        SCOPED_TRACE(failing);
        // Stored as another kind: a number for the flags, a text for the GUID.
        std::map<std::string, std::string> changes = {{failing, "dword:00000001"}};
        if (std::string(failing) == "DisplayDeviceGuid")
            changes[failing] = "\"not a guid\"";
        bool after = false;
        for (const auto& [name, data] : ExpectedDefaults(install)) {
            // Every value after the failing one is dropped from the file, so a load that went on
            // would write those values back.
            if (after)
                changes[name] = "";
            // after turns true at the failing name itself, so only the values that follow it are
            // dropped.
            after = after || name == failing;
        }
        Store(changes);

        Options options(settings);
        // MaxFrameRate follows the display values in the list, so it is among those dropped;
        // keeping 99 shows Load never reached it.
        options.mMaxFrameRate = 99;
        EXPECT_FALSE(options.Load());
        EXPECT_EQ(options.mMaxFrameRate, 99);
        const std::vector<std::string> names = Names(StoredValues(file));
        // The failing value is last in the file.
        EXPECT_EQ(names.back(), failing); // nothing after it was written
    }
}

TEST_F(OptionsRegistry, DetailLevelDefaultsToOneAndIsStoredOnlyWhenRead) {
    // DetailLevel is removed from the file.
    Store({{"DetailLevel", ""}});
    {
        Options options(settings);
        // Preset to 3 so the 1 checked below must come from Load.
        options.mDetailLevel = 3;
        ASSERT_TRUE(options.Load());
        EXPECT_EQ(options.mDetailLevel, 1);
        // The missing value is appended at the end of the key.
        EXPECT_EQ(StoredValues(file).back(),
                  (std::pair<std::string, std::string>("DetailLevel", "dword:00000001")));
    }
    // A text where a dword is expected.
    Store({{"DetailLevel", "\"2\""}});
    {
        Options options(settings);
        options.mDetailLevel = 3;
        EXPECT_FALSE(options.Load());
        // Unlike a missing value, an unreadable one leaves the preset 3 in place.
        EXPECT_EQ(options.mDetailLevel, 3);
    }
}

TEST_F(OptionsRegistry, SaveWritesRecordMissionAndMaxFrameRateSecondAndThirdAndUserPathAfterModsPath) {
    Options options(settings);
    // Save runs with no file present and no Load before it.
    ASSERT_TRUE(options.Save());
    const std::vector<std::string> names = Names(StoredValues(file));
    // 120 load values plus UserPath, which Load does not write.
    ASSERT_EQ(names.size(), 121u);
    const std::vector<std::string> first(names.begin(), names.begin() + 4);
    // Save writes RecordMission and MaxFrameRate right after Movie On, while Load writes them near
    // the end.
    EXPECT_EQ(first, (std::vector<std::string>{"Movie On", "RecordMission", "MaxFrameRate", "Sounds On"}));
    const auto mods = std::find(names.begin(), names.end(), "ModsPath");
    ASSERT_NE(mods, names.end());
    EXPECT_EQ(*(mods + 1), "UserPath");
    EXPECT_EQ(names.back(), "DetailLevel");

    // Everything else keeps the load order.
    std::vector<std::string> rest = Names(ExpectedDefaults(install));
    // std::erase removes every element equal to the name.
    std::erase(rest, "RecordMission");
    std::erase(rest, "MaxFrameRate");
    std::vector<std::string> saved = names;
    std::erase(saved, "RecordMission");
    std::erase(saved, "MaxFrameRate");
    std::erase(saved, "UserPath");
    // With the moved and added names taken out, the save order matches the load order.
    EXPECT_EQ(saved, rest);
}

TEST(Options, WithoutACurrentDirectoryLogsAndUsesTheBuiltInInstallation) {
    qvtest::TempDir dir;
    // Kept to get back out of the directory that is about to be removed.
    const auto old = std::filesystem::current_path();
    std::filesystem::create_directories(dir / "gone");
    std::filesystem::current_path(dir / "gone");
    // Removing the directory while it is current makes the constructor's query for the current
    // directory fail.
    std::filesystem::remove(dir / "gone");
    LogCapture log;
    std::optional<Options> options;
    // Constructed after LogCapture starts, so the constructor's log lines are captured.
    options.emplace();
    // Restored before any ASSERT can return, so later tests run in a directory that exists.
    std::filesystem::current_path(old);

    // One line for the error and one naming the built-in folder.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].rfind("OPTIONS: Error getting current directory: ", 0), 0u);
    EXPECT_EQ(log.Lines()[1], "OPTIONS: Using default of C:\\develop\\varnek\\release\n");
    EXPECT_EQ(options->mPathTable[PathTable::InstallationPath], "C:\\develop\\varnek\\release");
    // The data paths come from the built-in installation folder, just as they would from the
    // current one.
    EXPECT_EQ(options->mPathTable[PathTable::MapPath], "C:\\develop\\varnek\\release\\data\\map");
}

TEST(Options, TheLanguageListFollowsTheLanguageOption) {
    Options options;
    // Index 0 matches the default Language value of 0.
    EXPECT_EQ(options.mLanguageList.CurrentIndex(), 0);
    options.mLanguage = 2;
    // Setting mLanguage alone moves the list's current index, with no other call.
    EXPECT_EQ(options.mLanguageList.CurrentIndex(), 2);
    EXPECT_EQ(options.mRegistryKey, "Software\\Parlowe\\Tesmark");
}

namespace {

// Keeps the captured log lines that contain part anywhere.
std::vector<std::string> LinesWith(const std::vector<std::string>& lines, const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    }
    return found;
}

std::size_t LineNumberOf(const std::string& text, const std::string& line) {
    const std::vector<std::string> lines = qvtest::TextLines(text);
    // Gives a 1-based line number; a line that is not found gives the line count plus one.
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin()) + 1;
}

} // namespace

// The data loss this guards against: a key header without its closing bracket made the reader
// skip the key, Load write 120 defaults under a new header and report success.
TEST_F(OptionsRegistry, ADamagedKeyHeaderFailsTheLoadAndLeavesTheFileAsItWas) {
    // GammaValue is changed so that a Load that read the key would show it.
    Store({{"GammaValue", "\"2.250000\""}});
    std::string text = qvtest::ReadFileBytes(file);
    // Cuts the header's closing bracket and nothing else.
    text.replace(text.find(kKeyHeader), kKeyHeader.size(), kKeyHeader.substr(0, kKeyHeader.size() - 1));
    qvtest::WriteFileBytes(file, text);

    LogCapture log;
    Options options(settings);
    EXPECT_FALSE(options.Load());
    // The whole file, including its 120 values, stays byte for byte as it was.
    EXPECT_EQ(qvtest::ReadFileBytes(file), text);
    // Gamma keeps its default 1.5, so none of the key's values was read.
    EXPECT_EQ(options.mGammaValue, 1.5f);
    // The header is line 3, the class line 4 and the 120 values lines 5 to 124.
    const std::vector<std::string> expected = {
        "REGISTRY: " + file.string() +
            " lines 3-124: a key header without its closing bracket; the key's lines are kept as they are "
            "and not "
            "read\n",
        "REGISTRY: The key HKEY_LOCAL_MACHINE\\Software\\Parlowe\\Tesmark in the registry file " +
            file.string() + " is not used: its header at line 3 cannot be read\n",
    };
    // Exactly these two lines: one from the reader naming the damaged lines, and one saying the
    // key is not used.
    EXPECT_EQ(log.Lines(), expected);
}

// Lines the reader cannot take stay in their places while the missing values are written; the
// values they hold keep their defaults and fail the load, each line logged with its number.
TEST_F(OptionsRegistry, DamagedLinesAreKeptAndReportedWhileMissingValuesAreWritten) {
    // The backslash before the final quote escapes it, so the text never ends.
    const std::string mapPath = R"("MapPath"="C:\games\data\")";
    // Nine hex digits, one more than a dword holds.
    const std::string frameRate = R"("MaxFrameRate"=dword:00000003c)";
    // Missing its closing quote.
    const std::string resolution = R"("VideoResolution"="800x600)";
    // The damaged lines stand in the place of the first three values. GoreOn is left out so Load
    // must write it, and GammaValue shows that good values are still read.
    Store({{"MapPath", ""},
           {"MaxFrameRate", ""},
           {"VideoResolution", ""},
           {"GoreOn", ""},
           {"GammaValue", "\"2.250000\""}});
    std::string text = qvtest::ReadFileBytes(file);
    // Goes before the first value, just after the class line, together with a hand-written comment
    // line.
    text.insert(text.find("\"Movie On\""), "; my settings, edited by hand\n" + mapPath + "\n");
    // Two more damaged lines go just before the last value.
    text.insert(text.find("\"DetailLevel\""), frameRate + "\n" + resolution + "\n");
    qvtest::WriteFileBytes(file, text);

    LogCapture log;
    Options options(settings);
    EXPECT_FALSE(options.Load());
    EXPECT_EQ(options.mPathTable[PathTable::MapPath], (install + "\\data\\map").c_str());
    EXPECT_EQ(options.mMaxFrameRate, 60);
    EXPECT_EQ(options.mVideoResolution, "640x480");
    EXPECT_EQ(options.mGammaValue, 2.25f);
    // GoreOn was missing from the file, so it takes its default TRUE.
    EXPECT_TRUE(options.mGoreOn);

    const std::string after = qvtest::ReadFileBytes(file);
    // Each line of the edited text survives, damaged ones included.
    EXPECT_TRUE(qvtest::EveryLineKept(text, after));
    EXPECT_NE(after.find("\"GoreOn\"=\"TRUE\"\n"), std::string::npos);
    // A damaged line counts as present, so no default MapPath line is added beside it.
    EXPECT_EQ(after.find("\"MapPath\"=\"" + install), std::string::npos);
    // The damaged frame rate has seven zeros before 3c, so this search can only find a newly
    // written default.
    EXPECT_EQ(after.find("\"MaxFrameRate\"=dword:0000003c"), std::string::npos);

    for (const std::string& line : {mapPath, frameRate, resolution}) {
        SCOPED_TRACE(line);
        const std::string where =
            "REGISTRY: " + file.string() + " line " + std::to_string(LineNumberOf(text, line)) + ": ";
        EXPECT_EQ(LinesWith(log.Lines(), where).size(), 1u);
    }
    EXPECT_EQ(LinesWith(log.Lines(), "REGISTRY: ").size(), 3u);
    // Options also reports each of the three values once as unreadable.
    EXPECT_EQ(LinesWith(log.Lines(), "OPTIONS: Could not read registry value ").size(), 3u);
}

TEST_F(OptionsRegistry, AFileThatCannotBeWrittenGivesOneLineNamingItAndTheReason) {
    // A file holding only the format line lacks the whole key, so Load has to write it.
    qvtest::WriteFileBytes(file, "REGEDIT4\n");
    ::chmod(file.c_str(), 0444);
    {
        LogCapture log;
        Options options(settings);
        // The read-only mode makes that write fail, and the failure fails the load.
        EXPECT_FALSE(options.Load());
        ASSERT_EQ(log.Lines().size(), 1u);
        // The message starts with the file name; the rest gives the reason.
        EXPECT_EQ(
            log.Lines()[0].rfind("REGISTRY: Could not write the registry file " + file.string() + ": ", 0),
            0u)
            << log.Lines()[0];
        // The failed write leaves the file untouched.
        EXPECT_EQ(qvtest::ReadFileBytes(file), "REGEDIT4\n");
    }
    // A full file needs no write.
    ::chmod(file.c_str(), 0600);
    // Store writes a complete file, once the mode above lets it.
    Store({});
    ::chmod(file.c_str(), 0444);
    LogCapture log;
    Options options(settings);
    // Nothing is missing, so Load writes nothing and the read-only mode causes no failure.
    EXPECT_TRUE(options.Load());
    EXPECT_TRUE(log.Lines().empty());
    ::chmod(file.c_str(), 0600);
}

// A user may copy a Windows export of the key: both of its encodings are read, and the values
// the program adds are written in the file's own encoding.
TEST_F(OptionsRegistry, AWindowsExportIsReadInEitherEncodingAndWrittenBackInKind) {
    // The lines are built in UTF-16; copying each narrow line widens it char by char, which works
    // because the lines are ASCII.
    std::u16string values;
    for (const auto& [name, data] : ExpectedDefaults(install)) {
        std::string line = Quoted(name) + "=" + data;
        if (name == "Language")
            line = "\"Language\"=dword:00000001";
        // GoreOn is left out so Load has to add it; the player name is added later with a
        // non-ASCII character.
        if (name == "GoreOn" || name == "MultiplayerPlayerName")
            continue;
        values += std::u16string(line.begin(), line.end()) + u"\r\n";
    }
    // A Windows export header with CRLF line ends and the key path in upper case, whose values
    // must still be read.
    const std::u16string head = u"Windows Registry Editor Version 5.00\r\n\r\n"
                                u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Parlowe\\Tesmark]\r\n";
    const std::u16string player = u"\"MultiplayerPlayerName\"=\"Zo\u00eb\"\r\n";
    const std::u16string exported = head + values + player + u"\r\n";
    // GoreOn goes after the last value and before the closing blank line, ending in CRLF like the
    // rest.
    const std::u16string expected = head + values + player + u"\"GoreOn\"=\"TRUE\"\r\n\r\n";

    struct Case {
        const char* what;
        std::string (*encode)(std::u16string_view);
    };
    // Each case encodes both the input and the expected output the same way, so the written file
    // must keep the input's encoding and any byte-order mark.
    const Case cases[] = {
        {"UTF-16", [](std::u16string_view t) { return qvtest::Utf16WithMark(t); }},
        {"UTF-8", [](std::u16string_view t) { return qvtest::Utf8Of(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::WriteFileBytes(file, c.encode(exported));
        Options options(settings);
        EXPECT_TRUE(options.Load());
        EXPECT_EQ(options.mLanguage, 1);
        // The code point U+00EB becomes one char of value 0xEB in the narrow string.
        EXPECT_EQ(options.mMultiplayerPlayerName, "Zo\xeb");
        EXPECT_EQ(options.mPathTable[PathTable::MapPath], (install + "\\data\\map").c_str());
        // Compares bytes, so line ends, encoding and value order must all match.
        EXPECT_EQ(qvtest::ReadFileBytes(file), c.encode(expected));
    }
}
