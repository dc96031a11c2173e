#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/String.h"

class QWidget;

// The services through which the editor's windows, pages, dialogs and tool editors reach the
// user and the system: file and colour choosers, message boxes, the sound preview and the
// millisecond clock. The program installs the toolkit's (QtEditorServices); tests install
// recording fakes, so no test ever shows a native dialog. A page never calls the toolkit's
// choosers or message boxes directly.

// One line of a file chooser's type list: "(.wav)" with the patterns "*.wav".
struct FileFilter {
    String description;
    std::vector<String> patterns;
};

struct FileChooserRequest {
    QWidget* owner = nullptr;
    // Empty: the toolkit's own title.
    String title;
    String initialDirectory;
    // The name first offered, without a directory; empty for none.
    String initialName;
    std::vector<FileFilter> filters;
    // Added to a saved name that has none; empty for none.
    String defaultExtension;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // True with the full path of the chosen file; false when the user cancelled, and the path
    // is left as it was.
    virtual bool ChooseOpenFile(const FileChooserRequest& request, String& path) = 0;
    virtual bool ChooseSaveFile(const FileChooserRequest& request, String& path) = 0;
};

struct RgbColour {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    bool operator==(const RgbColour&) const = default;
};

class ColourChooser {
public:
    virtual ~ColourChooser() = default;
    // Offers colour as the starting colour with the 16 custom colours; true with the chosen
    // colour in colour, false (colour unchanged) when the user cancelled.
    virtual bool ChooseColour(QWidget* owner, RgbColour& colour, const std::array<RgbColour, 16>& custom) = 0;
};

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageBoxIcon { None, Information, Warning, Error, Question };
enum class MessageResult { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    // Null: the box has no owner window.
    QWidget* owner = nullptr;
    String caption;
    String text;
    MessageButtons buttons = MessageButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    // Kept above every other window.
    bool topMost = false;
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Modal; the button the user pressed (closing the box counts as Cancel, or as Ok for a
    // box with only OK).
    virtual MessageResult Show(const MessageBoxRequest& request) = 0;
};

class SoundPreview {
public:
    // How the sound is played, as the system's sound call takes them.
    static constexpr uint32_t kAsync = 0x0001;
    static constexpr uint32_t kLoop = 0x0008;
    static constexpr uint32_t kFileName = 0x00020000;

    virtual ~SoundPreview() = default;
    // Plays the sound file; a null or empty name stops what plays. False when it cannot play.
    virtual bool PlaySound(const String& fileName, uint32_t flags) = 0;
};

class MillisecondClock {
public:
    virtual ~MillisecondClock() = default;
    // Milliseconds since some fixed time, wrapping at 2^32.
    virtual uint32_t Milliseconds() = 0;
};

struct EditorServices {
    FileChooser* files = nullptr;
    ColourChooser* colours = nullptr;
    MessageBoxes* messages = nullptr;
    SoundPreview* sounds = nullptr;
    MillisecondClock* clock = nullptr;
};

// The services in force. Installing a set replaces the whole set; the caller keeps the objects
// alive while they are installed.
EditorServices& Services();
void InstallServices(const EditorServices& services);

// The few calls every caller makes, on the installed services.
MessageResult ShowMessageBox(const MessageBoxRequest& request);
uint32_t Milliseconds();
