/*
 * Builds a modal dialog whose one line edit starts with the given text and whose OK and Cancel
 * buttons accept and reject it; once it closes, GetText reads the edit back through the shared
 * window-text helper.
 */
#include "editor/DescriptionDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/UiText.h"

DescriptionDialog::DescriptionDialog(const String& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("d%1").arg(kTemplate));
    setWindowTitle(QStringLiteral("Description"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Description:")));
    mEdit = Named(new QLineEdit(ToQString(text)), kDescription);
    layout->addWidget(mEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Goes through GetWindowTextString, so the result is cut to kWindowTextLimit characters like any
// other control's text.
String DescriptionDialog::GetText() const {
    String text;
    GetWindowTextString(mEdit, text);
    return text;
}
