#pragma once

#include <cstdint>
#include <memory>

#include "foundation/String.h"

class Display;
class EditorWidget;
class GameMode;
class Input;
class LanguageList;
class MainWindowCommands;
class MissionEditor;
class Options;
class PathTable;
class QtMissionEditorUI;
class SceneManager;
class SoundManager;
class VarnekModelManager;

// The application object: builds every long-lived subsystem in order, advances time and runs the
// editor's frame once per pass of the main loop, and takes everything down in order.
class Game {
public:
    static constexpr int32_t kWindowWidth = 870;
    static constexpr int32_t kWindowHeight = 640;
    static constexpr const char* kFatalTextFile = "GeneralBootError.txt";
    static constexpr const char* kFatalCaption = "Corvane Error";
    static constexpr const char* kFatalMessage = "Fatal error; Please reinstall Corvane";

    // Builds everything; a failure shows only in what is left null or uninitialised
    // (StartedUp).
    explicit Game(const char* commandLine);
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The display is initialised and the mission editor, input and game mode exist.
    bool StartedUp() const;
    void Start();
    void Tick();

    void ParseCommandLine(const char* commandLine);
    void ShowFatalError(const char* fileName);
    void ShowMessage(const String& caption, const String& text);

    // The main window was closed: the main loop ends.
    bool QuitRequested() const;
    // A map is shown: the loop draws frames without waiting for events.
    bool DrawsFrames() const;
    EditorWidget* GetEditorWidget() const;

    std::unique_ptr<Display> mDisplay;
    std::unique_ptr<GameMode> mGameMode;
    std::unique_ptr<Input> mInput;
    std::unique_ptr<Options> mOptions;
    std::unique_ptr<SceneManager> mSceneManager;
    std::unique_ptr<VarnekModelManager> mModelManager;
    std::unique_ptr<SoundManager> mSoundManager;
    // The window side of the mission editor, then the mission editor itself.
    std::unique_ptr<QtMissionEditorUI> mMissionEditorUI;
    std::unique_ptr<MissionEditor> mMissionEditor;
    // The main window's menu and toolbar commands on the mission editor.
    std::unique_ptr<MainWindowCommands> mCommands;
    PathTable* mPathTable = nullptr;
    LanguageList* mLanguageList = nullptr;
    bool mRunning = false;
    uint32_t mLastFrameTime = 0;
    float mFrameSeconds = 0.0f;
    int32_t mWindowWidth = kWindowWidth;
    int32_t mWindowHeight = kWindowHeight;
    bool mMapGiven = false;
    String mMapFile;
    String mMapDirectory;

private:
    void LoadColourTable();
};

// The one Game; null until its construction begins.
extern Game* gGame;

// Runs Game::Tick then the pending events until the main window has closed.
void RunMainLoop(Game& game);
