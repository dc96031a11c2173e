/*
 * Fake editor services that record each request and answer from queues the test fills.
 * RecordingServices swaps all five fakes in for its lifetime and puts the earlier set back when it
 * ends. Both choosers hand out their queued answers in order and cancel once the queue is empty.
 * The message boxes look at the AnswerEvery texts before the queue.
 */
#include "tests/editor/support/RecordingServices.h"

#include <gtest/gtest.h>

namespace {

// A null text reads as empty, so it can be compared with a std::string and streamed into a failure
// message.
const char* Text(const String& text) {
    return text.Text() != nullptr ? text.Text() : "";
}

} // namespace

bool RecordingFileChooser::ChooseOpenFile(const FileChooserRequest& request, String& path) {
    calls.push_back({false, request});
    return Answer(path);
}

bool RecordingFileChooser::ChooseSaveFile(const FileChooserRequest& request, String& path) {
    calls.push_back({true, request});
    return Answer(path);
}

// Each call takes the oldest queued path and returns true; an empty queue returns false and leaves
// path untouched, as a cancelled chooser would.
bool RecordingFileChooser::Answer(String& path) {
    if (answers.empty())
        return false;
    path = answers.front();
    answers.pop_front();
    return true;
}

bool RecordingColourChooser::ChooseColour(QWidget* owner, RgbColour& colour,
                                          const std::array<RgbColour, 16>& custom) {
    calls.push_back({owner, colour, custom});
    if (answers.empty())
        return false;
    colour = answers.front();
    answers.pop_front();
    return true;
}

MessageResult RecordingMessageBoxes::Show(const MessageBoxRequest& request) {
    // Recorded before any answer is chosen, so an unexpected box still shows in shown.
    shown.push_back(request);
    for (const auto& [text, result] : mEvery)
        if (text == Text(request.text))
            return result;
    if (answers.empty()) {
        ADD_FAILURE() << "a message box no test expects: \"" << Text(request.caption) << "\": \""
                      << Text(request.text) << "\"";
        // As if the box were closed.
        return request.buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
    }
    const MessageResult result = answers.front();
    answers.pop_front();
    return result;
}

bool RecordingSoundPreview::PlaySound(const String& fileName, uint32_t flags) {
    calls.push_back({fileName, flags});
    return true;
}

// mPrevious holds the services in place before construction, so nested RecordingServices put each
// other back in reverse order.
RecordingServices::RecordingServices() : mPrevious(Services()) {
    InstallServices({&files, &colours, &messages, &sounds, &clock});
}

RecordingServices::~RecordingServices() {
    // Runs before the fake members are destroyed, so the installed services never point at fakes
    // that no longer exist.
    InstallServices(mPrevious);
}
