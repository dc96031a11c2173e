#pragma once

#include <vector>

#include <QString>

#include "editor/EditorServices.h"
#include "editor/PlaySoundPreview.h"

// The type list of the toolkit's file chooser for the filters, one line each: the description's
// own words, if any, then the patterns once, in the closing "(...)" the toolkit reads them from.
// A description that only names the filter's types again ("(*.mis)", "(.wav)") adds nothing.
QString ToolkitFilterText(const std::vector<FileFilter>& filters);

// The toolkit's file and colour choosers and message boxes, the steady clock, and the sound
// preview through PlaySoundA; the logging preview stays for tests.
class QtFileChooser : public FileChooser {
public:
    bool ChooseOpenFile(const FileChooserRequest& request, String& path) override;
    bool ChooseSaveFile(const FileChooserRequest& request, String& path) override;
};

class QtColourChooser : public ColourChooser {
public:
    bool ChooseColour(QWidget* owner, RgbColour& colour, const std::array<RgbColour, 16>& custom) override;
};

class QtMessageBoxes : public MessageBoxes {
public:
    MessageResult Show(const MessageBoxRequest& request) override;
};

// Writes each request to the log; nothing is heard.
class LoggingSoundPreview : public SoundPreview {
public:
    bool PlaySound(const String& fileName, uint32_t flags) override;
};

class SteadyMillisecondClock : public MillisecondClock {
public:
    uint32_t Milliseconds() override;
};

// The program's set, installed by the start-up.
class QtEditorServices {
public:
    EditorServices Set() { return {&mFiles, &mColours, &mMessages, &mSounds, &mClock}; }

private:
    QtFileChooser mFiles;
    QtColourChooser mColours;
    QtMessageBoxes mMessages;
    PlaySoundPreview mSounds;
    SteadyMillisecondClock mClock;
};
