/*
 * Builds the Vehicle page's three dialogs. Two of them only collect input that VehiclePage reads
 * after exec returns: a new vehicle's name and a new plan step's type. The properties dialog holds
 * a reference to one vehicle, fills its widgets from that vehicle and writes them back only in
 * accept, then reloads the vehicle model. Each dialog gets its object name from its template
 * number and its OK and Cancel buttons from AddOkCancel.
 */
#include "editor/VehicleDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/NotificationPolicy.h"
#include "editor/PageLists.h"
#include "editor/UiText.h"
#include "editor/VehiclePage.h"
#include "foundation/FileName.h"
#include "foundation/PathTable.h"
#include "mission/MECharacterData.h"
#include "mission/MEMarkerModels.h"
#include "mission/MEVehicleData.h"
#include "mission/MissionDetails.h"

namespace {

// The combo boxes show these texts, and StepType and accept compare the current text against the
// same constants, so a label change stays consistent in both places.
constexpr const char* kPatrolPath = "Patrol Path";
constexpr const char* kChangeSpeed = "Change Speed";
constexpr const char* kCar = "Car";
constexpr const char* kPlane = "Plane";

// Click handlers call the dialog's virtual accept, so a dialog that overrides it, such as
// VehiclePropertiesDialog, stores its data before closing; OK is the default button, so Enter also
// accepts.
void AddOkCancel(QDialog* dialog, QBoxLayout* layout) {
    auto* buttons = new QHBoxLayout;
    auto* ok = Named(new QPushButton(QStringLiteral("OK")), 1);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel")), 2);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    OnClicked(ok, dialog, [dialog] { dialog->accept(); });
    OnClicked(cancel, dialog, [dialog] { dialog->reject(); });
}

// Every single-line name field is limited to kWindowTextLimit characters through RestrictToName.
QLineEdit* NameEdit(int32_t id, const String& text) {
    auto* edit = Named(new QLineEdit(ToQString(text)), id);
    RestrictToName(edit, static_cast<int>(kWindowTextLimit));
    return edit;
}

} // namespace

NewVehicleDialog::NewVehicleDialog(QWidget* owner) : QDialog(owner) {
    // The object name is "d" followed by the template number, for example "d123".
    setObjectName(QStringLiteral("d%1").arg(kTemplate));
    setWindowTitle(QStringLiteral("New Vehicle"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    mName = NameEdit(kName, "");
    form->addRow(QStringLiteral("Name:"), mName);
    layout->addLayout(form);
    AddOkCancel(this, layout);
}

String NewVehicleDialog::Name() const {
    String name;
    // Returns whatever was typed, possibly empty; NewVehicle guards against an empty String's null
    // text.
    GetWindowTextString(mName, name);
    return name;
}

NewVehiclePlanStepDialog::NewVehiclePlanStepDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("d%1").arg(kTemplate));
    setWindowTitle(QStringLiteral("New Plan Step"));
    auto* layout = new QVBoxLayout(this);
    mType = Named(new QComboBox, kType);
    mType->addItem(QString::fromLatin1(kPatrolPath));
    mType->addItem(QString::fromLatin1(kChangeSpeed));
    // Patrol Path, row 0, is chosen until the user changes it.
    SetComboSelection(mType, 0);
    layout->addWidget(mType);
    AddOkCancel(this, layout);
}

// Any text other than the patrol-path label yields a speed change.
int32_t NewVehiclePlanStepDialog::StepType() const {
    return mType->currentText() == QLatin1String(kPatrolPath) ? MEPlanStepType::VehiclePatrolPath
                                                              : MEPlanStepType::ChangeSpeed;
}

// Only copies the vehicle's fields into widgets; the vehicle stays unchanged until accept, so
// Cancel leaves it as it was.
VehiclePropertiesDialog::VehiclePropertiesDialog(QWidget* owner, MEVehicleData& vehicle,
                                                 const MissionDetails& details)
    : QDialog(owner), mVehicle(vehicle) {
    setObjectName(QStringLiteral("d%1").arg(kTemplate));
    setWindowTitle(QStringLiteral("General Vehicle Properties"));
    auto* layout = new QVBoxLayout(this);

    auto* nameGroup = new QGroupBox(QStringLiteral("Name"));
    auto* nameBox = new QVBoxLayout(nameGroup);
    mName = NameEdit(kName, vehicle.mName);
    nameBox->addWidget(mName);
    layout->addWidget(nameGroup);

    auto* fileGroup = new QGroupBox(QStringLiteral("Vehicle Filename"));
    auto* fileBox = new QHBoxLayout(fileGroup);
    mVehicleFile = NameEdit(kVehicleFile, vehicle.mVehicleFile);
    auto* browse = Named(new QPushButton(QStringLiteral(" Browse ")), kBrowse);
    fileBox->addWidget(mVehicleFile);
    fileBox->addWidget(browse);
    layout->addWidget(fileGroup);

    auto* localization = new QGroupBox(QStringLiteral("Localization"));
    auto* localizationBox = new QFormLayout(localization);
    mLocalizedName = NameEdit(kLocalizedName, vehicle.mLocalizedName);
    mDescription = Named(new QPlainTextEdit(ToQString(vehicle.mDescription)), kDescription);
    localizationBox->addRow(QStringLiteral("Name:"), mLocalizedName);
    localizationBox->addRow(QStringLiteral("Description:"), mDescription);
    layout->addWidget(localization);

    mPathVisible = Named(new QCheckBox(QStringLiteral("Path Visible In Planning")), kPathVisible);
    mPrimaryObjective = Named(new QCheckBox(QStringLiteral("Primary objective")), kPrimaryObjective);
    mStopsForHumans = Named(new QCheckBox(QStringLiteral("Stops for humans")), kStopsForHumans);
    SetButtonChecked(mPathVisible, vehicle.mIsIconShown);
    SetButtonChecked(mPrimaryObjective, vehicle.mIsPrimaryObjective);
    SetButtonChecked(mStopsForHumans, vehicle.mAvoidsHumans);
    for (QWidget* box : std::initializer_list<QWidget*>{mPathVisible, mPrimaryObjective, mStopsForHumans})
        layout->addWidget(box);

    auto* type = new QFormLayout;
    mType = Named(new QComboBox, kType);
    mType->addItem(QString::fromLatin1(kCar));
    mType->addItem(QString::fromLatin1(kPlane));
    // Any type other than Car is shown as Plane, row 1.
    SetComboSelection(mType, vehicle.mType == MEVehicleData::Car ? 0 : 1);
    type->addRow(QStringLiteral("Type:"), mType);
    layout->addLayout(type);

    auto* passengers = new QGroupBox(QStringLiteral("Passenger List"));
    auto* passengersBox = new QVBoxLayout(passengers);
    mPassengers = Named(new QListWidget, kPassengers);
    // With sorting on, rows follow character names, not slot order; each row carries its character
    // pointer.
    mPassengers->setSortingEnabled(true);
    mPassengers->setSelectionMode(QAbstractItemView::MultiSelection);
    // Empty character slots return null and add no row.
    for (int32_t slot = 0; slot < MissionDetails::kCharacterSlots; ++slot)
        if (const MECharacterData* character = details.GetCharacter(slot))
            AddListItem(mPassengers, character->mName, character);
    // Each stored passenger selects every row whose name matches it, letter case ignored. A
    // passenger with no matching character shows nowhere and is therefore dropped when OK rebuilds
    // the list.
    for (int32_t i = 0; i < vehicle.mPassengers.Count(); ++i) {
        const QString passenger = ToQString(vehicle.mPassengers[i]);
        for (int row = 0; row < mPassengers->count(); ++row)
            if (mPassengers->item(row)->text().compare(passenger, Qt::CaseInsensitive) == 0)
                mPassengers->item(row)->setSelected(true);
    }
    passengersBox->addWidget(mPassengers);
    layout->addWidget(passengers);
    AddOkCancel(this, layout);
    OnClicked(browse, this, [this] { Browse(); });
}

void VehiclePropertiesDialog::Browse() {
    const PathTable* paths = CurrentMissionPathTable();
    // With no mission path table the browser starts from an empty folder.
    const String folder = paths != nullptr ? (*paths)[PathTable::ActorPath] : String("");
    String path;
    // A cancelled browse leaves the file field as it was.
    if (!BrowseForFile(this, {String("vcl")}, folder, path))
        return;
    // Only the name: the game finds the file in its actor folder.
    mVehicleFile->setText(ToQString(FileName(path).GetName()));
}

// Runs only from OK, so every field below is written back only when the user confirms.
void VehiclePropertiesDialog::accept() {
    GetWindowTextString(mName, mVehicle.mName);
    String file;
    GetWindowTextString(mVehicleFile, file);
    // Goes through SetVehicleFile rather than assigning the member directly.
    mVehicle.SetVehicleFile(file);
    GetWindowTextString(mLocalizedName, mVehicle.mLocalizedName);
    GetWindowTextString(mDescription, mVehicle.mDescription);
    mVehicle.mIsIconShown = IsButtonChecked(mPathVisible);
    mVehicle.mIsPrimaryObjective = IsButtonChecked(mPrimaryObjective);
    mVehicle.mAvoidsHumans = IsButtonChecked(mStopsForHumans);
    // Only the exact Plane label gives Plane; anything else is stored as Car.
    mVehicle.mType =
        mType->currentText() == QLatin1String(kPlane) ? MEVehicleData::Plane : MEVehicleData::Car;
    // The passenger list is rebuilt from scratch in sorted row order: with three rows and rows 0
    // and 2 selected, it ends with two names, row 0's first.
    mVehicle.mPassengers.SetSize(0);
    for (int row = 0; row < mPassengers->count(); ++row) {
        if (!mPassengers->item(row)->isSelected())
            continue;
        mVehicle.mPassengers.SetSize(mVehicle.mPassengers.Count() + 1);
        mVehicle.mPassengers[mVehicle.mPassengers.Count() - 1] =
            ToEngineString(mPassengers->item(row)->text());
    }
    // The model is reloaded because the file may have changed; a read error is logged and
    // swallowed, so the dialog still closes.
    VehiclePage::LoadVehicleModel(mVehicle);
    // Called last so that exec returns Accepted only after the vehicle holds the new values.
    QDialog::accept();
}
