/*
 * Checks that RegistryFile reads registry export text into keys, values, unreadable entries and a
 * list of problems, and that Format writes the same bytes back unless the program changes
 * something. Parse fills the object, and AddKey and SetValue change it. Format rebuilds text in
 * the file's own header, byte-order mark, encoding and line ends, and changes only the lines that
 * were touched. Save and Load move that text to and from disk, DefaultPath picks the file from the
 * environment, and RegistryKey is tested through a file chosen by ScopedRegistryFile. ScopedEnv,
 * FileMode, Text and Value are small helpers shared by the tests.
 */
#include "platform/registry/RegistryFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/registry/RegistryKey.h"
#include "tests/support/RegistryText.h"
#include "tests/support/TestSupport.h"

using qvplatform::RegistryFile;
using qvplatform::RegistryKey;
using qvplatform::RegistryRoot;
using qvplatform::RegistryValue;

namespace {

// A full key path that starts with its root name. The raw string keeps each backslash single, as a
// key path holds it.
const char* const kKey = R"(HKEY_LOCAL_MACHINE\Software\Parlowe\Tesmark)";

// Sets (or, given nullopt, unsets) an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // The old value is copied into a std::string before setenv or unsetenv runs, because the
    // pointer getenv returns may not stay valid after the environment changes.
    ScopedEnv(const char* name, std::optional<std::string> value) : mName(name) {
        if (const char* old = std::getenv(name))
            mOld = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Puts back exactly what the constructor found: the old text, or no variable at all when there
    // was none.
    ~ScopedEnv() {
        if (mOld)
            ::setenv(mName, mOld->c_str(), 1);
        else
            ::unsetenv(mName);
    }

private:
    // Only the pointer is kept, so the caller's name must outlive the object. String literals do.
    const char* mName;
    // Empty means the variable did not exist before the constructor ran.
    std::optional<std::string> mOld;
};

// lstat reports a link's own mode instead of its target's. Masking with 07777 keeps the
// permission, setuid, setgid and sticky bits and drops the file-type bits. If lstat fails, the
// zeroed struct makes the result 0 and an EXPECT failure is recorded.
unsigned FileMode(const std::filesystem::path& file) {
    struct stat info {};
    EXPECT_EQ(::lstat(file.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Text values are stored with their terminating NUL, so Text("ab") is three bytes: 'a', 'b' and 0.
// Data without the NUL is a different value, as "NoTerminator" shows below.
std::string Text(const char* text) {
    return std::string(text) + '\0';
}

// Gives nullptr when either the key or the value is missing. Callers that dereference the result
// directly count on both being there.
const RegistryValue* Value(const RegistryFile& file, const char* key, const char* name) {
    const RegistryFile::Key* k = file.FindKey(key);
    return k ? RegistryFile::FindValue(*k, name) : nullptr;
}

} // namespace

// Values are written in the order SetValue added them, under the header line, the key line and a
// ";Class=" comment.
TEST(RegistryFile, FormatsTheRegedit4TextWithEscapesAndTypedValues) {
    RegistryFile file;
    RegistryFile::Key* key = file.AddKey(kKey, "Dorvik Values");
    ASSERT_NE(key, nullptr);
    // Each backslash in the text is doubled in the quoted field.
    file.SetValue(*key, {"MapPath", qvplatform::RegString, Text(R"(C:\games\data\map)")});
    file.SetValue(*key, {"Quote", qvplatform::RegString, Text(R"(say "hi")")});
    // Dword data is little-endian. The bytes 0a 00 00 00 print as dword:0000000a, and 78 56 34 f2
    // on the next line print as f2345678.
    file.SetValue(*key, {"Language", qvplatform::RegDword, std::string("\x0a\x00\x00\x00", 4)});
    file.SetValue(*key, {"Big", qvplatform::RegDword, std::string("\x78\x56\x34\xf2", 4)});
    file.SetValue(*key, {"Guid", qvplatform::RegBinary, std::string("\x00\x01\xab\xff", 4)});
    // The empty name is written as @ instead of a quoted name.
    file.SetValue(*key, {"", qvplatform::RegString, Text("default")});
    // Texts that a quoted field cannot give back exactly keep their bytes.
    file.SetValue(*key, {"TwoLines", qvplatform::RegString, Text("a\nb")});
    // Without its NUL the text cannot be written as a quoted field, so it is written as hex(1)
    // with just its two bytes.
    file.SetValue(*key, {"NoTerminator", qvplatform::RegString, "ab"});
    // A dword needs four bytes. Two bytes fall back to hex(4), the type number in hex.
    file.SetValue(*key, {"Short", qvplatform::RegDword, std::string("\x3c\x00", 2)});
    // A type with no text form is written with its number in hex, so 0x11 becomes hex(11).
    file.SetValue(*key, {"Type11", 0x11, "\x01"});

    EXPECT_EQ(file.Format(), "REGEDIT4\n"
                             "\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\Parlowe\\Tesmark]\n"
                             ";Class=\"Dorvik Values\"\n"
                             "\"MapPath\"=\"C:\\\\games\\\\data\\\\map\"\n"
                             "\"Quote\"=\"say \\\"hi\\\"\"\n"
                             "\"Language\"=dword:0000000a\n"
                             "\"Big\"=dword:f2345678\n"
                             "\"Guid\"=hex:00,01,ab,ff\n"
                             "@=\"default\"\n"
                             "\"TwoLines\"=hex(1):61,0a,62,00\n"
                             "\"NoTerminator\"=hex(1):61,62\n"
                             "\"Short\"=hex(4):3c,00\n"
                             "\"Type11\"=hex(11):01\n"
                             "\n");

    // Reading the formatted text back must give each name, type and data byte for byte. This shows
    // every escape and hex form above can be undone without loss.
    RegistryFile again;
    ASSERT_TRUE(again.Parse(file.Format()));
    EXPECT_TRUE(again.Problems().empty());
    ASSERT_EQ(again.Keys().size(), 1u);
    EXPECT_EQ(again.Keys()[0].className, "Dorvik Values");
    const auto& before = file.Keys()[0].values;
    const auto& after = again.Keys()[0].values;
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].name);
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].type, before[i].type);
        EXPECT_EQ(after[i].data, before[i].data);
    }
}

TEST(RegistryFile, ReadsCrlfAndLfAlike) {
    // The "H" line ends in a backslash, so the indented next line continues its byte list. The
    // three bytes join into 01 02 03.
    const std::string lf = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"Name\"=\"value\"\n\"N\"=dword:00000002\n"
                           "\"H\"=hex:01,\\\n  02,03\n";
    std::string crlf;
    // Builds the CRLF copy by turning each LF into CR LF, so both texts hold the same content.
    for (char c : lf)
        crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {lf, crlf}) {
        SCOPED_TRACE(text.size());
        RegistryFile file;
        ASSERT_TRUE(file.Parse(text));
        EXPECT_TRUE(file.Problems().empty());
        // Written back with the file's own line ends.
        EXPECT_EQ(file.Format(), text);
        ASSERT_NE(Value(file, "HKEY_LOCAL_MACHINE\\A", "Name"), nullptr);
        EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\A", "Name")->data, Text("value"));
        // Dword 2 is stored as four little-endian bytes.
        EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\A", "N")->data, std::string("\x02\x00\x00\x00", 4));
        EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\A", "H")->data, "\x01\x02\x03");
    }
}

// The text opens with a UTF-8 byte-order mark and has a comment, spaces around the name and the
// "=", and the same key header a second time in other letter case.
TEST(RegistryFile, ReadsHandWrittenFilesLikeRegedit) {
    RegistryFile file;
    ASSERT_TRUE(file.Parse("\xEF\xBB\xBFREGEDIT4\n"
                           "; a comment\n"
                           "[HKEY_LOCAL_MACHINE\\Software\\X]\n"
                           ";Class=\"Dorvik Values\"\n"
                           "\"Path\"=\"C:\\data\\map\"\n" // unknown escapes stand for themselves
                           "  \"Spaced\" = \"yes\"  \n"
                           "@=\"the default\"\n"
                           "\"Later\"=\"first\"\n"
                           "[hkey_local_machine\\software\\x]\n" // the same key again
                           "\"Later\"=\"second\"\n"));
    EXPECT_TRUE(file.Problems().empty());
    ASSERT_EQ(file.Keys().size(), 1u);
    EXPECT_EQ(file.Keys()[0].className, "Dorvik Values");
    // Key and value lookups ignore letter case. The "\d" and "\m" escapes, which have no meaning,
    // keep their backslash.
    EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\SOFTWARE\\X", "path")->data, Text("C:\\data\\map"));
    EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\Software\\X", "Spaced")->data, Text("yes"));
    EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\Software\\X", "")->data, Text("the default"));
    // The second header names the same key, so its "Later" replaces the first one instead of
    // adding a duplicate.
    EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\Software\\X", "Later")->data, Text("second"));
    // Four values: Path, Spaced, the default and a single Later.
    EXPECT_EQ(file.Keys()[0].values.size(), 4u);
}

// Damaged lines of every kind inside a key: each is reported once with its line and reason, a
// value whose name could be read is known to exist, and the file is written back as it was.
TEST(RegistryFile, KeepsEveryLineItDoesNotUnderstandAndReportsEachOnce) {
    // One damaged line, a piece of the reason it must cause, and the name of the value it still
    // shows to exist.
    struct Case {
        const char* line;
        const char* reason; // part of the reported reason
        const char* name;   // the value known to exist, or null
    };
    const Case cases[] = {
        {R"("Open"="no end)", "text without its closing quote", "Open"},
        {R"("MapPath"="C:\games\data\")", "a backslash before a quote escapes it", "MapPath"},
        {R"("Nine"=dword:123456789)", "more than eight hex digits", "Nine"},
        {R"("NoDigits"=dword:)", "not a hex number", "NoDigits"},
        {R"("Bad"=hex:zz)", "comma-separated hex bytes", "Bad"},
        {R"("Type"=hex(:00)", "hex(...) type", "Type"},
        {R"("Triple"=hex:123)", "comma-separated hex bytes", "Triple"},
        {R"("Junk"="x" tail)", "after the text's closing quote", "Junk"},
        {R"("Unknown"=float:1.5)", "neither a quoted text", "Unknown"},
        {R"("NoEquals" "x")", "no \"=\"", nullptr},
        {R"("Unclosed name=1)", "value name without its closing quote", nullptr},
        {"garbage \x01\xff", "neither a key, a value nor a comment", nullptr},
        {";Class=\"unclosed", "class comment", nullptr},
    };
    std::string text = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"Before\"=\"kept\"\n";
    for (const Case& c : cases)
        text += std::string(c.line) + "\n";
    text += "\"Good\"=dword:00000001\n; a comment, which is no problem\n\n";

    RegistryFile file;
    ASSERT_TRUE(file.Parse(text));
    // Exactly one problem for each case, in file order.
    ASSERT_EQ(file.Problems().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(file.Problems()[i].firstLine, i + 5);
        EXPECT_EQ(file.Problems()[i].lastLine, i + 5);
        EXPECT_NE(file.Problems()[i].reason.find(cases[i].reason), std::string::npos)
            << file.Problems()[i].reason;
        const RegistryFile::Key& key = *file.FindKey("HKEY_LOCAL_MACHINE\\A");
        // Only lines whose value name could be read mark that value as existing. Such a value is
        // still not found as a readable one.
        if (cases[i].name) {
            EXPECT_TRUE(RegistryFile::HasUnreadableValue(key, cases[i].name));
            EXPECT_EQ(RegistryFile::FindValue(key, cases[i].name), nullptr);
        }
    }
    const RegistryFile::Key& key = *file.FindKey("HKEY_LOCAL_MACHINE\\A");
    // The readable values are Before and Good. The unreadable ones are the nine cases that carry a
    // name.
    EXPECT_EQ(key.values.size(), 2u);
    EXPECT_EQ(key.unreadable.size(), 9u);
    EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\A", "Before")->data, Text("kept"));
    // Without changes, every damaged line and the comment come back byte for byte.
    EXPECT_EQ(file.Format(), text);

    // The program changes one value, adds one and adds a key: only the changed line differs.
    RegistryFile::Key* a = file.FindKey("HKEY_LOCAL_MACHINE\\A");
    // The changed value replaces only its own line. The new value follows the last value line
    // read, ahead of the trailing comment.
    ASSERT_TRUE(file.SetValue(*a, {"Good", qvplatform::RegDword, std::string("\x02\x00\x00\x00", 4)}));
    ASSERT_TRUE(file.SetValue(*a, {"New", qvplatform::RegString, Text("n")}));
    ASSERT_TRUE(
        file.SetValue(*file.AddKey("HKEY_LOCAL_MACHINE\\B", ""), {"B", qvplatform::RegString, Text("b")}));
    std::string expected = text;
    // 22 is the length of the old "Good" line with its newline: 6 for the quoted name, 1 for "=",
    // 6 for "dword:", 8 digits and 1 newline.
    expected.replace(expected.find("\"Good\"=dword:00000001\n"), 22,
                     "\"Good\"=dword:00000002\n\"New\"=\"n\"\n");
    // A new key goes after the existing text and is followed by its own blank line.
    expected += "[HKEY_LOCAL_MACHINE\\B]\n\"B\"=\"b\"\n\n";
    EXPECT_EQ(file.Format(), expected);
}

// A header without its closing bracket keeps its key's lines as text; so do a deletion and a
// value before any key. A hex list that breaks on a continuation line keeps the lines before
// it, and the breaking line is read on its own.
TEST(RegistryFile, KeepsTheLinesOfAKeyWhoseHeaderCannotBeRead) {
    const std::string text = "REGEDIT4\n"
                             "\"Outside\"=\"x\"\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\Parlowe\\Tesmark\n"
                             "\"MapPath\"=\"C:\\\\games\\\\map\"\n"
                             "\"Language\"=dword:00000001\n"
                             "\n"
                             "[-HKEY_LOCAL_MACHINE\\Gone]\n"
                             "\"Under\"=\"deleted\"\n"
                             "[HKEY_LOCAL_MACHINE\\A]\n"
                             "\"Tail\"=hex:01,\\\n"
                             "  zz\n"
                             "\"Cont\"=hex:02,\\\n"
                             "  03,04\n"
                             "\"End\"=hex:05,\\\n";
    RegistryFile file;
    ASSERT_TRUE(file.Parse(text));
    const std::pair<std::size_t, std::size_t> expectedLines[] = {{2, 2}, {3, 5}, {7, 8}, {10, 10}, {11, 11}};
    ASSERT_EQ(file.Problems().size(), std::size(expectedLines));
    for (std::size_t i = 0; i < std::size(expectedLines); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.Problems()[i].firstLine, expectedLines[i].first);
        EXPECT_EQ(file.Problems()[i].lastLine, expectedLines[i].second);
    }
    EXPECT_NE(file.Problems()[1].reason.find("closing bracket"), std::string::npos);
    EXPECT_EQ(file.Keys().size(), 1u);
    // Only key A is read. The key whose header is damaged is not in Keys at all.
    EXPECT_EQ(file.FindKey("HKEY_LOCAL_MACHINE\\Software\\Parlowe\\Tesmark"), nullptr);
    // Finds the damaged header's line whatever the letter case, and gives 0 for a key whose header
    // was read.
    EXPECT_EQ(file.DamagedHeaderLine("hkey_local_machine\\software\\parlowe\\tesmark"), 3u);
    EXPECT_EQ(file.DamagedHeaderLine("HKEY_LOCAL_MACHINE\\A"), 0u);
    EXPECT_TRUE(RegistryFile::HasUnreadableValue(*file.FindKey("HKEY_LOCAL_MACHINE\\A"), "Tail"));
    EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\A", "Cont")->data, "\x02\x03\x04");
    // The end of the file ends a continued list.
    EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\A", "End")->data, "\x05");
    EXPECT_EQ(file.Format(), text);

    // A value added after the continued one leaves it as it was.
    ASSERT_TRUE(
        file.SetValue(*file.FindKey("HKEY_LOCAL_MACHINE\\A"), {"New", qvplatform::RegString, Text("n")}));
    // The new value is appended after the open continuation line. Reading the result again must
    // leave End as the single byte 05 and add no problem.
    EXPECT_EQ(file.Format(), text + "\"New\"=\"n\"\n");
    RegistryFile again;
    ASSERT_TRUE(again.Parse(file.Format()));
    EXPECT_EQ(Value(again, "HKEY_LOCAL_MACHINE\\A", "End")->data, "\x05");
    EXPECT_EQ(Value(again, "HKEY_LOCAL_MACHINE\\A", "New")->data, Text("n"));
    EXPECT_EQ(again.Problems().size(), file.Problems().size());
}

// Blank lines before the header, a lower-case header, a byte-order mark, CRLF ends and the version
// 5 header are all accepted. Each case is then written back with its own header form, mark and
// line ends.
TEST(RegistryFile, ReadsTheHeadersRegeditWritesAndWritesEachBackAsItWas) {
    const std::string body = "[HKEY_LOCAL_MACHINE\\A]\n\"V\"=\"x\"\n";
    const std::string bodyCrlf = "[HKEY_LOCAL_MACHINE\\A]\r\n\"V\"=\"x\"\r\n";
    const std::string cases[] = {
        "\n  \nREGEDIT4\n\n" + body,
        "regedit4\n" + body,
        "\xEF\xBB\xBFREGEDIT4\r\n\r\n" + bodyCrlf,
        "Windows Registry Editor Version 5.00\r\n\r\n" + bodyCrlf,
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n" + body,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        RegistryFile file;
        ASSERT_TRUE(file.Parse(text));
        EXPECT_TRUE(file.Problems().empty());
        ASSERT_NE(Value(file, "HKEY_LOCAL_MACHINE\\A", "V"), nullptr);
        EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\A", "V")->data, Text("x"));
        EXPECT_EQ(file.Format(), text);
    }
}

using qvtest::Utf16WithMark;

TEST(RegistryFile, ReadsAWindowsExportInUtf16AndWritesItBackInUtf16) {
    const std::u16string exported = u"Windows Registry Editor Version 5.00\r\n"
                                    u"\r\n"
                                    u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Parlowe\\Tesmark]\r\n"
                                    u"\"MapPath\"=\"C:\\\\Games\\\\Tesmark\\\\data\\\\map\"\r\n"
                                    u"\"Language\"=dword:00000001\r\n"
                                    u"\"MultiplayerPlayerName\"=\"Zo\u00eb \u00c6r\u00f8 \u20ac\"\r\n"
                                    u"\"Notes\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\r\n"
                                    u"\"Owner\"=\"\u0141ukasz\"\r\n"
                                    u"\r\n";
    RegistryFile file;
    // Utf16WithMark without its second argument gives text the parser reports as little-endian, as
    // the next line expects.
    ASSERT_TRUE(file.Parse(Utf16WithMark(exported)));
    EXPECT_EQ(file.TextEncoding(), RegistryFile::Encoding::Utf16LE);
    EXPECT_TRUE(file.IsVersion5());
    const char* key = "HKEY_LOCAL_MACHINE\\Software\\Parlowe\\Tesmark";
    ASSERT_NE(file.FindKey(key), nullptr);
    // "SOFTWARE" in the file is found through the lookup's "Software".
    EXPECT_EQ(Value(file, key, "MapPath")->data, Text("C:\\Games\\Tesmark\\data\\map"));
    EXPECT_EQ(Value(file, key, "Language")->data, std::string("\x01\x00\x00\x00", 4));
    // Windows-1252 inside the program: e diaeresis eb, AE c6, o slash f8, the euro sign 80.
    EXPECT_EQ(Value(file, key, "MultiplayerPlayerName")->data, Text("Zo\xeb \xc6r\xf8 \x80"));
    // hex(2) reads as an expandable string. Its 14 UTF-16 bytes become the 7 single-byte
    // characters of "%TEMP%" with its NUL.
    EXPECT_EQ(Value(file, key, "Notes")->type, qvplatform::RegExpandString);
    EXPECT_EQ(Value(file, key, "Notes")->data, Text("%TEMP%"));
    // An L with stroke has no Windows-1252 byte: the value exists, unread, and stays.
    ASSERT_EQ(file.Problems().size(), 1u);
    EXPECT_EQ(file.Problems()[0].firstLine, 8u);
    EXPECT_TRUE(RegistryFile::HasUnreadableValue(*file.FindKey(key), "Owner"));
    // The unreadable Owner line goes back into the output unchanged, and the whole file keeps its
    // encoding.
    EXPECT_EQ(file.Format(), Utf16WithMark(exported));

    // What the program adds is written in the file's own encoding and line ends.
    ASSERT_TRUE(file.SetValue(*file.FindKey(key), {"Clan", qvplatform::RegString, Text("\xe9quipe")}));
    // In a version 5 file, hex(1) data is written as UTF-16: 61,00,0a,00,62,00,00,00. A REGEDIT4
    // file writes the same text as 61,0a,62,00.
    ASSERT_TRUE(file.SetValue(*file.FindKey(key), {"Lines", qvplatform::RegString, Text("a\nb")}));
    std::u16string expected = exported;
    expected.insert(expected.find(u"\"Owner\""), u"\"Clan\"=\"\u00e9quipe\"\r\n"
                                                 u"\"Lines\"=hex(1):61,00,0a,00,62,00,00,00\r\n");
    EXPECT_EQ(file.Format(), Utf16WithMark(expected));
}

TEST(RegistryFile, ReadsAWindowsExportInUtf8AndInBigEndianUtf16) {
    const std::string utf8 = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_LOCAL_MACHINE\\A]\r\n"
                             "\"Name\"=\"Zo\xc3\xab\"\r\n"
                             "\"Bad\"=\"\xc3\"\r\n";
    RegistryFile file;
    ASSERT_TRUE(file.Parse(utf8));
    EXPECT_EQ(file.TextEncoding(), RegistryFile::Encoding::Utf8);
    // The UTF-8 pair c3 ab becomes the single byte eb.
    EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\A", "Name")->data, Text("Zo\xeb"));
    // A broken UTF-8 sequence is not read, and kept.
    EXPECT_TRUE(RegistryFile::HasUnreadableValue(*file.FindKey("HKEY_LOCAL_MACHINE\\A"), "Bad"));
    EXPECT_EQ(file.Format(), utf8);

    const std::u16string text =
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"V\"=\"x\"\r\n";
    // The same object parses a second text. With true, Utf16WithMark gives big-endian text, which
    // Format reproduces.
    ASSERT_TRUE(file.Parse(Utf16WithMark(text, true)));
    EXPECT_EQ(file.TextEncoding(), RegistryFile::Encoding::Utf16BE);
    EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\A", "V")->data, Text("x"));
    EXPECT_EQ(file.Format(), Utf16WithMark(text, true));
}

TEST(RegistryFile, RefusesTextItCannotReadSayingWhyAndTakesAnEmptyOne) {
    struct Case {
        std::string text;
        const char* why;
    };
    // In order: a file with no header line; a header that is not the first non-blank line; UTF-16
    // text without a mark, 10 characters of two bytes each; an odd byte count after the
    // little-endian mark FF FE; and the unit D800 with no second half of its pair after it.
    const Case cases[] = {
        {"[HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"b\"\n", "not a registry file"},
        {"some notes\nREGEDIT4\n", "not a registry file"},
        {std::string("R\0E\0G\0E\0D\0I\0T\0"
                     "4\0\r\0\n\0",
                     20),
         "UTF-16 text without a byte-order mark"},
        {std::string("\xFF\xFER\0E", 5), "odd number of bytes"},
        {std::string("\xFF\xFER\0\x00\xD8"
                     "E\0",
                     8),
         "unpaired surrogate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RegistryFile file;
        std::string why;
        EXPECT_FALSE(file.Parse(c.text, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        // A refused text leaves no keys behind.
        EXPECT_TRUE(file.Keys().empty());
    }
    RegistryFile file;
    EXPECT_TRUE(file.Parse(""));
    // Empty and whitespace-only texts are accepted as empty files. Format then gives the REGEDIT4
    // header and one blank line.
    EXPECT_TRUE(file.Parse(" \r\n\n"));
    EXPECT_TRUE(file.Keys().empty());
    EXPECT_EQ(file.Format(), "REGEDIT4\n\n");
}

TEST(RegistryFile, RefusesKeysAndNamesThatTheFileCannotHold) {
    RegistryFile file;
    // Refused: an empty path, a newline in a path or class, and a path starting with "-", which
    // would read as a deletion header.
    EXPECT_EQ(file.AddKey("", "c"), nullptr);
    EXPECT_EQ(file.AddKey("A\nB", "c"), nullptr);
    EXPECT_EQ(file.AddKey("-A", "c"), nullptr);
    EXPECT_EQ(file.AddKey("A", "two\nlines"), nullptr);
    RegistryFile::Key* key = file.AddKey("A", "c");
    ASSERT_NE(key, nullptr);
    // A path that differs only in letter case returns the existing key instead of a second one.
    EXPECT_EQ(file.AddKey("a", "other"), key);
    // A name with a newline is refused, and nothing is added.
    EXPECT_FALSE(file.SetValue(*key, {"x\ny", qvplatform::RegString, Text("v")}));
    EXPECT_TRUE(key->values.empty());
}

TEST(RegistryFile, SavesAtomicallyWithOwnerOnlyMode) {
    qvtest::TempDir dir;
    const auto path = dir / "sub" / "registry.reg";
    // With the mask at 0, the 0600 mode must come from Save itself. The old mask comes back before
    // the assertion so a failure cannot leave it changed. Save also has to create the missing
    // "sub" folder.
    const mode_t oldMask = ::umask(0);
    RegistryFile file;
    file.SetValue(*file.AddKey(kKey, "Dorvik Values"), {"A", qvplatform::RegString, Text("secret")});
    const bool saved = file.Save(path);
    ::umask(oldMask);
    ASSERT_TRUE(saved);
    EXPECT_EQ(FileMode(path), 0600u);
    EXPECT_EQ(qvtest::ReadFileBytes(path), file.Format());

    // A file that someone else made readable is replaced by an owner-only one.
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(file.Save(path));
    EXPECT_EQ(FileMode(path), 0600u);
    // No temporary file is left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir / "sub"))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(RegistryFile, SaveThroughALinkReplacesTheLinkedFile) {
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "real.reg", "REGEDIT4\n");
    // Save through the link must keep the link and put the new text into its target.
    std::filesystem::create_symlink(dir / "real.reg", dir / "link.reg");
    RegistryFile file;
    file.AddKey("HKEY_LOCAL_MACHINE\\A", "");
    ASSERT_TRUE(file.Save(dir / "link.reg"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.reg"));
    EXPECT_EQ(qvtest::ReadFileBytes(dir / "real.reg"), file.Format());
}

TEST(RegistryFile, FailedSaveLeavesTheOldFile) {
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "blocker", "not a folder");
    RegistryFile file;
    file.AddKey("HKEY_LOCAL_MACHINE\\A", "");
    // The parent path is a plain file, so Save fails and the file stays as it was.
    EXPECT_FALSE(file.Save(dir / "blocker" / "registry.reg"));
    EXPECT_EQ(qvtest::ReadFileBytes(dir / "blocker"), "not a folder");
}

TEST(RegistryFile, LoadsAMissingFileAsEmptyAndRefusesWhatItCannotRead) {
    qvtest::TempDir dir;
    RegistryFile file;
    // A file that does not exist loads as an empty registry and counts as success. A folder and an
    // empty path are refused.
    EXPECT_TRUE(file.Load(dir / "missing.reg"));
    EXPECT_TRUE(file.Keys().empty());
    EXPECT_FALSE(file.Load(dir.Path()));
    EXPECT_FALSE(file.Load({}));

    // A file larger than any registry is not read into memory.
    const auto big = dir / "big.reg";
    qvtest::WriteFileBytes(big, "REGEDIT4\n");
    // resize_file pads with zero bytes to one byte over kMaxFileBytes, which Load must refuse.
    std::filesystem::resize_file(big, RegistryFile::kMaxFileBytes + 1);
    EXPECT_FALSE(file.Load(big));
}

TEST(RegistryFile, DefaultPathFollowsTheEnvironment) {
    struct Case {
        std::optional<std::string> registry, xdg, home;
        const char* expected;
    };
    // Fields are the registry path, config home and home variables, then the expected path. A
    // non-empty QVEDITOR_REGISTRY wins. Otherwise XDG_CONFIG_HOME is used only when it is an
    // absolute path, and otherwise HOME/.config.
    const Case cases[] = {
        {"/tmp/r.reg", "/xdg", "/home/u", "/tmp/r.reg"},
        {std::nullopt, "/xdg", "/home/u", "/xdg/qveditor/registry.reg"},
        {"", "/xdg", "/home/u", "/xdg/qveditor/registry.reg"},
        {std::nullopt, "relative", "/home/u", "/home/u/.config/qveditor/registry.reg"},
        {std::nullopt, "", "/home/u", "/home/u/.config/qveditor/registry.reg"},
        {std::nullopt, std::nullopt, "/home/u", "/home/u/.config/qveditor/registry.reg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The three ScopedEnv objects are destroyed in reverse order at the end of each pass, so
        // every case starts from the environment the test found.
        ScopedEnv registry("QVEDITOR_REGISTRY", c.registry);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(RegistryFile::DefaultPath(), c.expected);
    }
}

TEST(RegistryKey, CreatingAMissingSubKeyWritesItWithItsClassText) {
    qvtest::TempDir dir;
    const auto path = dir / "registry.reg";
    qvtest::ScopedRegistryFile scoped(path);
    RegistryKey key;
    // Create writes the file at once, with the class as a ";Class=" comment under the new key.
    ASSERT_TRUE(key.Create(RegistryRoot::LocalMachine, "Software\\New", "Dorvik Values"));
    EXPECT_EQ(qvtest::ReadFileBytes(path),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\New]\n;Class=\"Dorvik Values\"\n\n");
    EXPECT_EQ(key.QueryValue("Anything"), nullptr);
    ASSERT_TRUE(key.SetValue("N", qvplatform::RegDword, std::string("\x01\x00\x00\x00", 4)));
    // A value set through the key is found again with a name in other letter case.
    ASSERT_NE(key.QueryValue("n"), nullptr);
    key.Close();

    // Opening it again, in another case, finds the same key and changes nothing.
    const std::string before = qvtest::ReadFileBytes(path);
    RegistryKey again;
    // Opening the key again in other letter case with another class gives the same key and leaves
    // the file's bytes untouched. The new class is not written.
    ASSERT_TRUE(again.Create(RegistryRoot::LocalMachine, "SOFTWARE\\new", "Other Class"));
    EXPECT_EQ(qvtest::ReadFileBytes(path), before);
}

TEST(RegistryKey, DoesNotOpenOrTouchAFileThatIsNotARegistry) {
    qvtest::TempDir dir;
    const auto path = dir / "notes.txt";
    qvtest::WriteFileBytes(path, "my notes\n");
    qvtest::ScopedRegistryFile scoped(path);
    RegistryKey key;
    // A file without a registry header is refused by Create and by SetValue, and its bytes stay as
    // they were.
    EXPECT_FALSE(key.Create(RegistryRoot::LocalMachine, "Software\\New", "Dorvik Values"));
    EXPECT_FALSE(key.SetValue("A", qvplatform::RegString, Text("b")));
    EXPECT_EQ(qvtest::ReadFileBytes(path), "my notes\n");
}

TEST(RegistryFile, SaveSaysWhyItCannotWriteAndLeavesTheOldFile) {
    qvtest::TempDir dir;
    RegistryFile file;
    file.AddKey("HKEY_LOCAL_MACHINE\\A", "");
    std::string why;

    // A folder in the way is a file.
    qvtest::WriteFileBytes(dir / "blocker", "not a folder");
    EXPECT_FALSE(file.Save(dir / "blocker" / "registry.reg", &why));
    // The message is the system text for "not a directory", which Save passes through through why.
    EXPECT_EQ(why, std::error_code(ENOTDIR, std::generic_category()).message());

    // A file the user made read-only stays as it is, even where the folder would allow the
    // replacing rename.
    const auto readOnly = dir / "read-only.reg";
    qvtest::WriteFileBytes(readOnly, "REGEDIT4\n");
    ::chmod(readOnly.c_str(), 0444);
    why.clear();
    EXPECT_FALSE(file.Save(readOnly, &why));
    // Either Save's own read-only message or the system's permission-denied text is accepted. In
    // both cases the file must stay the same.
    EXPECT_TRUE(why == "the file is read-only" ||
                why == std::error_code(EACCES, std::generic_category()).message())
        << why;
    EXPECT_EQ(qvtest::ReadFileBytes(readOnly), "REGEDIT4\n");

    if (::geteuid() != 0) { // the superuser writes into any folder
        std::filesystem::create_directories(dir / "locked");
        ::chmod((dir / "locked").c_str(), 0555);
        why.clear();
        EXPECT_FALSE(file.Save(dir / "locked" / "registry.reg", &why));
        // The folder's permissions are restored afterwards so the temporary folder can be removed.
        EXPECT_EQ(why, std::error_code(EACCES, std::generic_category()).message());
        ::chmod((dir / "locked").c_str(), 0755);
    }
}

TEST(RegistryKey, DoesNotCreateAKeyWhoseHeaderCannotBeRead) {
    qvtest::TempDir dir;
    const auto path = dir / "registry.reg";
    const std::string text = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\New\n\"Kept\"=\"yes\"\n";
    qvtest::WriteFileBytes(path, text);
    qvtest::ScopedRegistryFile scoped(path);
    RegistryKey key;
    EXPECT_FALSE(key.Create(RegistryRoot::LocalMachine, "Software\\New", "Dorvik Values"));
    // The failure names the damaged header's line and the file's path, and the file is not
    // written.
    EXPECT_NE(key.Failure().find("line 3"), std::string::npos) << key.Failure();
    EXPECT_NE(key.Failure().find(path.string()), std::string::npos) << key.Failure();
    EXPECT_EQ(qvtest::ReadFileBytes(path), text);
    // Another key is created, and the damaged one's lines stay.
    ASSERT_TRUE(key.Create(RegistryRoot::LocalMachine, "Software\\Other", "Dorvik Values"));
    // Creating another key saves the file again, and EveryLineKept checks that the damaged key's
    // lines are still in it.
    EXPECT_TRUE(qvtest::EveryLineKept(text, qvtest::ReadFileBytes(path)));
}
