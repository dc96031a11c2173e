/*
 * Reads and writes kit files. The reader takes tokens in a fixed order: type keyword, name, two
 * skipped tokens, any Primary or Secondary lines, the model folder, a counted list of level names,
 * then a counted equipment block whose first line is the armour. Values the dialog cannot show
 * (levels past three, equipment past two, an unknown type keyword) are kept in the record so that
 * writing puts them back. The writer tracks every WriteToken result and commits the file only when
 * each text fitted.
 */
#include "tools/files/KitFile.h"

#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "foundation/ReplacingFile.h"
#include "tools/files/ToolTextReader.h"
#include "tools/files/ToolValues.h"

#include <ostream>

namespace {

struct KitType {
    const char* keyword;
    const char* label;
};

// KitRecord::type is a position in this table; the "OTHER" keyword is shown with the label
// "Hostage".
constexpr KitType kKitTypes[kKitTypeCount] = {
    {"TEAM MEMBER", "Team Member"},
    {"TERRORIST", "Terrorist"},
    {"GUARD", "Guard"},
    {"OTHER", "Hostage"},
};

// Counts are clamped to 1 to 30 and held as text: 0 reads as "1" and 45 as "30".
String ClampedCount(int32_t value) {
    return ClampIntToText(value, kKitCountLow, kKitCountHigh);
}

// A weapon or equipment line is a file name followed by its count; used is set because the line
// was present.
KitRecord::Item ReadItem(ToolTextReader& in) {
    KitRecord::Item item;
    item.used = true;
    item.file = in.ReadText();
    item.count = ClampedCount(in.ReadInt());
    return item;
}

} // namespace

const char* KitTypeKeyword(int32_t type) {
    return type >= 0 && type < kKitTypeCount ? kKitTypes[type].keyword : "";
}

const char* KitTypeLabel(int32_t type) {
    return type >= 0 && type < kKitTypeCount ? kKitTypes[type].label : "";
}

// A null keyword is treated as empty; upper-casing lets "terrorist" match "TERRORIST".
int32_t KitTypeFromName(const char* keyword) {
    String upper(keyword != nullptr ? keyword : "");
    upper.ToUpper();
    for (int32_t i = 0; i < kKitTypeCount; ++i) {
        if (upper == kKitTypes[i].keyword)
            return i;
    }
    return -1;
}

// readable is cleared first so that every early return reports an unreadable file; it is set only
// once a token was read, so an unknown keyword gives -1 with readable true.
int32_t KitTypeOfFile(const String& path, bool* readable) {
    if (readable != nullptr)
        *readable = false;
    try {
        ToolTextReader in;
        if (!in.Open(path))
            return -1;
        const String keyword = in.ReadText();
        if (readable != nullptr)
            *readable = true;
        return KitTypeFromName(keyword.Text());
    } catch (const Parser::ReadException&) {
        return -1;
    }
}

bool ReadKitFile(const String& directory, const String& fileName, KitRecord& kit) {
    const String path = JoinPath(directory, fileName);
    KitRecord read;
    try {
        ToolTextReader in;
        if (!in.Open(path))
            throw Parser::ReadException();
        // The keyword is kept as read so that a kit of unknown type (-1) can be written back with
        // it.
        read.typeKeyword = in.ReadText();
        read.type = KitTypeFromName(read.typeKeyword.Text());
        read.name = in.ReadText();
        // These two tokens are skipped; the writer always writes "NONE" for both.
        in.ReadText();
        in.ReadText();
        String token = in.ReadText();
        // Any number of weapon lines, in any order; a later line of one kind replaces an earlier
        // one, and the first other token is the model folder. For example "Primary a 5
        // team_rescue" gives primary {a, 5} and the folder "team_rescue".
        while (token == "Primary" || token == "Secondary") {
            (token == "Primary" ? read.primary : read.secondary) = ReadItem(in);
            token = in.ReadText();
        }
        read.modelFolder = token;
        // The count is bounded by the names the file holds: each one is read before it is kept.
        const int32_t levels = in.ReadInt();
        // The first three names fill the slots and mark them checked; later names go to
        // extraLevels. A count of zero or less reads no names.
        for (int32_t i = 0; i < levels; ++i) {
            String level = in.ReadText();
            if (i < KitRecord::kLevelSlots) {
                read.levelUsed[i] = true;
                read.levels[i] = level;
            } else {
                read.extraLevels.push_back(level);
            }
        }
        // The count includes the armour line: a count of 4 reads the armour, fills both equipment
        // slots and keeps one extra item. The armour is read even when the count is 0 or 1.
        const int32_t lines = in.ReadInt();
        read.armor = in.ReadText();
        // The armour's own count is skipped; the writer always writes 1 for it.
        in.ReadText();
        for (int32_t i = 1; i < lines; ++i) {
            KitRecord::Item item = ReadItem(in);
            if (i <= 2)
                read.equipment[i - 1] = item;
            else
                read.extraEquipment.push_back(item);
        }
    } catch (const Parser::ReadException&) {
        Log() << "[KitEditor] error reading file " << path << '\n';
        Log().Emit();
        return false;
    }
    kit = read;
    return true;
}

bool WriteKitFile(const String& directory, const String& fileName, const KitRecord& kit) {
    // An unknown type falls back to the keyword read; with neither, the write fails before any
    // file is opened.
    const char* keyword =
        kit.type >= 0 && kit.type < kKitTypeCount ? kKitTypes[kit.type].keyword : kit.typeKeyword.Text();
    if (keyword == nullptr || *keyword == '\0')
        return false;
    ReplacingFile file;
    if (!file.Open(JoinPath(directory, WithExtension(fileName, kKitExtension)).Text()))
        return false;
    std::ostream& out = file.Stream();
    // Each call is written as WriteToken(...) && ok so the token is always written and a single
    // failure still makes the whole write fail.
    bool ok = true;
    auto line = [&](const char* text) {
        ok = WriteToken(out, text, true) && ok;
        out << '\n';
    };
    // A null label writes an equipment line with no leading word; the count is quoted only when
    // WriteToken finds it needs quotes.
    auto item = [&](const char* label, const KitRecord::Item& item) {
        if (label != nullptr) {
            ok = WriteToken(out, label, true) && ok;
            out << ' ';
        }
        ok = WriteToken(out, item.file.Text(), true) && ok;
        out << ' ';
        ok = WriteToken(out, item.count.Text(), false) && ok;
        out << '\n';
    };
    line(keyword);
    line(kit.name.Text());
    line("NONE");
    line("NONE");
    if (kit.primary.used)
        item("Primary", kit.primary);
    if (kit.secondary.used)
        item("Secondary", kit.secondary);
    line(kit.modelFolder.Text());
    // The level count is the checked slots plus the extras, matching the names written just after
    // it.
    int32_t levels = static_cast<int32_t>(kit.extraLevels.size());
    for (bool used : kit.levelUsed)
        levels += used ? 1 : 0;
    out << levels << '\n';
    for (int32_t i = 0; i < KitRecord::kLevelSlots; ++i) {
        if (kit.levelUsed[i])
            line(kit.levels[i].Text());
    }
    for (const String& level : kit.extraLevels)
        line(level.Text());
    // One line for the armour plus each used slot and each extra item, the same count the reader
    // expects.
    int32_t lines = 1 + static_cast<int32_t>(kit.extraEquipment.size());
    for (const KitRecord::Item& e : kit.equipment)
        lines += e.used ? 1 : 0;
    out << lines << '\n';
    ok = WriteToken(out, kit.armor.Text(), true) && ok;
    out << " 1\n";
    for (const KitRecord::Item& e : kit.equipment) {
        if (e.used)
            item(nullptr, e);
    }
    for (const KitRecord::Item& e : kit.extraEquipment)
        item(nullptr, e);
    // Commit is reached only when every text fitted into the file.
    return ok && file.Commit();
}

// A team-member kit with the default model folder, all three level slots checked and the default
// armour file.
void SetKitDefaults(KitRecord& kit) {
    kit = KitRecord();
    kit.type = 0;
    kit.typeKeyword = kKitTypes[0].keyword;
    kit.name = "";
    kit.modelFolder = "team_rescue";
    const char* const levels[] = {"grey_medium_a", "grey_medium_b", "grey_medium_c"};
    for (int32_t i = 0; i < KitRecord::kLevelSlots; ++i) {
        kit.levelUsed[i] = true;
        kit.levels[i] = levels[i];
    }
    kit.armor = "tr_arm1.eq";
}
