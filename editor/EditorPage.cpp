/*
 * Names the page after its template and runs InitialisePage only on the first OnPageInitialise
 * call; later calls return at once.
 */
#include "editor/EditorPage.h"

EditorPage::EditorPage(int32_t templateId, QWidget* parent) : QWidget(parent), mTemplateId(templateId) {
    setObjectName(QStringLiteral("d%1").arg(templateId));
}

void EditorPage::OnPageInitialise() {
    if (mInitialised)
        return;
    mInitialised = true;
    InitialisePage();
}
