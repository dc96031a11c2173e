// The program's start-up on a data tree, as far as the built subsystems reach. It opens the log,
// loads the options from the registry, reads the language list, indexes the data tree and reads
// the colour and string tables, then reports what it found on standard output.
#include "foundation/ColorTable.h"
#include "foundation/DataFile.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileLocator.h"
#include "foundation/LogStream.h"
#include "foundation/Options.h"
#include "foundation/StringTable.h"

#include <cstdio>

namespace {

const char* Text(const String& s) {
    return s.Text() ? s.Text() : "";
}

} // namespace

int main() {
    Log().Open("QVEditor.log");
    InitSqrtTables();

    Options options;
    if (!options.Load()) {
        std::fprintf(stderr, "qveditor: the options could not be read from the registry\n");
        return 1;
    }
    options.mLanguageList.SetCurrentIndexSource(&options.mLanguage);
    options.mLanguageList.Read(options.mPathTable[PathTable::TextPath]);

    const String modDirectory =
        options.mPathTable[PathTable::ModsPath] + options.mPathTable[PathTable::UserPath];
    DataFile::BuildIndex(modDirectory, options);

    DataFile colorTable;
    if (!colorTable.Find("cv_color_table.txt")) {
        Log() << "Game: Could not find color table " << colorTable << '\n';
        Log().Emit();
    } else if (!ColorTable::Instance().Read(colorTable)) {
        Log() << "Game: Could not load color table " << colorTable << '\n';
        Log().Emit();
    }

    DataFile stringTable;
    if (!stringTable.FindLocalized("cv_string_table.txt") || !StringTable::Instance().Read(stringTable)) {
        Log() << "GAME: Could not load string table " << stringTable << '\n';
        Log().Emit();
        DataFile::ClearIndex();
        return 1;
    }

    std::printf("Installation directory: %s\n", Text(options.mPathTable[PathTable::InstallationPath]));
    std::printf("Languages: %d, current: %s\n", options.mLanguageList.Count(),
                Text(options.mLanguageList.GetCurrent()));
    const FileLocator* index = DataFile::MainIndex();
    std::printf("Data directories indexed: %d\n", index ? static_cast<int>(index->DirectoryCount()) : 0);
    std::printf("Colour table: %s\n", Text(colorTable));
    std::printf("String table: %s\n", Text(stringTable));
    std::printf("The editor's window is not built yet; see QVEditor.log for the start-up log.\n");
    DataFile::ClearIndex();
    return 0;
}
