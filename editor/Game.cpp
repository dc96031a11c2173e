/*
 * Builds the editor's subsystems, runs them and takes them down. The constructor makes them in a
 * fixed order: options, language list, model manager, command line, sound manager, display, window
 * side and mission editor, data paths, data index, input, game mode, menu commands, then colour
 * table. It returns early when a step the rest depends on fails, leaving later members null for
 * StartedUp to report. WinMain then loads the string table, logs what start-up found, calls Start
 * and runs Tick with event processing until the main window closes.
 */
#include "editor/Game.h"
#include "editor/WinMain.h"

// Before the toolkit's headers, whose "slots" keyword would rename the manager's member.
#include "sound/SoundManager.h"

#include <cstdio>
#include <sstream>
#include <strings.h>

#include <QCoreApplication>
#include <QEventLoop>

#include "editor/Display.h"
#include "editor/EditorServices.h"
#include "editor/EditorWidget.h"
#include "editor/GameMode.h"
#include "editor/Input.h"
#include "editor/MainWindow.h"
#include "editor/MainWindowCommands.h"
#include "editor/QtMissionEditorUI.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "engine/scene/VarnekModelManager.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimScene.h"
#include "foundation/ColorTable.h"
#include "foundation/DataFile.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileLocator.h"
#include "foundation/FileName.h"
#include "foundation/LanguageList.h"
#include "foundation/LogStream.h"
#include "foundation/Options.h"
#include "foundation/Parser.h"
#include "foundation/PathTable.h"
#include "foundation/Registry.h"
#include "foundation/StringTable.h"
#include "mission/MEMarkerModels.h"
#include "mission/MEPlanMap.h"
#include "mission/MissionEditor.h"
#include "platform/files/PathResolver.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"

// Set at the start of construction, so that code run during start-up reaches the game through it.
// The destructor clears it only while it still points at that game.
Game* gGame = nullptr;

namespace {

// A string without text reads as an empty C string, so ShownPath and fprintf never get a null
// pointer.
const char* Text(const String& s) {
    return s.Text() != nullptr ? s.Text() : "";
}

// A path in a message on standard error, as the user's system names it.
std::string Shown(const String& s) {
    return qvplatform::ShownPath(Text(s));
}

void LogLine(const char* text, const String& name) {
    Log() << text << name << '\n';
    Log().Emit();
}

} // namespace

// The options and mission-editor failures return without a message box; only the display's
// failures show the fatal one.
Game::Game(const char* commandLine) {
    gGame = this;

    mOptions = std::make_unique<Options>();
    if (!mOptions->Load()) {
        const std::string registry = Registry::FilePath();
        std::fprintf(stderr,
                     "qveditor: the options could not be loaded from the registry file %s (installation "
                     "folder %s); the reasons are in QVEditor.log\n",
                     registry.empty() ? "(none: set QVEDITOR_REGISTRY or HOME)" : registry.c_str(),
                     Shown(mOptions->mPathTable[PathTable::InstallationPath]).c_str());
        return;
    }

    // Both point into the options object, so they live only as long as mOptions.
    mPathTable = &mOptions->mPathTable;
    mLanguageList = &mOptions->mLanguageList;
    FileName languageFile;
    languageFile.SetName("languages.dir");
    languageFile.SetDirectory((*mPathTable)[PathTable::TextPath]);
    // Start-up goes on without the list: the texts are then looked for in the text folder itself.
    if (!mLanguageList->Read((*mPathTable)[PathTable::TextPath])) {
        LogLine("GAME: Could not read language list ", languageFile);
        std::fprintf(stderr, "qveditor: could not read the language list %s\n", Shown(languageFile).c_str());
    } else if (mLanguageList->Name(mLanguageList->CurrentIndex()) == nullptr) {
        // The list was read but names no language at the current index; start-up goes on here too.
        Log() << "GAME: Language " << mLanguageList->CurrentIndex() << " is not in language list "
              << languageFile << '\n';
        Log().Emit();
        std::fprintf(stderr, "qveditor: the language list %s has no language %d (the \"Language\" option)\n",
                     Shown(languageFile).c_str(), static_cast<int>(mLanguageList->CurrentIndex()));
    }

    mModelManager = std::make_unique<VarnekModelManager>();
    // Cleared before the command line is read, so only a "-buildbinary" token turns them on.
    SimScene::sBuildBinary = false;
    Image::sBuildBinary = false;
    ParseCommandLine(commandLine);
    // Made and ticked, never initialised: the editor plays nothing through it (previews go
    // through the sound-preview service), so every request to it is a quiet no-op.
    mSoundManager = std::make_unique<SoundManager>();

    // The size comes from mWindowWidth and mWindowHeight, which start at kWindowWidth by
    // kWindowHeight; the parser leaves them alone.
    mDisplay = std::make_unique<Display>(mOptions->mSoftwareOnly, mWindowWidth, mWindowHeight);
    if (!mDisplay->IsInitialised()) {
        Log() << "GAME: Could not create Display object" << '\n';
        Log().Emit();
        ShowFatalError(kFatalTextFile);
        return;
    }

    // The window side needs the display's window, so it is built after the first display check.
    mMissionEditorUI = std::make_unique<QtMissionEditorUI>(mDisplay->GetWindow());
    // The window side loads the levels too: its editor widget owns the plan map.
    mMissionEditor = std::make_unique<MissionEditor>(mMissionEditorUI.get(), mMissionEditorUI.get());
    if (!mMissionEditor->Create()) {
        // The editor goes first, since it was given the window side's pointer; with it null,
        // StartedUp is false.
        mMissionEditor.reset();
        mMissionEditorUI.reset();
        Log() << "GAME: Could not create MissionEditor object" << '\n';
        Log().Emit();
        return;
    }
    mMissionEditor->SetDataPaths(mPathTable, mLanguageList);
    // Mission markers, vehicle models, the pages' browse folders and the planning levels' stair
    // and ladder icons all come from the game's data tree and model manager.
    SetMissionPathTable(mPathTable);
    SetMissionModelManager(mModelManager.get());
    PlanningLevel::SetIconModelManager(mModelManager.get());
    mMissionEditorUI->SetMissionEditor(mMissionEditor.get(), mPathTable, mLanguageList);

    mDisplay->Init();
    DataFile::BuildIndex((*mPathTable)[PathTable::ModsPath] + (*mPathTable)[PathTable::UserPath], *mOptions);
    mInput = std::make_unique<Input>();
    mGameMode = std::make_unique<GameMode>();
    mGameMode->mMode = GameMode::kEditorMode;
    mCommands = std::make_unique<MainWindowCommands>(mDisplay->GetWindow(), mMissionEditor.get(),
                                                     mMissionEditorUI.get(), mPathTable, mInput.get());
    // The first callback tells whether a plan map is current. The second flips the plan-map
    // widget's view, and does nothing when there is no editor widget or plan-map widget. It
    // captures this, and the destructor resets mCommands before anything else.
    mCommands->SetPlanMapView({[] { return CurrentPlanMap() != nullptr; },
                               [this] {
                                   EditorWidget* widget = GetEditorWidget();
                                   if (MEPlanMapWidget* planMap =
                                           widget ? widget->GetPlanMapWidget() : nullptr)
                                       planMap->ToggleView();
                               }});

    // Checked again after Init. A failure here shows the fatal box, but construction finishes and
    // StartedUp then reports it.
    if (mDisplay->IsInitialised()) {
        LoadColourTable();
        if (gRenderer != nullptr)
            gRenderer->AddSearchPath((*mPathTable)[PathTable::ModelPath]);
    } else {
        ShowFatalError(kFatalTextFile);
    }
    // The clock starts whatever became of the colour table, so that the first step is measured
    // from the end of start-up and never from the system's.
    mLastFrameTime = Milliseconds();
    mFrameSeconds = 0.0f;
}

// Each failure logs the file and returns, leaving the software-only option as it was. A table that
// is read, with a renderer that is not hardware, forces software-only drawing.
void Game::LoadColourTable() {
    DataFile colorTable;
    if (!colorTable.Find("cv_color_table.txt")) {
        LogLine("Game: Could not find color table ", colorTable);
        return;
    }
    if (!ColorTable::Instance().Read(colorTable)) {
        LogLine("Game: Could not load color table ", colorTable);
        return;
    }
    LogLine("Colour table: ", colorTable);
    if (gRenderer != nullptr && !gRenderer->IsHardware())
        mOptions->mSoftwareOnly = true;
}

Game::~Game() {
    // The commands go first, since they were given the window, editor, window side and input; the
    // editor goes before the window side it was built on.
    mCommands.reset();
    mMissionEditor.reset();
    mMissionEditorUI.reset();
    mSceneManager.reset();
    mSoundManager.reset();
    mGameMode.reset();
    // Each global is cleared only if it still points at this game's object, so one set by other
    // code is left in place.
    if (PlanningLevel::GetIconModelManager() == mModelManager.get())
        PlanningLevel::SetIconModelManager(nullptr);
    if (CurrentMissionModelManager() == mModelManager.get())
        SetMissionModelManager(nullptr);
    if (CurrentMissionPathTable() == mPathTable)
        SetMissionPathTable(nullptr);
    mModelManager.reset();
    mInput.reset();
    mDisplay.reset();
    mOptions.reset();
    DataFile::ClearIndex();
    if (gGame == this)
        gGame = nullptr;
}

bool Game::StartedUp() const {
    return mDisplay != nullptr && mDisplay->IsInitialised() && mMissionEditor != nullptr &&
           mInput != nullptr && mGameMode != nullptr;
}

// Loading renderer data can leave the display uninitialised. Then the fatal box is shown and
// mRunning stays false, which WinMain treats as failure.
void Game::Start() {
    if (mDisplay == nullptr)
        return;
    mDisplay->LoadRendererData();
    if (!mDisplay->IsInitialised()) {
        ShowFatalError(kFatalTextFile);
        return;
    }
    mRunning = true;
    // A map named on the command line is loaded before the loop starts, and the commands are told
    // of it.
    if (mMapGiven && mMissionEditor != nullptr) {
        mMissionEditor->LoadMap(mMapFile, mMapDirectory);
        if (mCommands != nullptr)
            mCommands->OnMapLoaded();
    }
}

void Game::Tick() {
    const uint32_t now = Milliseconds();
    // Unsigned: the step stays right across the wrap of the millisecond counter.
    const uint32_t delta = now - mLastFrameTime;
    mLastFrameTime = now;
    // Example: a last time of 4294967000 and now 200 give a delta of 496 after the wrap, so the
    // frame lasts 0.496 seconds.
    mFrameSeconds = static_cast<float>(delta) * 0.001f;
    if (mSoundManager != nullptr)
        mSoundManager->Update(mFrameSeconds, true);
    // The sound manager advances in every mode; the editor's frame runs only in the editor mode,
    // and only once the editor exists.
    if (mGameMode != nullptr && mGameMode->mMode == GameMode::kEditorMode && mMissionEditor != nullptr)
        mMissionEditor->RunFrame();
}

// Tokens are compared without regard to case. "map" takes the next two tokens as directory and
// file, a later "map" replaces an earlier one, and unknown tokens are skipped.
void Game::ParseCommandLine(const char* commandLine) {
    std::istringstream stream(commandLine != nullptr ? commandLine : "");
    Parser parser(stream);
    try {
        while (parser.NextToken()) {
            if (strcasecmp(parser.Token(), "map") == 0) {
                parser.ReadToken(mMapDirectory);
                parser.ReadToken(mMapFile);
                mMapGiven = true;
            } else if (strcasecmp(parser.Token(), "-buildbinary") == 0) {
                SimScene::sBuildBinary = true;
                Image::sBuildBinary = true;
            }
        }
    } catch (const Parser::ReadException&) {
        // "map" without its directory or file: the rest of the line is not read.
    }
}

// The caption and message come from the named file in the current language's shell text folder,
// read as two tokens. Without options, paths or a valid language, or with a missing or short file,
// the built-in texts stand.
void Game::ShowFatalError(const char* fileName) {
    String caption(kFatalCaption);
    String message(kFatalMessage);
    if (mOptions != nullptr && mPathTable != nullptr && mLanguageList != nullptr) {
        String directory = (*mPathTable)[PathTable::ShellTextPath];
        const int32_t language = mOptions->mLanguage;
        // The language index must lie in [0, Count); an empty name leaves the shell text folder
        // itself.
        if (language >= 0 && language < mLanguageList->Count()) {
            const String* name = mLanguageList->Name(language);
            if (name != nullptr && name->Length() > 0) {
                directory += "\\";
                directory += *name;
            }
            FileName path;
            path.SetDirectory(directory);
            path.SetName(fileName);
            std::ifstream file;
            if (qvplatform::OpenInputFile(file, Text(path))) {
                Parser parser(file);
                String first;
                String second;
                try {
                    parser.ReadToken(first);
                    parser.ReadToken(second);
                    caption = first;
                    message = second;
                } catch (const Parser::ReadException&) {
                    // A short file leaves both built-in texts, never a mixture.
                }
            }
        }
    }
    Log() << "Displaying fatal message box with the following message:" << '\n';
    Log().Emit();
    Log() << "  " << message << '\n';
    Log().Emit();
    // No owner is set here, unlike ShowMessage; this also runs when the display failed.
    MessageBoxRequest request;
    request.caption = caption;
    request.text = message;
    ShowMessageBox(request);
}

void Game::ShowMessage(const String& caption, const String& text) {
    MessageBoxRequest request;
    request.owner = mDisplay != nullptr ? mDisplay->GetWindow() : nullptr;
    request.caption = caption;
    request.text = text;
    ShowMessageBox(request);
}

bool Game::QuitRequested() const {
    // Also true without a display or window, so the loop never runs without one.
    return mDisplay == nullptr || mDisplay->GetWindow() == nullptr || mDisplay->GetWindow()->IsClosed();
}

bool Game::DrawsFrames() const {
    const EditorWidget* widget = GetEditorWidget();
    return widget != nullptr && widget->HasPlanMap();
}

EditorWidget* Game::GetEditorWidget() const {
    return mMissionEditorUI != nullptr ? mMissionEditorUI->GetEditorWidget() : nullptr;
}

void RunMainLoop(Game& game) {
    while (!game.QuitRequested()) {
        game.Tick();
        // Without a map there is nothing to draw until something happens: wait for it rather
        // than spin. A modal dialog runs its own loop inside one of these calls, so no frame is
        // drawn while it is open and the next step spans it.
        QCoreApplication::processEvents(game.DrawsFrames() ? QEventLoop::AllEvents
                                                           : QEventLoop::WaitForMoreEvents);
    }
}

// Returns 1 when start-up, the string table or Start fails, and 0 once the main window has closed.
int WinMain(const char* commandLine, const WindowReady& windowReady) {
    Log().Open("QVEditor.log");
    InitSqrtTables();

    gGame = nullptr;
    Game game(commandLine);
    if (!game.StartedUp())
        return 1;

    DataFile stringTable;
    const bool found = stringTable.FindLocalized("cv_string_table.txt");
    // A failure gets one of three diagnoses: the table was found but could not be read, the
    // language list names no folder for the current language, or the table is absent from the
    // folder that AppendCurrent builds from the text folder.
    if (!found || !StringTable::Instance().Read(stringTable)) {
        LogLine("GAME: Could not load string table ", stringTable);
        const int32_t language = game.mLanguageList->CurrentIndex();
        if (found) {
            std::fprintf(stderr, "qveditor: could not read the string table %s\n",
                         Shown(stringTable).c_str());
        } else if (game.mLanguageList->Name(language) == nullptr) {
            FileName languageFile;
            languageFile.SetName("languages.dir");
            languageFile.SetDirectory((*game.mPathTable)[PathTable::TextPath]);
            std::fprintf(stderr,
                         "qveditor: the string table %s was not found, since the language list %s does not "
                         "name the folder of language %d\n",
                         Shown(stringTable).c_str(), Shown(languageFile).c_str(), static_cast<int>(language));
        } else {
            String folder = (*game.mPathTable)[PathTable::TextPath];
            game.mLanguageList->AppendCurrent(folder, true);
            std::fprintf(stderr, "qveditor: the string table %s was not found in %s\n",
                         Shown(stringTable).c_str(), Shown(folder).c_str());
        }
        return 1;
    }

    // What start-up found, for the user who wonders which data the editor reads.
    const PathTable& paths = *game.mPathTable;
    Log() << "Installation directory: " << paths[PathTable::InstallationPath] << '\n';
    Log().Emit();
    Log() << "Languages: " << game.mLanguageList->Count() << ", current: " << game.mLanguageList->GetCurrent()
          << '\n';
    Log().Emit();
    const FileLocator* index = DataFile::MainIndex();
    Log() << "Data directories indexed: "
          << (index != nullptr ? static_cast<int>(index->DirectoryCount()) : 0) << '\n';
    Log().Emit();
    LogLine("String table: ", stringTable);

    game.Start();
    // mRunning is set only by a Start that found the display initialised.
    if (!game.mRunning)
        return 1;
    // windowReady is optional. It gets the window and path table after any command-line map has
    // loaded, before the first tick.
    if (windowReady && game.mDisplay != nullptr && game.mDisplay->GetWindow() != nullptr)
        windowReady(*game.mDisplay->GetWindow(), *game.mPathTable);
    RunMainLoop(game);
    return 0;
}

// argv[0] is skipped and the arguments are joined with single spaces. For the arguments map, my
// maps and a.map, the line is map "my maps" a.map.
String JoinCommandLine(int argc, const char* const* argv) {
    String line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += " ";
        // An empty argument stays a token of its own: "map" "" "sample.map" names a map that
        // lies in the map folder itself.
        const std::string_view argument(argv[i]);
        // Empty arguments and those with a space or tab are quoted; the others go in as they are.
        const bool quote = argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
        if (quote)
            line += "\"";
        line += argv[i];
        if (quote)
            line += "\"";
    }
    return line;
}
