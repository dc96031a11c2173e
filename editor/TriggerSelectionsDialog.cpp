/*
 * Builds the touchplate's trigger picker: one named list of the offered names plus OK and Cancel,
 * with the touchplate's current triggers preselected. GetSelectedNames later turns the selected
 * rows back into engine strings.
 */
#include "editor/TriggerSelectionsDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/ElementPage.h"
#include "editor/UiText.h"

TriggerSelectionsDialog::TriggerSelectionsDialog(const std::vector<String>& names,
                                                 const GrowArray<String>& selected, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("d%1").arg(kTemplate));
    setWindowTitle(QStringLiteral("Trigger Selections"));
    auto* layout = new QVBoxLayout(this);
    mList = Named(MakeNameList(names), kList);
    layout->addWidget(mList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Every entry that equals a trigger is selected, not only the first.
    const QListWidget* list = mList;
    // Each row is checked against every current trigger, letter case ignored; a trigger that
    // matches no row selects nothing and is silently dropped.
    for (int row = 0; row < list->count(); ++row) {
        for (const String& name : selected) {
            if (list->item(row)->text().compare(ToQString(name), Qt::CaseInsensitive) == 0)
                list->item(row)->setSelected(true);
        }
    }
}

GrowArray<String> TriggerSelectionsDialog::GetSelectedNames() const {
    GrowArray<String> names{0};
    // Rows come back as the list's own texts, so a name typed in another letter case is stored as
    // the list spells it.
    for (const String& name : SelectedTexts(mList))
        names.Append(name);
    return names;
}
