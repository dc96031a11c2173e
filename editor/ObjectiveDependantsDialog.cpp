/*
 * Builds a dialog that shows five multi-selection name lists and preselects the objective's
 * current dependants. The lists hold mission objectives, world objects, touchplates, sound
 * emitters and rooms, taken from the mission details and the loaded scene. The constructor fills
 * and selects the lists; after the dialog closes with OK, GetSelectedNames gathers what is
 * selected. The name lists, titles, widgets and list ids share one index from 0 to 4.
 */
#include "editor/ObjectiveDependantsDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/ElementPage.h"
#include "mission/MissionDetails.h"

ObjectiveDependantsDialog::ObjectiveDependantsDialog(const MissionDetails& details,
                                                     const MEMissionObjectiveData& objective, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("d%1").arg(kTemplate));
    setWindowTitle(QStringLiteral("Mission Objective Dependants"));
    // Index i here matches titles[i], mLists[i] and kLists[i]; names left empty (for example, no
    // loaded plan map) give an empty list.
    std::array<std::vector<String>, 5> names;
    for (const auto& other : details.mObjectives)
        names[0].push_back(other->mName);
    names[1] = SceneObjectNames(true);
    for (const auto& touchplate : details.mTouchplates)
        names[2].push_back(touchplate->mName);
    for (const auto& emitter : details.mSoundEmitters)
        names[3].push_back(emitter->mName);
    names[4] = SceneRoomNames();
    const char* const titles[5] = {"Mission Objectives", "World Objects", "Touchplates", "Sound Emitters",
                                   "Rooms"};

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    for (std::size_t i = 0; i < mLists.size(); ++i) {
        auto* group = new QGroupBox(QString::fromLatin1(titles[i]));
        auto* groupLayout = new QVBoxLayout(group);
        // MakeNameList sorts the names, so a list's order can differ from the order of the
        // details' vectors.
        mLists[i] = Named(MakeNameList(names[i]), kLists[i]);
        groupLayout->addWidget(mLists[i]);
        // Three groups per row: i = 4 goes to row 1, column 1.
        grid->addWidget(group, static_cast<int>(i / 3), static_cast<int>(i % 3));
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // A name found in none of the lists is not shown; OK then drops it.
    for (const String& dependant : objective.mDependants) {
        // The break keeps a name that several lists hold selected only in the first of them; a
        // negative result means this list lacks it.
        for (QListWidget* list : mLists) {
            if (SelectListString(list, dependant) >= 0)
                break;
        }
    }
}

std::vector<String> ObjectiveDependantsDialog::GetSelectedNames() const {
    std::vector<String> names;
    for (const QListWidget* list : mLists) {
        // Concatenated in list order, so the same text selected in two lists is returned twice.
        const std::vector<String> selected = SelectedTexts(list);
        names.insert(names.end(), selected.begin(), selected.end());
    }
    return names;
}
