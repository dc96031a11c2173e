/*
 * Stores the editor host pointer that CurrentPlanEditorHost returns; null until set.
 */
#include "mission/MEPlanEditorHost.h"

namespace {
MEPlanEditorHost* gHost = nullptr;
}

MEPlanEditorHost* CurrentPlanEditorHost() {
    return gHost;
}

void SetPlanEditorHost(MEPlanEditorHost* host) {
    gHost = host;
}
