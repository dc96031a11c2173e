/*
 * Tests Registry, which keeps values in a text file in exported registry format. The RegistryStore
 * fixture points the Registry at registry.reg in a temporary directory through ScopedRegistryFile.
 * Store writes raw value lines after the header, and Bytes returns the whole file for
 * byte-for-byte checks. The cases show that a missing value is added with its default, that a
 * stored value is read without a rewrite, that a value present but unreadable fails and is kept,
 * that file failures are logged once, and that a Batch reads the file once. Smaller tests cover
 * the bool text conversion and GameSettings defaults.
 */
#include "foundation/Registry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <locale>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>

#include "foundation/GameSettings.h"
#include "foundation/String.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RegistryText.h"
#include "tests/support/TestSupport.h"

namespace {

// The key most tests use; kHeader holds its section line.
const char* const kSubKey = "Software\\T";
// Store puts this before every list of values: the format line, a blank line, the section and its
// class comment.
const std::string kHeader = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\T]\n;Class=\"Dorvik Values\"\n";

using CommaLocale = qvtest::ScopedCommaLocale;

struct RegistryStore : testing::Test {
    qvtest::TempDir dir;
    std::filesystem::path file = dir / "registry.reg";
    // Declared after file, so file is set before the Registry is pointed at it for the fixture's
    // lifetime.
    qvtest::ScopedRegistryFile scoped{file};
    Registry registry;

    // Replaces the whole file, header included, so each case starts from exactly these lines.
    void Store(const std::string& values) { qvtest::WriteFileBytes(file, kHeader + values); }
    std::string Bytes() const { return qvtest::ReadFileBytes(file); }
};

} // namespace

TEST_F(RegistryStore, MissingBoolIsWrittenAsTRUEAndReadsTrue) {
    bool value = false;
    // With only the header present, ReadBool succeeds, sets value to the default and appends the
    // value as the text TRUE.
    ASSERT_TRUE(registry.ReadBool(kSubKey, "Flag", value, true));
    EXPECT_TRUE(value);
    EXPECT_EQ(Bytes(), kHeader + "\"Flag\"=\"TRUE\"\n\n");
}

TEST_F(RegistryStore, ReadingUnderAMissingSubKeyCreatesItWithItsClassText) {
    Store("\"Other\"=\"x\"\n");
    uint32_t number = 0;
    // The missing section is appended after the existing one, with the same class comment, and the
    // default is stored as a dword.
    ASSERT_TRUE(registry.ReadDword("Software\\Fresh\\Key", "Count", number, 7));
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(Bytes(), kHeader + "\"Other\"=\"x\"\n\n" + "[HKEY_LOCAL_MACHINE\\Software\\Fresh\\Key]\n" +
                           ";Class=\"Dorvik Values\"\n\"Count\"=dword:00000007\n\n");
}

TEST_F(RegistryStore, StoredBoolTextsCompareWithoutCase) {
    struct Case {
        const char* stored;
        bool from;
        bool expected;
    };
    // true and false match in any case. Any other text leaves value as it was, including 1, yes,
    // the empty string and TRUE followed by a space. The default !c.from is never used, because
    // the value exists, and the file stays unchanged.
    const Case cases[] = {
        {"true", false, true},  {"True", false, true}, {"TRUE", false, true},   {"false", true, false},
        {"fAlSe", true, false}, {"1", false, false},   {"1", true, true},       {"yes", true, true},
        {"yes", false, false},  {"", true, true},      {"TRUE ", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.from ? " from true" : " from false"));
        Store(std::string("\"Flag\"=\"") + c.stored + "\"\n");
        const std::string before = Bytes();
        bool value = c.from;
        EXPECT_TRUE(registry.ReadBool(kSubKey, "Flag", value, !c.from));
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(Bytes(), before);
    }
}

TEST_F(RegistryStore, FloatsAreStoredAsPercentFTextAndReadAsDecimalsWhateverTheLocale) {
    // A decimal-comma locale for the whole test, to show that writing and reading do not follow
    // it.
    const CommaLocale comma;
    // Writes, and a missing read's default, each append a line in %f form with six decimals, so
    // 0.008726646 is stored as 0.008727.
    ASSERT_TRUE(registry.WriteFloat(kSubKey, "Half", 0.5f));
    float missing = 0.0f;
    ASSERT_TRUE(registry.ReadFloat(kSubKey, "Gamma", missing, 1.5f));
    EXPECT_EQ(missing, 1.5f);
    ASSERT_TRUE(registry.WriteFloat(kSubKey, "Small", 0.008726646f));
    ASSERT_TRUE(registry.WriteFloat(kSubKey, "Negative", -2.25f));
    EXPECT_EQ(Bytes(), kHeader + "\"Half\"=\"0.500000\"\n\"Gamma\"=\"1.500000\"\n\"Small\"=\"0.008727\"\n" +
                           "\"Negative\"=\"-2.250000\"\n\n");

    struct Case {
        const char* stored;
        float expected;
    };
    // The usual decimal conversion: leading blanks, a number prefix, 0 for no number.
    const Case cases[] = {{"0.5", 0.5f}, {"2.25", 2.25f}, {"  2.5e1xyz", 25.0f},
                          {"abc", 0.0f}, {"", 0.0f},      {"1,5", 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Store(std::string("\"F\"=\"") + c.stored + "\"\n");
        float value = -1.0f;
        // Every stored text succeeds, even one with no number, so the default 9.0 is never used.
        EXPECT_TRUE(registry.ReadFloat(kSubKey, "F", value, 9.0f));
        // 1,5 reads as 1: the comma ends the number even under the comma locale.
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(RegistryStore, NumbersAndGuidsRoundTripThroughTheirStoredForms) {
    ASSERT_TRUE(registry.WriteDword(kSubKey, "N", 0xfffffffeu));
    // The sixteen bytes are stored as a hex list in the same order.
    const Guid guid = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                       0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    ASSERT_TRUE(registry.WriteGuid(kSubKey, "G", guid));
    EXPECT_EQ(Bytes(), kHeader + "\"N\"=dword:fffffffe\n" +
                           "\"G\"=hex:00,11,22,33,44,55,66,77,88,99,aa,bb,cc,dd,ee,ff\n\n");
    uint32_t number = 0;
    Guid read{};
    EXPECT_TRUE(registry.ReadDword(kSubKey, "N", number, 1));
    EXPECT_TRUE(registry.ReadGuid(kSubKey, "G", read, Guid{}));
    EXPECT_EQ(number, 0xfffffffeu);
    EXPECT_EQ(read, guid);
}

TEST_F(RegistryStore, ExistingTextIsReadWithoutWritingAnything) {
    // The stored text escapes backslash and quote with a backslash, and the read removes the
    // escapes. The value is looked up as name against the stored Name, so names match regardless
    // of case.
    Store("\"Name\"=\"C:\\\\x \\\"y\\\"\"\n");
    const std::string before = Bytes();
    String value("old");
    ASSERT_TRUE(registry.ReadString(kSubKey, "name", value, String("default")));
    EXPECT_EQ(value, "C:\\x \"y\"");
    EXPECT_EQ(Bytes(), before);
}

// A value that exists but does not fit its kind fails the read and is never replaced by the
// default.
TEST_F(RegistryStore, UnreadableValueFailsTheReadAndStaysStored) {
    const std::string longText(Registry::kMaxTextBytes, 'x'); // with its terminator one byte past the limit
    struct Case {
        const char* what;
        std::string stored;
        std::function<bool(Registry&)> readLeavesResult; // true when the read failed, result kept
    };
    // Each kind refuses another stored type: a dword is neither text nor bool, text and plain
    // binary are not a dword, a dword must be four bytes, a Guid exactly sixteen, and hex(2)
    // expandable text is not plain text.
    const Case cases[] = {
        {"long text as text", "\"V\"=\"" + longText + "\"\n",
         [](Registry& r) {
             String s("kept");
             return !r.ReadString(kSubKey, "V", s, String("default")) && s == "kept";
         }},
        {"long text as bool", "\"V\"=\"" + longText + "\"\n",
         [](Registry& r) {
             bool b = false;
             return !r.ReadBool(kSubKey, "V", b, true) && !b;
         }},
        {"long text as float", "\"V\"=\"" + longText + "\"\n",
         [](Registry& r) {
             float f = 3.0f;
             return !r.ReadFloat(kSubKey, "V", f, 1.0f) && f == 3.0f;
         }},
        {"number as text", "\"V\"=dword:00000001\n",
         [](Registry& r) {
             String s("kept");
             return !r.ReadString(kSubKey, "V", s, String("default")) && s == "kept";
         }},
        {"number as bool", "\"V\"=dword:00000001\n",
         [](Registry& r) {
             bool b = false;
             return !r.ReadBool(kSubKey, "V", b, true) && !b;
         }},
        {"text as number", "\"V\"=\"60\"\n",
         [](Registry& r) {
             uint32_t n = 5;
             return !r.ReadDword(kSubKey, "V", n, 60) && n == 5;
         }},
        {"two-byte number", "\"V\"=hex(4):3c,00\n",
         [](Registry& r) {
             uint32_t n = 5;
             return !r.ReadDword(kSubKey, "V", n, 60) && n == 5;
         }},
        {"binary as number", "\"V\"=hex:3c,00,00,00\n",
         [](Registry& r) {
             uint32_t n = 5;
             return !r.ReadDword(kSubKey, "V", n, 60) && n == 5;
         }},
        {"short guid", "\"V\"=hex:01,02,03\n",
         [](Registry& r) {
             Guid g{};
             return !r.ReadGuid(kSubKey, "V", g, Guid{9}) && g == Guid{};
         }},
        {"long guid", "\"V\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10\n",
         [](Registry& r) {
             Guid g{};
             return !r.ReadGuid(kSubKey, "V", g, Guid{9}) && g == Guid{};
         }},
        {"expandable text as text", "\"V\"=hex(2):61,00\n",
         [](Registry& r) {
             String s("kept");
             return !r.ReadString(kSubKey, "V", s, String("default")) && s == "kept";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.stored);
        const std::string before = Bytes();
        EXPECT_TRUE(c.readLeavesResult(registry));
        // A failed read never writes the default back.
        EXPECT_EQ(Bytes(), before);
    }
}

TEST_F(RegistryStore, TextsLongerThanTheReadBufferAreRefusedNotCut) {
    // kMaxTextBytes - 1 characters plus the terminator exactly fill the read buffer, the longest
    // text that reads back.
    const std::string fits(Registry::kMaxTextBytes - 1, 'a');
    const std::string tooLong(Registry::kMaxTextBytes, 'b');
    Store("\"Fits\"=\"" + fits + "\"\n");
    String value;
    ASSERT_TRUE(registry.ReadString(kSubKey, "Fits", value, String("")));
    EXPECT_EQ(value, fits.c_str());

    // Written so it could never be read back: refused, and nothing is stored.
    const std::string before = Bytes();
    // A text of kMaxTextBytes characters is refused by WriteString. Used as a missing value's
    // default it makes ReadString fail instead of storing it, and result is left as it was.
    EXPECT_FALSE(registry.WriteString(kSubKey, "Long", String(tooLong.c_str())));
    String result("kept");
    EXPECT_FALSE(registry.ReadString(kSubKey, "Missing", result, String(tooLong.c_str())));
    EXPECT_EQ(result, "kept");
    EXPECT_EQ(Bytes(), before);
}

TEST_F(RegistryStore, AFileThatIsNotARegistryIsNeitherReadNorOverwritten) {
    qvtest::WriteFileBytes(file, "some other file\n");
    String text("kept");
    bool flag = false;
    // Without the expected format line every read and write fails, outputs stay as they were, and
    // the file is not touched.
    EXPECT_FALSE(registry.ReadString(kSubKey, "A", text, String("default")));
    EXPECT_FALSE(registry.ReadBool(kSubKey, "B", flag, true));
    EXPECT_FALSE(registry.WriteDword(kSubKey, "C", 1));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(flag);
    EXPECT_EQ(Bytes(), "some other file\n");
}

TEST(BoolText, ConvertsBothWays) {
    String text;
    BoolToString(true, text);
    EXPECT_EQ(text, "TRUE");
    BoolToString(false, text);
    EXPECT_EQ(text, "FALSE");
    bool value = true;
    StringToBool(String(), value); // a String without text
    // A String without text leaves value unchanged.
    EXPECT_TRUE(value);
    StringToBool(String("False"), value);
    EXPECT_FALSE(value);
}

TEST(GameSettings, DefaultPasswordComesFromTheEnvironment) {
    const char* old = std::getenv(GameSettings::kPasswordVariable);
    // Keeps the variable's old value, if any, so it can be put back at the end.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;

    ::setenv(GameSettings::kPasswordVariable, "QWERTY", 1);
    EXPECT_EQ(GameSettings().mMultiplayerPassword, "QWERTY");
    ::unsetenv(GameSettings::kPasswordVariable);
    // With the variable unset, the default password is empty.
    EXPECT_EQ(GameSettings().mMultiplayerPassword, "");

    if (saved)
        ::setenv(GameSettings::kPasswordVariable, saved->c_str(), 1);
}

TEST(GameSettings, HoldsTheBuiltInDefaults) {
    // Instance returns one shared GameSettings; the checks cover text defaults, an angle in
    // radians, and the forward, up and right axes along z, y and x.
    const GameSettings& settings = GameSettings::Instance();
    EXPECT_EQ(settings.mRegistryPath, "Software\\Parlowe\\Tesmark");
    EXPECT_EQ(settings.mMultiplayerPlayerName, "JOHN DOE");
    EXPECT_EQ(settings.mGadgetNames[0], "Flashbang");
    EXPECT_EQ(settings.mGadgetNames[1], "FragGrenade");
    EXPECT_EQ(settings.mInstallTypes[2], "Minimal");
    // 15 degrees converted to radians.
    EXPECT_FLOAT_EQ(settings.mInitialTilt, 15.0f * 3.14159265f / 180.0f);
    EXPECT_EQ(settings.mForwardVector.z, 1.0f);
    EXPECT_EQ(settings.mUpVector.y, 1.0f);
    EXPECT_EQ(settings.mRightVector.x, 1.0f);
    EXPECT_TRUE(settings.mBuildNavigationGraph);
}

// A value that is in the file but cannot be read fails its read, is never replaced by the
// default, and its line survives the writes of other values; the line is logged once, with
// the file and its line number.
TEST_F(RegistryStore, AValueThatCannotBeReadKeepsItsLineThroughLaterWrites) {
    struct Case {
        const char* what;
        const char* line;
        std::function<bool(Registry&)> readFails;
    };
    const auto text = [](Registry& r) {
        String s("kept");
        return !r.ReadString(kSubKey, "V", s, String("default")) && s == "kept";
    };
    const auto number = [](Registry& r) {
        uint32_t n = 5;
        return !r.ReadDword(kSubKey, "V", n, 60) && n == 5;
    };
    // The parser cannot take these lines: an unclosed quote, a trailing backslash that escapes the
    // closing quote, nine hex digits for a dword, and a hex item that is not hex.
    const Case cases[] = {
        {"missing closing quote", R"("V"="C:\games)", text},
        {"path ending in \\\"", R"("V"="C:\games\data\")", text},
        {"nine-digit dword", R"("V"=dword:00000003c)", number},
        {"broken hex list", R"("V"=hex:3c,zz,00)", number},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::LogCapture log;
        // A comment line before the bad line and a readable value after it show what a rewrite
        // keeps.
        Store(std::string("; the user's note\n") + c.line + "\n\"After\"=\"x\"\n\n");
        const std::string before = Bytes();
        EXPECT_TRUE(c.readFails(registry));
        // A bad line in an otherwise readable file is not a file failure.
        EXPECT_FALSE(registry.FileFailed());
        EXPECT_EQ(Bytes(), before);

        bool flag = false;
        ASSERT_TRUE(registry.ReadBool(kSubKey, "Missing", flag, true));
        // Both the read that adds Missing and this write rewrite the file. The note and the bad
        // line stay, After's text becomes a dword in place, and Missing stays appended last.
        ASSERT_TRUE(registry.WriteDword(kSubKey, "After", 7));
        EXPECT_EQ(Bytes(), kHeader + "; the user's note\n" + c.line + "\n\"After\"=dword:00000007\n" +
                               "\"Missing\"=\"TRUE\"\n\n");

        // One log line, although the read, the ReadBool and the write all read the file.
        ASSERT_EQ(log.Lines().size(), 1u);
        // The reported line counts the four header lines and the note, so the bad value is the
        // sixth.
        EXPECT_EQ(log.Lines()[0].rfind("REGISTRY: " + file.string() + " line 6: ", 0), 0u) << log.Lines()[0];
    }
}

// Failures of the file itself are logged once each, naming the file and the reason, however
// many values fail with them.
TEST_F(RegistryStore, AFileThatCannotBeWrittenOrReadIsLoggedOnceWithTheReason) {
    {
        qvtest::LogCapture log;
        Store("\"Kept\"=\"x\"\n");
        ::chmod(file.c_str(), 0444);
        String text;
        for (const char* name : {"A", "B", "C"}) {
            // The file is read-only, so the default for each missing value cannot be written; the
            // read fails and FileFailed is set.
            EXPECT_FALSE(registry.ReadString(kSubKey, name, text, String("d")));
            EXPECT_TRUE(registry.FileFailed());
        }
        // A value that exists needs no write, so it reads and FileFailed is cleared.
        EXPECT_TRUE(registry.ReadString(kSubKey, "Kept", text, String("d")));
        EXPECT_FALSE(registry.FileFailed());
        EXPECT_EQ(text, "x");
        // Three failed writes give one log line.
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string expected = "REGISTRY: Could not write the registry file " + file.string() + ": ";
        EXPECT_EQ(log.Lines()[0].rfind(expected, 0), 0u) << log.Lines()[0];
        // No value was added and no blank line was appended, so the file is unchanged.
        EXPECT_EQ(Bytes(), kHeader + "\"Kept\"=\"x\"\n");
        ::chmod(file.c_str(), 0600);
    }
    {
        qvtest::LogCapture log;
        // The parent of this path is an ordinary file, so opening fails with ENOTDIR.
        const auto blocked = dir / "blocker" / "registry.reg";
        qvtest::WriteFileBytes(dir / "blocker", "not a folder");
        qvtest::ScopedRegistryFile elsewhere(blocked);
        uint32_t n = 0;
        EXPECT_FALSE(registry.ReadDword(kSubKey, "A", n, 1));
        EXPECT_FALSE(registry.WriteDword(kSubKey, "B", 1));
        // A failed read and a failed write give one line, ending with the system message for
        // ENOTDIR.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], "REGISTRY: Could not read the registry file " + blocked.string() + ": " +
                                      std::error_code(ENOTDIR, std::generic_category()).message() + "\n");
    }
    {
        qvtest::LogCapture log;
        // Letters each followed by a zero byte, with no byte-order mark, are refused rather than
        // parsed.
        qvtest::WriteFileBytes(file, std::string("R\0E\0G\0", 6));
        String text;
        EXPECT_FALSE(registry.ReadString(kSubKey, "A", text, String("d")));
        EXPECT_FALSE(registry.ReadString(kSubKey, "B", text, String("d")));
        EXPECT_TRUE(registry.FileFailed());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], "REGISTRY: Could not read the registry file " + file.string() +
                                      ": UTF-16 text without a byte-order mark\n");
    }
}

// Within a batch the file is read once: a change made behind its back is not seen, while every
// value written still replaces the file at once.
TEST_F(RegistryStore, ABatchReadsTheFileOnceAndWritesEachValue) {
    Store("\"A\"=\"first\"\n");
    String text;
    {
        // The Batch lasts until the end of this block, and the file is read only once while it
        // exists.
        const Registry::Batch batch(registry);
        ASSERT_TRUE(registry.ReadString(kSubKey, "A", text, String("d")));
        EXPECT_EQ(text, "first");
        ASSERT_TRUE(registry.ReadString(kSubKey, "B", text, String("b")));
        // The missing B is written to the file at once, even inside the batch.
        EXPECT_EQ(Bytes(), kHeader + "\"A\"=\"first\"\n\"B\"=\"b\"\n");
        // Store changes the file behind the batch's back, and the next read still sees first.
        Store("\"A\"=\"second\"\n");
        ASSERT_TRUE(registry.ReadString(kSubKey, "A", text, String("d")));
        EXPECT_EQ(text, "first");
    }
    // Once the batch has ended, the next read sees the new file.
    ASSERT_TRUE(registry.ReadString(kSubKey, "A", text, String("d")));
    EXPECT_EQ(text, "second");
}
