/*
 * Reads and writes body-armour files as a flat run of tokens: a number, a text, the word
 * "BodyArmor", the encumbrance, four protection keywords and one motion keyword. Two keyword
 * tables turn the positions held in ArmorRecord into the quoted words of the file and into list
 * labels, and turn file words back into positions. Reading fills a local record and copies it to
 * the caller only after every token was read, so a failed read leaves the caller's record as it
 * was. Writing goes through a ReplacingFile that is committed last.
 */
#include "tools/files/ArmorFile.h"

#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "foundation/ReplacingFile.h"
#include "tools/files/ToolTextReader.h"
#include "tools/files/ToolValues.h"

#include <cstring>
#include <ostream>

namespace {

// Keyword is the word stored in the file; label is the text a list shows for the same position.
struct Keyword {
    const char* keyword;
    const char* label;
};

// A protection value in ArmorRecord is a position in this table, so 0 ("heavy armor") is what a
// new record and an unknown keyword both get.
constexpr Keyword kProtections[kProtectionCount] = {
    {"heavy armor", "Heavy"}, {"standard armor", "Standard"}, {"light armor", "Light"}};
constexpr Keyword kMotions[kArmorMotionCount] = {
    {"TeamMotionType", "Team"},
    {"HeavyTeamMotionType", "Heavy Team"},
    {"HostageMotionType", "Hostage"},
    {"TerroristMotionType", "Terrorist"},
    {"Terrorist2MotionType", "Terriorist2"},
};

const char* const kBodyArmor = "BodyArmor";

// An out-of-range position gives an empty string instead of reading past the table, so writing
// such a record puts "" on that line.
template <int32_t N>
const char* At(const Keyword (&table)[N], int32_t position, bool label) {
    if (position < 0 || position >= N)
        return "";
    return label ? table[position].label : table[position].keyword;
}

// Case-sensitive, exact comparison; -1 when no entry matches.
template <int32_t N>
int32_t Find(const Keyword (&table)[N], const char* keyword) {
    for (int32_t i = 0; i < N; ++i) {
        if (std::strcmp(table[i].keyword, keyword) == 0)
            return i;
    }
    return -1;
}

} // namespace

const char* ProtectionKeyword(int32_t p) {
    return At(kProtections, p, false);
}
const char* ProtectionLabel(int32_t p) {
    return At(kProtections, p, true);
}
const char* ArmorMotionKeyword(int32_t p) {
    return At(kMotions, p, false);
}
const char* ArmorMotionLabel(int32_t p) {
    return At(kMotions, p, true);
}

// An unknown keyword does not fail the read: it is logged and becomes position 0.
int32_t ArmorTypeFromName(const char* keyword) {
    const int32_t position = Find(kProtections, keyword);
    if (position >= 0)
        return position;
    Log() << "Armor Type " << keyword << " is not valid...returning 0." << '\n';
    Log().Emit();
    return 0;
}

int32_t ArmorMotionTypeFromName(const char* keyword) {
    const int32_t position = Find(kMotions, keyword);
    if (position >= 0)
        return position;
    Log() << "Motion Type " << keyword << " is not valid...setting type to 0." << '\n';
    Log().Emit();
    return 0;
}

// Only the third token is checked; a file too short to reach it throws and counts as not armour.
bool IsArmorFile(const String& path) {
    try {
        ToolTextReader in;
        if (!in.Open(path))
            return false;
        in.ReadText();
        in.ReadText();
        return in.ReadText() == kBodyArmor;
    } catch (const Parser::ReadException&) {
        return false;
    }
}

bool ReadArmorFile(const String& directory, const String& fileName, ArmorRecord& armor) {
    const String path = JoinPath(directory, fileName);
    ArmorRecord read;
    try {
        ToolTextReader in;
        // Thrown so that an unopenable file gets the same log line as a file that ends early.
        if (!in.Open(path))
            throw Parser::ReadException();
        // The first two tokens are skipped here; WriteArmorFile writes 0 and an empty quoted text
        // in their place.
        in.ReadInt();
        in.ReadText();
        // A file of another kind returns without a log line and leaves the caller's record
        // unchanged.
        if (in.ReadText() != kBodyArmor)
            return false;
        // The round trip through text clamps to 0 to 255: 300 reads as 255 and -5 as 0.
        read.encumbrance = ParseInt(ClampByteToText(in.ReadInt()).Text());
        // Four tokens, taken in the Chest, Stomach, Legs, Head order of the Part enum.
        for (int32_t& protection : read.protection)
            protection = ArmorTypeFromName(in.ReadText().Text());
        read.motion = ArmorMotionTypeFromName(in.ReadText().Text());
    } catch (const Parser::ReadException&) {
        Log() << "[ArmorEditor] Could not read file " << path << '\n';
        Log().Emit();
        return false;
    }
    // Copied only here, after every token was read.
    armor = read;
    return true;
}

bool WriteArmorFile(const String& directory, const String& fileName, const ArmorRecord& armor) {
    ReplacingFile file;
    // The extension check ignores case, so "vest.EQ" is kept as typed and "vest" becomes
    // "vest.eq".
    if (!file.Open(JoinPath(directory, WithExtension(fileName, kArmorExtension)).Text()))
        return false;
    std::ostream& out = file.Stream();
    out << 0 << '\n' << "\"\"" << '\n' << kBodyArmor << '\n' << armor.encumbrance << '\n';
    for (int32_t protection : armor.protection)
        out << '"' << ProtectionKeyword(protection) << '"' << '\n';
    out << '"' << ArmorMotionKeyword(armor.motion) << '"' << '\n';
    return file.Commit();
}

// A value-initialised record: encumbrance 0 and every protection and motion at position 0.
void SetArmorDefaults(ArmorRecord& armor) {
    armor = ArmorRecord();
}
