#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/EditorServices.h"

// Recording fakes of the editor's services, installed for the life of a RecordingServices: every
// request is kept for the test to read, and the answers come from queues the test fills. A
// chooser with no answer queued cancels. A message box is a question the test must expect: one
// with no answer queued fails the test, naming its caption and text, and is closed (OK where it
// has only OK, else Cancel).
class RecordingFileChooser : public FileChooser {
public:
    struct Call {
        bool save = false;
        FileChooserRequest request;
    };
    bool ChooseOpenFile(const FileChooserRequest& request, String& path) override;
    bool ChooseSaveFile(const FileChooserRequest& request, String& path) override;

    std::vector<Call> calls;
    std::deque<String> answers;

private:
    bool Answer(String& path);
};

class RecordingColourChooser : public ColourChooser {
public:
    struct Call {
        QWidget* owner = nullptr;
        RgbColour initial;
        std::array<RgbColour, 16> custom;
    };
    bool ChooseColour(QWidget* owner, RgbColour& colour, const std::array<RgbColour, 16>& custom) override;

    std::vector<Call> calls;
    std::deque<RgbColour> answers;
};

class RecordingMessageBoxes : public MessageBoxes {
public:
    MessageResult Show(const MessageBoxRequest& request) override;
    // Answers every box with exactly that text, whenever it comes and before the queue is
    // asked: a report the test expects after each of many commands.
    void AnswerEvery(const char* text, MessageResult result) { mEvery.emplace_back(text, result); }

    std::vector<MessageBoxRequest> shown;
    std::deque<MessageResult> answers;

private:
    std::vector<std::pair<std::string, MessageResult>> mEvery;
};

class RecordingSoundPreview : public SoundPreview {
public:
    struct Call {
        String fileName;
        uint32_t flags = 0;
    };
    bool PlaySound(const String& fileName, uint32_t flags) override;

    std::vector<Call> calls;
};

// A clock that moves only when told.
class FakeClock : public MillisecondClock {
public:
    uint32_t Milliseconds() override { return now; }
    void Advance(uint32_t milliseconds) { now += milliseconds; }

    uint32_t now = 0;
};

class RecordingServices {
public:
    RecordingServices();
    ~RecordingServices();
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    RecordingFileChooser files;
    RecordingColourChooser colours;
    RecordingMessageBoxes messages;
    RecordingSoundPreview sounds;
    FakeClock clock;

private:
    EditorServices mPrevious;
};
