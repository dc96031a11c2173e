#include "platform/registry/RegistryFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/registry/RegistryKey.h"
#include "tests/support/TestSupport.h"

using qvplatform::RegistryFile;
using qvplatform::RegistryKey;
using qvplatform::RegistryRoot;
using qvplatform::RegistryValue;

namespace {

const char* const kKey = R"(HKEY_LOCAL_MACHINE\Software\Parlowe\Tesmark)";

// Sets (or, given nullopt, unsets) an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : mName(name) {
        if (const char* old = std::getenv(name))
            mOld = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (mOld)
            ::setenv(mName, mOld->c_str(), 1);
        else
            ::unsetenv(mName);
    }

private:
    const char* mName;
    std::optional<std::string> mOld;
};

unsigned FileMode(const std::filesystem::path& file) {
    struct stat info {};
    EXPECT_EQ(::lstat(file.c_str(), &info), 0);
    return info.st_mode & 07777;
}

std::string Text(const char* text) {
    return std::string(text) + '\0';
}

const RegistryValue* Value(const RegistryFile& file, const char* key, const char* name) {
    const RegistryFile::Key* k = file.FindKey(key);
    return k ? RegistryFile::FindValue(*k, name) : nullptr;
}

} // namespace

TEST(RegistryFile, FormatsTheRegedit4TextWithEscapesAndTypedValues) {
    RegistryFile file;
    RegistryFile::Key* key = file.AddKey(kKey, "Dorvik Values");
    ASSERT_NE(key, nullptr);
    RegistryFile::SetValue(*key, {"MapPath", qvplatform::RegString, Text(R"(C:\games\data\map)")});
    RegistryFile::SetValue(*key, {"Quote", qvplatform::RegString, Text(R"(say "hi")")});
    RegistryFile::SetValue(*key, {"Language", qvplatform::RegDword, std::string("\x0a\x00\x00\x00", 4)});
    RegistryFile::SetValue(*key, {"Big", qvplatform::RegDword, std::string("\x78\x56\x34\xf2", 4)});
    RegistryFile::SetValue(*key, {"Guid", qvplatform::RegBinary, std::string("\x00\x01\xab\xff", 4)});
    RegistryFile::SetValue(*key, {"", qvplatform::RegString, Text("default")});
    // Texts that a quoted field cannot give back exactly keep their bytes.
    RegistryFile::SetValue(*key, {"TwoLines", qvplatform::RegString, Text("a\nb")});
    RegistryFile::SetValue(*key, {"NoTerminator", qvplatform::RegString, "ab"});
    RegistryFile::SetValue(*key, {"Short", qvplatform::RegDword, std::string("\x3c\x00", 2)});
    RegistryFile::SetValue(*key, {"Type11", 0x11, "\x01"});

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

    RegistryFile again;
    ASSERT_TRUE(again.Parse(file.Format()));
    EXPECT_EQ(again.SkippedLines(), 0u);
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
    const std::string lf = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"Name\"=\"value\"\n\"N\"=dword:00000002\n"
                           "\"H\"=hex:01,\\\n  02,03\n";
    std::string crlf;
    for (char c : lf)
        crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {lf, crlf}) {
        SCOPED_TRACE(text.size());
        RegistryFile file;
        ASSERT_TRUE(file.Parse(text));
        EXPECT_EQ(file.SkippedLines(), 0u);
        ASSERT_NE(Value(file, "HKEY_LOCAL_MACHINE\\A", "Name"), nullptr);
        EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\A", "Name")->data, Text("value"));
        EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\A", "N")->data, std::string("\x02\x00\x00\x00", 4));
        EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\A", "H")->data, "\x01\x02\x03");
    }
}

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
    EXPECT_EQ(file.SkippedLines(), 0u);
    ASSERT_EQ(file.Keys().size(), 1u);
    EXPECT_EQ(file.Keys()[0].className, "Dorvik Values");
    EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\SOFTWARE\\X", "path")->data, Text("C:\\data\\map"));
    EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\Software\\X", "Spaced")->data, Text("yes"));
    EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\Software\\X", "")->data, Text("the default"));
    EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\Software\\X", "Later")->data, Text("second"));
    EXPECT_EQ(file.Keys()[0].values.size(), 4u);
}

TEST(RegistryFile, SkipsDamagedLinesAndKeepsTheRest) {
    const char* damaged[] = {
        "\"Open\"=\"no end",
        "\"Nine\"=dword:123456789",
        "\"NoDigits\"=dword:",
        "\"Bad\"=hex:zz",
        "\"Type\"=hex(:00",
        "\"Triple\"=hex:123",
        "\"Junk\"=\"x\" tail",
        "\"NoEquals\" \"x\"",
        "\"Unknown\"=float:1.5",
        "[",
        "[-HKEY_LOCAL_MACHINE\\Gone]",
        "\"AfterDeletedKey\"=\"x\"",
        "[HKEY_LOCAL_MACHINE\\A]",
        "\"Good\"=\"kept\"",
        "\"Tail\"=hex:01,\\",
    };
    std::string text = "REGEDIT4\n\"BeforeAnyKey\"=\"x\"\n";
    for (const char* line : damaged)
        text += std::string(line) + "\n";
    text += std::string("\0\x01\xff garbage", 11) + "\n";

    RegistryFile file;
    ASSERT_TRUE(file.Parse(text));
    ASSERT_NE(Value(file, "HKEY_LOCAL_MACHINE\\A", "Good"), nullptr);
    EXPECT_EQ(Value(file, "HKEY_LOCAL_MACHINE\\A", "Good")->data, Text("kept"));
    EXPECT_EQ(file.FindKey("HKEY_LOCAL_MACHINE\\A")->values.size(), 1u);
    EXPECT_EQ(file.Keys().size(), 1u);
    // The value before any key, the eleven damaged lines, the value under the deleted key, and
    // the continued hex list, which takes the garbage line with it.
    EXPECT_EQ(file.SkippedLines(), 14u);
}

TEST(RegistryFile, RefusesTextThatIsNotARegistryFileButTakesAnEmptyOne) {
    RegistryFile file;
    EXPECT_FALSE(file.Parse("[HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"b\"\n"));
    EXPECT_FALSE(file.Parse("\nREGEDIT4\n"));
    EXPECT_TRUE(file.Keys().empty());
    EXPECT_TRUE(file.Parse(""));
    EXPECT_TRUE(file.Parse(" \r\n\n"));
    EXPECT_TRUE(file.Keys().empty());
}

TEST(RegistryFile, RefusesKeysAndNamesThatTheFileCannotHold) {
    RegistryFile file;
    EXPECT_EQ(file.AddKey("", "c"), nullptr);
    EXPECT_EQ(file.AddKey("A\nB", "c"), nullptr);
    EXPECT_EQ(file.AddKey("-A", "c"), nullptr);
    EXPECT_EQ(file.AddKey("A", "two\nlines"), nullptr);
    RegistryFile::Key* key = file.AddKey("A", "c");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(file.AddKey("a", "other"), key);
    EXPECT_FALSE(RegistryFile::SetValue(*key, {"x\ny", qvplatform::RegString, Text("v")}));
    EXPECT_TRUE(key->values.empty());
}

TEST(RegistryFile, SavesAtomicallyWithOwnerOnlyMode) {
    qvtest::TempDir dir;
    const auto path = dir / "sub" / "registry.reg";
    const mode_t oldMask = ::umask(0);
    RegistryFile file;
    RegistryFile::SetValue(*file.AddKey(kKey, "Dorvik Values"), {"A", qvplatform::RegString, Text("secret")});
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
    EXPECT_FALSE(file.Save(dir / "blocker" / "registry.reg"));
    EXPECT_EQ(qvtest::ReadFileBytes(dir / "blocker"), "not a folder");
}

TEST(RegistryFile, LoadsAMissingFileAsEmptyAndRefusesWhatItCannotRead) {
    qvtest::TempDir dir;
    RegistryFile file;
    EXPECT_TRUE(file.Load(dir / "missing.reg"));
    EXPECT_TRUE(file.Keys().empty());
    EXPECT_FALSE(file.Load(dir.Path()));
    EXPECT_FALSE(file.Load({}));

    // A file larger than any registry is not read into memory.
    const auto big = dir / "big.reg";
    qvtest::WriteFileBytes(big, "REGEDIT4\n");
    std::filesystem::resize_file(big, RegistryFile::kMaxFileBytes + 1);
    EXPECT_FALSE(file.Load(big));
}

TEST(RegistryFile, DefaultPathFollowsTheEnvironment) {
    struct Case {
        std::optional<std::string> registry, xdg, home;
        const char* expected;
    };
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
    ASSERT_TRUE(key.Create(RegistryRoot::LocalMachine, "Software\\New", "Dorvik Values"));
    EXPECT_EQ(qvtest::ReadFileBytes(path),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\New]\n;Class=\"Dorvik Values\"\n\n");
    EXPECT_EQ(key.QueryValue("Anything"), nullptr);
    ASSERT_TRUE(key.SetValue("N", qvplatform::RegDword, std::string("\x01\x00\x00\x00", 4)));
    ASSERT_NE(key.QueryValue("n"), nullptr);
    key.Close();

    // Opening it again, in another case, finds the same key and changes nothing.
    const std::string before = qvtest::ReadFileBytes(path);
    RegistryKey again;
    ASSERT_TRUE(again.Create(RegistryRoot::LocalMachine, "SOFTWARE\\new", "Other Class"));
    EXPECT_EQ(qvtest::ReadFileBytes(path), before);
}

TEST(RegistryKey, DoesNotOpenOrTouchAFileThatIsNotARegistry) {
    qvtest::TempDir dir;
    const auto path = dir / "notes.txt";
    qvtest::WriteFileBytes(path, "my notes\n");
    qvtest::ScopedRegistryFile scoped(path);
    RegistryKey key;
    EXPECT_FALSE(key.Create(RegistryRoot::LocalMachine, "Software\\New", "Dorvik Values"));
    EXPECT_FALSE(key.SetValue("A", qvplatform::RegString, Text("b")));
    EXPECT_EQ(qvtest::ReadFileBytes(path), "my notes\n");
}
