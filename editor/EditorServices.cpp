/*
 * Keeps the installed services in one file-local set; with none installed, a message box answers
 * without showing (Ok for an OK-only box, else Cancel) and the clock reads 0.
 */
#include "editor/EditorServices.h"

namespace {

EditorServices gServices;

} // namespace

EditorServices& Services() {
    return gServices;
}

void InstallServices(const EditorServices& services) {
    gServices = services;
}

MessageResult ShowMessageBox(const MessageBoxRequest& request) {
    if (gServices.messages == nullptr)
        return request.buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
    return gServices.messages->Show(request);
}

uint32_t Milliseconds() {
    return gServices.clock != nullptr ? gServices.clock->Milliseconds() : 0;
}
