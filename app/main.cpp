// The program's start-up on a data tree, as far as the built subsystems reach. It opens the log,
// loads the options from the registry, reads the language list, indexes the data tree and reads
// the colour and string tables, then reports what it found on standard output. Every failure
// names the file that failed.
#include "foundation/ColorTable.h"
#include "foundation/DataFile.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileLocator.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"
#include "foundation/Options.h"
#include "foundation/StringTable.h"

#include <cstdio>
#include <string>

namespace {

const char* Text(const String& s) {
    return s.Text() ? s.Text() : "";
}

} // namespace

int main() {
    Log().Open("QVEditor.log");
    InitSqrtTables();

    Options options;
    const bool loaded = options.Load();
    const char* installation = Text(options.mPathTable[PathTable::InstallationPath]);
    if (!loaded) {
        const std::string registry = Registry::FilePath();
        std::fprintf(
            stderr,
            "qveditor: the options could not be loaded from the registry file %s (installation folder "
            "%s); the reasons are in QVEditor.log\n",
            registry.empty() ? "(none: set QVEDITOR_REGISTRY or HOME)" : registry.c_str(), installation);
        return 1;
    }

    options.mLanguageList.SetCurrentIndexSource(&options.mLanguage);
    FileName languageFile;
    languageFile.SetName("languages.dir");
    languageFile.SetDirectory(options.mPathTable[PathTable::TextPath]);
    const bool languagesRead = options.mLanguageList.Read(options.mPathTable[PathTable::TextPath]);
    const int32_t language = options.mLanguageList.CurrentIndex();
    const bool languageListed = languagesRead && options.mLanguageList.Name(language) != nullptr;
    // Start-up goes on: without the language the texts are looked for in the text folder itself.
    if (!languagesRead) {
        Log() << "GAME: Could not read language list " << languageFile << '\n';
        Log().Emit();
        std::fprintf(stderr, "qveditor: could not read the language list %s\n", Text(languageFile));
    } else if (!languageListed) {
        Log() << "GAME: Language " << language << " is not in language list " << languageFile << '\n';
        Log().Emit();
        std::fprintf(stderr, "qveditor: the language list %s has no language %d (the \"Language\" option)\n",
                     Text(languageFile), static_cast<int>(language));
    }

    const String modDirectory =
        options.mPathTable[PathTable::ModsPath] + options.mPathTable[PathTable::UserPath];
    DataFile::BuildIndex(modDirectory, options);

    DataFile colorTable;
    std::string colourReport;
    if (!colorTable.Find("cv_color_table.txt")) {
        Log() << "Game: Could not find color table " << colorTable << '\n';
        Log().Emit();
        colourReport = std::string("not found (") + Text(colorTable) + ")";
    } else if (!ColorTable::Instance().Read(colorTable)) {
        Log() << "Game: Could not load color table " << colorTable << '\n';
        Log().Emit();
        colourReport = std::string("could not be read: ") + Text(colorTable);
    } else {
        colourReport = Text(colorTable);
    }

    DataFile stringTable;
    const bool stringTableFound = stringTable.FindLocalized("cv_string_table.txt");
    if (!stringTableFound || !StringTable::Instance().Read(stringTable)) {
        Log() << "GAME: Could not load string table " << stringTable << '\n';
        Log().Emit();
        if (stringTableFound) {
            std::fprintf(stderr, "qveditor: could not read the string table %s\n", Text(stringTable));
        } else if (!languageListed) {
            std::fprintf(
                stderr,
                "qveditor: the string table %s was not found, since the language list %s does not name "
                "the folder of language %d\n",
                Text(stringTable), Text(languageFile), static_cast<int>(language));
        } else {
            String folder = options.mPathTable[PathTable::TextPath];
            options.mLanguageList.AppendCurrent(folder, true);
            std::fprintf(stderr, "qveditor: the string table %s was not found in %s\n", Text(stringTable),
                         Text(folder));
        }
        DataFile::ClearIndex();
        return 1;
    }

    std::printf("Installation directory: %s\n", installation);
    std::printf("Languages: %d, current: %s\n", options.mLanguageList.Count(),
                Text(options.mLanguageList.GetCurrent()));
    const FileLocator* index = DataFile::MainIndex();
    std::printf("Data directories indexed: %d\n", index ? static_cast<int>(index->DirectoryCount()) : 0);
    std::printf("Colour table: %s\n", colourReport.c_str());
    std::printf("String table: %s\n", Text(stringTable));
    std::printf("The editor's window is not built yet; see QVEditor.log for the start-up log.\n");
    DataFile::ClearIndex();
    return 0;
}
