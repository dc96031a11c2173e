/*
 * Keeps one global set of four file indexes, a main one, a localized one and a mod counterpart of
 * each, and resolves data file names against them. BuildIndex clears the old indexes and stores
 * the installation, data and mod directories and the language. It then copies the directory lists
 * up to their slot limits and adds each directory that exists to its index, with the language
 * appended for the localized ones. The mod lists come from the main lists through ToModPath. Find
 * and FindLocalized lower-case a name and try the mod index before the plain one, and Find falls
 * back from ".bmp" to ".qvb".
 */
#include "foundation/DataFile.h"

#include "foundation/FileLocator.h"
#include "foundation/LanguageList.h"
#include "foundation/Options.h"
#include "foundation/PathTable.h"
#include "platform/files/PathResolver.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

namespace {

// Slots of the directory lists; each list ends at the first slot without text, so one slot
// always stays free.
constexpr size_t kMainSlots = 32;
// The slot limit keeps at most 10 localized paths. kLocalizedOrder has 8, so all of them fit.
constexpr size_t kLocalizedSlots = 11;

// One function-local static shared by every DataFile. The lists keep every directory that was
// asked for, even those that do not exist, while the locators hold only the directories found on
// disk.
struct IndexState {
    String installation;
    String dataDirectory;
    String modDirectory;
    String language;
    String languageSuffix;
    std::vector<String> mainList;
    std::vector<String> localizedList;
    std::vector<String> modList;
    std::vector<String> modLocalizedList;
    std::unique_ptr<FileLocator> main;
    std::unique_ptr<FileLocator> localized;
    std::unique_ptr<FileLocator> mod;
    std::unique_ptr<FileLocator> modLocalized;
    bool built = false;
};

IndexState& State() {
    static IndexState state;
    return state;
}

// Stops at the first path without text as well as at the slot limit, so a null entry hides every
// entry after it. Example: with 32 slots, at most 31 paths are copied.
std::vector<String> CopyList(const std::vector<String>& from, size_t slots) {
    std::vector<String> to;
    for (const String& path : from) {
        if (!path.Text() || to.size() + 1 >= slots)
            break;
        to.push_back(path);
    }
    return to;
}

bool DirectoryExists(const String& path) {
    if (!path.Text())
        return false;
    // The path is resolved through the platform first. The error_code overload of is_directory
    // keeps a filesystem error from throwing and counts it as not a directory.
    const std::optional<std::filesystem::path> found = qvplatform::ResolvePath(path.Text());
    std::error_code ec;
    return found && std::filesystem::is_directory(*found, ec);
}

std::unique_ptr<FileLocator> MakeIndex() {
    auto index = std::make_unique<FileLocator>();
    index->SetIndexed(true);
    return index;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length of text's part that spells prefix, letters in any case, either separator matching
// either and a run of separators matching a run ("C:\g\\data" is "C:\g\data"); none when text
// does not start with it.
std::optional<size_t> MatchPrefix(std::string_view text, std::string_view prefix) {
    // i walks text and j walks prefix, and the length returned is counted in text. Example: text
    // "C:\g\\data\x" against prefix "c:/g/data" returns 10, the position of the separator before
    // "x". An empty prefix matches with length 0.
    size_t i = 0;
    size_t j = 0;
    while (j < prefix.size()) {
        if (i == text.size())
            return std::nullopt;
        if (IsSeparator(prefix[j])) {
            if (!IsSeparator(text[i]))
                return std::nullopt;
            while (j < prefix.size() && IsSeparator(prefix[j]))
                ++j;
            while (i < text.size() && IsSeparator(text[i]))
                ++i;
        } else {
            if (FoldAscii(prefix[j]) != FoldAscii(text[i]))
                return std::nullopt;
            ++i;
            ++j;
        }
    }
    return i;
}

// Holds 31 entries, the most that kMainSlots lets CopyList keep.
constexpr PathTable::PathId kMainOrder[] = {
    PathTable::ArmPatchPath,
    PathTable::BitmapPath,
    PathTable::BriefingBitmapPath,
    PathTable::IntelBitmapPath,
    PathTable::MissionSplashBitmapPath,
    PathTable::RosterBitmapPath,
    PathTable::BriefingTextPath,
    PathTable::IntelTextPath,
    PathTable::BriefingSoundPath,
    PathTable::ActionMusicPath,
    PathTable::ActorPath,
    PathTable::CharacterPath,
    PathTable::CursorPath,
    PathTable::EquipmentPath,
    PathTable::FacesPath,
    PathTable::FontPath,
    PathTable::GamePath,
    PathTable::MapPath,
    PathTable::MissionPath,
    PathTable::MissionSplashPath,
    PathTable::ModelPath,
    PathTable::MotionPath,
    PathTable::PlanPath,
    PathTable::PlotPath,
    PathTable::SoundPath,
    PathTable::TempPath,
    PathTable::TexturePath,
    PathTable::FaceTextureFath,
    PathTable::VideoPath,
    PathTable::InstallationPath,
    PathTable::TextPath,
};

constexpr PathTable::PathId kLocalizedOrder[] = {
    PathTable::BiographyTextPath, PathTable::BriefingTextPath,  PathTable::EquipTextPath,
    PathTable::IntelTextPath,     PathTable::MissionTextPath,   PathTable::ProfileTextPath,
    PathTable::ShellTextPath,     PathTable::BriefingSoundPath,
};

const String kBmp(".bmp");
const String kQvb(".qvb");

} // namespace

DataFile::~DataFile() = default;

DataFile& DataFile::operator=(const char* text) {
    FileName::operator=(text);
    return *this;
}

DataFile& DataFile::operator=(const String& text) {
    FileName::operator=(text);
    return *this;
}

DataFile& DataFile::operator=(const DataFile& other) {
    FileName::operator=(other);
    return *this;
}

String DataFile::ToModPath(const String& path) {
    const IndexState& state = State();
    // With no mod directory or no data directory, the path comes back unchanged.
    if (!path.Text() || !state.modDirectory.Text() || !state.dataDirectory.Text() ||
        state.dataDirectory.Length() == 0)
        return path;
    const std::string_view text(path.Text());
    // Both are folders: a separator they end with is the path's, which stays.
    std::string_view data(state.dataDirectory.Text());
    std::string_view installation(state.installation.Text() ? state.installation.Text() : "");
    // Trimming makes "\data\" and "\data" match alike.
    while (!data.empty() && IsSeparator(data.back()))
        data.remove_suffix(1);
    while (!installation.empty() && IsSeparator(installation.back()))
        installation.remove_suffix(1);
    if (data.empty())
        return path;
    // The data directory is normally relative ("\data") and follows the installation path; a
    // full data directory below the installation path starts the path itself. Searching further
    // in would take an installation under "/data" for the data directory.
    const std::optional<size_t> dataHoldsInstallation = MatchPrefix(data, installation);
    // Example: with installation "C:\g" and data "C:\g\data", the installation matches the first 4
    // characters of data and data[4] is a separator. Data is then full, and the search starts at
    // position 0 of the path.
    const bool fullData = !installation.empty() && dataHoldsInstallation &&
                          *dataHoldsInstallation < data.size() && IsSeparator(data[*dataHoldsInstallation]);
    size_t start = 0;
    // Example: with installation "C:\g", data "\data" and path "C:\g\data\maps", the installation
    // ends at 4 and "\data" is matched from there, giving end 9.
    if (!installation.empty() && !fullData) {
        const std::optional<size_t> end = MatchPrefix(text, installation);
        if (!end)
            return path;
        start = *end;
    }
    const std::optional<size_t> length = MatchPrefix(text.substr(start), data);
    if (!length)
        return path;
    const size_t end = start + *length;
    // The match must end at a separator or at the path's end, so "\database" is never taken for
    // "\data".
    if (end < text.size() && !IsSeparator(text[end]))
        return path;
    // Only the matched span is replaced. Continuing the example with mod directory "\mods\x", the
    // result is "C:\g\mods\x\maps", with the prefix and the rest spelled as they were given.
    const std::string result =
        std::string(text.substr(0, start)) + state.modDirectory.Text() + std::string(text.substr(end));
    return String(result.c_str());
}

// Only the locators and the built flag are reset. The stored directories and language stay, so
// ToModPath keeps using them until the next BuildIndex.
void DataFile::ClearIndex() {
    IndexState& state = State();
    state.main.reset();
    state.localized.reset();
    state.mod.reset();
    state.modLocalized.reset();
    state.built = false;
}

void DataFile::BuildIndex(const String& modDirectory, const IndexPaths& paths) {
    // Clearing first means a repeated build starts from new, empty indexes.
    ClearIndex();
    IndexState& state = State();
    state.installation = paths.installation;
    state.dataDirectory = paths.dataDirectory;
    state.modDirectory = modDirectory;
    // Without a language the suffix is a lone backslash, so each localized directory is checked as
    // itself with a trailing separator.
    state.language = paths.language.Text() ? paths.language : String("");
    state.languageSuffix = String("\\") + state.language;

    state.mainList = CopyList(paths.main, kMainSlots);
    state.main = MakeIndex();
    for (const String& directory : state.mainList) {
        if (DirectoryExists(directory))
            state.main->AppendSearchPath(directory);
    }

    state.localizedList = CopyList(paths.localized, kLocalizedSlots);
    state.localized = MakeIndex();
    for (const String& directory : state.localizedList) {
        const String languageDirectory = directory + state.languageSuffix;
        if (DirectoryExists(languageDirectory))
            state.localized->AppendSearchPath(languageDirectory);
    }

    // The mod lists are filled even without a mod directory, where ToModPath returns each path
    // unchanged, but the mod locators then stay empty.
    const bool modSet = state.modDirectory.Text() != nullptr;
    state.modList.clear();
    // Derived from the already truncated main list, so the mod list has the same length and order.
    for (const String& directory : state.mainList)
        state.modList.push_back(ToModPath(directory));
    state.mod = MakeIndex();
    if (modSet) {
        for (const String& directory : state.modList) {
            if (DirectoryExists(directory))
                state.mod->AppendSearchPath(directory);
        }
    }

    state.modLocalizedList.clear();
    for (const String& directory : state.localizedList)
        state.modLocalizedList.push_back(ToModPath(directory));
    state.modLocalized = MakeIndex();
    if (modSet) {
        for (const String& directory : state.modLocalizedList) {
            // The language suffix is appended after the mod mapping, because ToModPath matches
            // against the data directory, which has no language part.
            const String languageDirectory = directory + state.languageSuffix;
            if (DirectoryExists(languageDirectory))
                state.modLocalized->AppendSearchPath(languageDirectory);
        }
    }

    state.built = true;
}

// Directories are collected in kMainOrder and kLocalizedOrder, which is the order BuildIndex
// appends them as search paths.
DataFile::IndexPaths DataFile::PathsFrom(const PathTable& table, const LanguageList& languages) {
    IndexPaths paths;
    paths.installation = table[PathTable::InstallationPath];
    paths.dataDirectory = table[PathTable::DataPath];
    paths.language = languages.GetCurrent();
    for (PathTable::PathId id : kMainOrder)
        paths.main.push_back(table[id]);
    for (PathTable::PathId id : kLocalizedOrder)
        paths.localized.push_back(table[id]);
    return paths;
}

void DataFile::BuildIndex(const String& modDirectory, const Options& options) {
    BuildIndex(modDirectory, PathsFrom(options.mPathTable, options.mLanguageList));
}

bool DataFile::AddToIndex(const String& file, const String& directory) {
    // Neither text is lower-cased: the index keeps names and directories as spelled on the
    // disk, and FileLocator::AddFile folds the key itself.
    if (!file.Text() || !directory.Text() || !State().main)
        return false;
    // The file goes into the main index only; before any build, main is null and the call returns
    // false.
    return State().main->AddFile(FileName(file), directory);
}

bool DataFile::IsIndexBuilt() {
    return State().built;
}

const FileLocator* DataFile::MainIndex() {
    return State().main.get();
}

const FileLocator* DataFile::LocalizedIndex() {
    return State().localized.get();
}

const FileLocator* DataFile::ModIndex() {
    return State().mod.get();
}

const FileLocator* DataFile::ModLocalizedIndex() {
    return State().modLocalized.get();
}

bool DataFile::FindIn(const String& name, const FileLocator* mod, const FileLocator* main) {
    // An empty request clears the stored name, so a failed lookup leaves no stale name behind.
    if (!name.Text() || name.Length() == 0) {
        SetName(String(""));
        return false;
    }
    String lowered = name;
    lowered.ToLower();
    SetName(lowered);
    // The mod index is consulted only when a mod directory was given, and a hit there hides the
    // main index. This object is passed as both arguments of FindFile.
    if (State().modDirectory.Text() && mod && mod->FindFile(*this, *this))
        return true;
    return main && main->FindFile(*this, *this);
}

bool DataFile::Find(const String& name) {
    IndexState& state = State();
    if (FindIn(name, state.mod.get(), state.main.get()))
        return true;
    const String namePart = GetName();
    // Only a name that ends in ".bmp" has a converted ".qvb" form.
    if (!namePart.Text() || !namePart.EndsWith(kBmp))
        return false;
    // The requested name is saved before the retry overwrites it.
    const FileName requested = *this;
    // Length - 4 drops the four characters of ".bmp". Example: "tree.bmp" is retried as
    // "tree.qvb".
    const String retry = namePart.Left(namePart.Length() - 4) + kQvb;
    if (FindIn(retry, state.mod.get(), state.main.get()))
        return true;
    // Callers name the file they asked for in their messages, not its fallback.
    FileName::operator=(requested);
    return false;
}

bool DataFile::FindLocalized(const String& name) {
    IndexState& state = State();
    return FindIn(name, state.modLocalized.get(), state.localized.get());
}

void DataFile::SetLocalizedDirectory(const String& directory) {
    String path = directory;
    const String& language = State().language;
    // "\<language>" is appended only when a language is set, unlike BuildIndex, which always
    // appends the suffix.
    if (language.Text() && language.Length() > 0) {
        path += "\\";
        path += language;
    }
    SetDirectory(path);
}
