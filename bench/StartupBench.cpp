// The editor's own start-up on the sample data tree, inside a process that has already made its
// toolkit application on the offscreen platform: from the Game's construction to the first paint
// of the Plan Window, beside the same start-up without a window (the options, the language list,
// the data-file index and the colour and string tables alone). Neither holds the process start,
// the dynamic linking or an X server: ProgramStartBench times the whole start, from exec to the
// first frame on an X server. At load 9-17 (five runs, release build, one pinned core, CPU time):
// 23-35 ms to the first paint, 7-12x the start-up without a window.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include "bench/SampleTreeCopy.h"
#include "editor/EditorServices.h"
#include "editor/QtEditorServices.h"
#include "editor/StartupSteps.h"
#include "foundation/ColorTable.h"
#include "foundation/DataFile.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"
#include "foundation/Options.h"
#include "foundation/StringTable.h"

namespace {

class NoMessageBoxes : public MessageBoxes {
public:
    MessageResult Show(const MessageBoxRequest&) override { return MessageResult::Ok; }
};

// A copy of the sample tree as the current directory, an own registry file, the offscreen
// toolkit and services that show nothing.
class Setting {
public:
    Setting() {
        mRoot = EnterSampleTreeCopy("qveditor-startup-bench");
        static int argc = 1;
        static char name[] = "StartupBench";
        static char* argv[] = {name, nullptr};
        mApplication = new QApplication(argc, argv);
        Log().SetDebugOutput(false);
        EditorServices services = mQt.Set();
        services.messages = &mBoxes;
        InstallServices(services);
    }
    ~Setting() {
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(mRoot);
    }

private:
    std::filesystem::path mRoot;
    QApplication* mApplication = nullptr;
    QtEditorServices mQt;
    NoMessageBoxes mBoxes;
};

Setting& TheSetting() {
    static Setting setting;
    return setting;
}

void BM_StartupWithoutWindow(benchmark::State& state) {
    TheSetting();
    for (auto _ : state) {
        Options options;
        if (!options.Load()) {
            state.SkipWithError("the options did not load");
            break;
        }
        options.mLanguageList.Read(options.mPathTable[PathTable::TextPath]);
        DataFile::BuildIndex(
            options.mPathTable[PathTable::ModsPath] + options.mPathTable[PathTable::UserPath], options);
        DataFile colours;
        const bool coloursRead = colours.Find("cv_color_table.txt") && ColorTable::Instance().Read(colours);
        DataFile strings;
        const bool stringsRead =
            strings.FindLocalized("cv_string_table.txt") && StringTable::Instance().Read(strings);
        if (!coloursRead || !stringsRead) {
            state.SkipWithError("the tables did not read");
            break;
        }
        DataFile::ClearIndex();
    }
}
BENCHMARK(BM_StartupWithoutWindow)->Unit(benchmark::kMillisecond);

void BM_StartupInProcessOffscreenToFirstPaint(benchmark::State& state) {
    TheSetting();
    for (auto _ : state) {
        Game* game = MakeStartedGame();
        if (game == nullptr) {
            state.SkipWithError("start-up failed");
            break;
        }
        state.PauseTiming();
        DeleteGame(game);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupInProcessOffscreenToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
