/*
 * Builds the Room page, whose list holds one item per room record of the mission editor and whose
 * controls edit the records of the selected rooms. FillPage keeps the mission details and fills
 * the list. A change of selection enables the controls, then ShowRoomSelection copies the first
 * selected record into them, highlights the selected rooms in the plan map's scene and moves the
 * view to the first one. Each control handler writes its value to every selected record, and it
 * does nothing while no mission is filled in, because SelectedRooms is then empty.
 */
#include "editor/RoomPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/Game.h"
#include "editor/NotificationPolicy.h"
#include "editor/PageLists.h"
#include "editor/Resources.h"
#include "editor/UiText.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "mission/MERoomData.h"
#include "mission/MissionEditor.h"

namespace {

// Entry 0 means no weather, and entries 1 to 6 match the weather bits in the order WeatherEntry
// counts them.
const char* const kWeatherNames[] = {"None",       "Light Rain",  "Medium Rain", "Heavy Rain",
                                     "Light Snow", "Medium Snow", "Heavy Snow"};

// 1 + the number of the lowest weather bit set, or 0 for none.
int WeatherEntry(uint32_t flags) {
    // Example: flags 0x40 is bit 0x20 << 1, so the entry is 2, Medium Rain. When several weather
    // bits are set, the lowest one wins.
    for (int32_t e = 1; e <= RoomPage::kWeatherCount; ++e)
        if ((flags & (RoomPage::kFirstWeatherFlag << (e - 1))) != 0)
            return e;
    return 0;
}

SimScene* CurrentScene(MEPlanMapWidget* planMap) {
    SceneManager* manager = planMap != nullptr ? planMap->GetSceneManager() : nullptr;
    return manager != nullptr ? manager->GetScene() : nullptr;
}

SimRoom* SceneRoom(MEPlanMapWidget* planMap, const String& name) {
    SceneManager* manager = planMap != nullptr ? planMap->GetSceneManager() : nullptr;
    return manager != nullptr ? manager->FindRoomByName(name) : nullptr;
}

} // namespace

void ColourSwatch::SetColour(const QColor& colour) {
    mColour = colour;
    update();
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), mColour);
}

RoomPage::RoomPage(QWidget* parent) : EditorPage(kTemplate, parent) {
    // The properties take their whole height in the Editor Window; the room list takes the rest.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* rooms = new QGroupBox(QStringLiteral("Room List"));
    auto* roomsBox = new QVBoxLayout(rooms);
    roomsBox->setContentsMargins(6, 6, 6, 6);
    mList = Named(new QListWidget, kRoomList);
    mList->setSortingEnabled(true);
    mList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    roomsBox->addWidget(mList);
    auto* onLevel = Named(new QPushButton(QStringLiteral("Select all rooms on level")), kSelectOnLevel);
    roomsBox->addWidget(onLevel);
    layout->addWidget(rooms, 1);

    mGroup = Named(new QGroupBox(QStringLiteral("Room Properties")), kPropertiesGroup);
    auto* properties = new QVBoxLayout(mGroup);
    properties->setContentsMargins(6, 6, 6, 6);
    properties->setSpacing(4);
    auto* background = new QGroupBox(QStringLiteral("Background Color"));
    auto* backgroundBox = new QHBoxLayout(background);
    backgroundBox->setContentsMargins(6, 6, 6, 6);
    mSwatch = Named(new ColourSwatch, kSwatch);
    mSwatch->setMinimumSize(40, 20);
    mReset = Named(new QPushButton(QStringLiteral("Reset")), kReset);
    backgroundBox->addWidget(mSwatch);
    backgroundBox->addWidget(mReset);
    properties->addWidget(background);
    auto* zone = new QHBoxLayout;
    mZone = Named(new QCheckBox(QStringLiteral("Zone")), kZone);
    mZoneName = Named(new QLineEdit, kZoneName);
    RestrictToName(mZoneName, kZoneNameLimit);
    zone->addWidget(mZone);
    zone->addWidget(mZoneName);
    properties->addLayout(zone);
    mFogOn = Named(new QCheckBox(QStringLiteral("Fog On")), kFogOn);
    mOutdoor = Named(new QCheckBox(QStringLiteral("Outdoor Room")), kOutdoor);
    mNoHeartbeat = Named(new QCheckBox(QStringLiteral("No Heartbeat")), kNoHeartbeat);
    mCold = Named(new QCheckBox(QStringLiteral("Cold Room")), kCold);
    mBiohazard = Named(new QCheckBox(QStringLiteral("Biohazard Room")), kBiohazard);
    for (QCheckBox* box : {mFogOn, mOutdoor, mNoHeartbeat, mCold, mBiohazard})
        properties->addWidget(box);
    mEaxOn = Named(new QCheckBox(QStringLiteral("EAX On")), kEaxOn);
    mEaxList = Named(new QComboBox, kEaxList);
    properties->addWidget(mEaxOn);
    properties->addWidget(mEaxList);
    auto* weather = new QHBoxLayout;
    mWeather = Named(new QComboBox, kWeather);
    weather->addWidget(new QLabel(QStringLiteral("Weather:")));
    weather->addWidget(mWeather);
    properties->addLayout(weather);
    layout->addWidget(mGroup);

    OnListSelectionChanged(mList, this, [this] { OnRoomSelectionChanged(); });
    OnClicked(onLevel, this, [this] {
        if (mDetails != nullptr && LoadedPlanMap() != nullptr)
            SelectRoomsOnLevel();
    });
    const std::pair<QCheckBox*, uint32_t> flags[] = {{mFogOn, kFogOnFlag},
                                                     {mOutdoor, kOutdoorFlag},
                                                     {mNoHeartbeat, kNoHeartbeatFlag},
                                                     {mCold, kColdFlag},
                                                     {mBiohazard, kBiohazardFlag}};
    // The init-captures copy the binding's parts, because C++17 lambdas cannot capture structured
    // bindings directly.
    for (const auto& [box, bit] : flags)
        OnClicked(box, this, [this, box = box, bit = bit] { OnFlagClicked(box, bit); });
    OnComboSelectionChanged(mWeather, this, [this](int entry) { OnWeatherChosen(entry); });
    OnClicked(mZone, this, [this] { OnZoneClicked(); });
    OnEditChanged(mZoneName, this, [this] { OnZoneNameChanged(); });
    OnClicked(mEaxOn, this, [this] { OnEaxClicked(); });
    OnComboSelectionChanged(mEaxList, this, [this](int index) { OnEaxChosen(index); });
    OnClicked(mSwatch, this, [this] { OnSwatchClicked(); });
    OnClicked(mReset, this, [this] { OnResetClicked(); });
}

RoomPage::~RoomPage() {
    // The scene may outlive the page: leave no room lit up for a page that is gone.
    UnhighlightAllRooms();
}

// The controls stay disabled until a room is selected, and the swatch starts at the mission's
// default colour.
void RoomPage::InitialisePage() {
    EnableRoomPropertyControls(false);
    FillEaxEnvironmentList();
    FillWeatherList();
    if (MissionEditor* editor = Editor())
        SetRoomColourSwatch(editor->mBackgroundColour);
}

MissionEditor* RoomPage::Editor() const {
    if (mEditor != nullptr)
        return mEditor;
    // Falls back to the mission editor owned by gGame. The result is null when neither exists, and
    // callers check for that.
    return gGame != nullptr ? gGame->mMissionEditor.get() : nullptr;
}

void RoomPage::FillEaxEnvironmentList() {
    // The blocker keeps clear and addItem from reaching OnEaxChosen, which would otherwise write
    // environments to the selected rooms.
    const QSignalBlocker quiet(mEaxList);
    mEaxList->clear();
    // Index i names string 10100 + i, from Generic at 0 to Psychotic at 25. That index is what a
    // record stores.
    for (int32_t i = 0; i < kEaxEnvironmentCount; ++i)
        mEaxList->addItem(resources::LoadString(kFirstEaxString + i));
}

void RoomPage::FillWeatherList() {
    const QSignalBlocker quiet(mWeather);
    mWeather->clear();
    for (const char* name : kWeatherNames)
        mWeather->addItem(QString::fromLatin1(name));
}

void RoomPage::EnableRoomPropertyControls(bool enable) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{mGroup, mZone, mZoneName, mOutdoor, mFogOn, mCold, mNoHeartbeat,
                                         mBiohazard, mEaxOn, mSwatch, mReset, mWeather})
        control->setEnabled(enable);
    // The group's children would follow the group: the EAX list keeps its own state.
    if (enable)
        mEaxList->setEnabled(mEaxOn->isChecked());
}

void RoomPage::OnPageActivated() {
    GreyTransformButtons(this);
    if (LoadedPlanMap() != nullptr)
        ShowRoomSelection();
}

void RoomPage::FillPage(MissionDetails& details) {
    mDetails = &details;
    FillRoomList();
}

void RoomPage::ClearPage() {
    mDetails = nullptr;
    ClearRoomList();
}

void RoomPage::FillRoomList() {
    // Each item carries a pointer to its record in the editor's room list, and SelectedRooms and
    // ShowRoomSelection read that pointer back.
    ClearList(mList);
    if (MissionEditor* editor = Editor())
        for (MERoomData& room : editor->mRooms)
            AddListItem(mList, room.mRoomName, &room);
    EnableRoomPropertyControls(false);
}

void RoomPage::ClearRoomList() {
    ClearList(mList);
    EnableRoomPropertyControls(false);
}

bool RoomPage::GetSelectedListItems(std::vector<int>& rows) const {
    rows.clear();
    // Rows come in display order and the list is sorted, so the first row is the alphabetically
    // first selected room.
    for (int row = 0; row < mList->count(); ++row)
        if (mList->item(row)->isSelected())
            rows.push_back(row);
    return !rows.empty();
}

std::vector<MERoomData*> RoomPage::SelectedRooms() const {
    std::vector<MERoomData*> rooms;
    std::vector<int> rows;
    // The result is empty while no mission is filled in, which makes every edit handler do
    // nothing.
    if (mDetails == nullptr || !GetSelectedListItems(rows))
        return rooms;
    for (const int row : rows)
        rooms.push_back(ListElement<MERoomData>(mList, row));
    return rooms;
}

void RoomPage::DeselectAllRooms() {
    SelectListRow(mList, -1);
}

void RoomPage::OnRoomSelectionChanged() {
    if (mDetails == nullptr)
        return;
    std::vector<int> rows;
    const bool any = GetSelectedListItems(rows);
    EnableRoomPropertyControls(any);
    // Also with none left: the rooms no longer selected must not stay lit on the plan map.
    ShowRoomSelection();
}

void RoomPage::UnhighlightAllRooms() {
    // Every room of the scene is cleared, not only the rooms this page lit.
    if (SimScene* scene = CurrentScene(LoadedPlanMap()))
        for (Room* room : scene->mRooms)
            static_cast<SimRoom*>(room)->SetHighlighted(false);
}

void RoomPage::ReleasePlanMap() {
    if (MEPlanMapWidget* planMap = LoadedPlanMap()) {
        planMap->SetPointMode(MEPlanMapWidget::NoPath);
        planMap->UseNoIcon();
        planMap->SetCurrentPath(nullptr);
        planMap->SelectObject(nullptr);
    }
}

void RoomPage::ShowRoomSelection() {
    MEPlanMapWidget* planMap = LoadedPlanMap();
    // Clearing first means that rooms dropped from the selection go dark before the current ones
    // are lit again.
    UnhighlightAllRooms();
    std::vector<int> rows;
    if (!GetSelectedListItems(rows)) {
        ReleasePlanMap();
        return;
    }
    // Only the first selected record is shown. The others may differ until a control writes its
    // value to all of them.
    const MERoomData& shown = *ListElement<MERoomData>(mList, rows.front());
    // A record counts as a zone when its zone name is not empty.
    const bool zone = shown.mZoneName.Length() > 0;
    SetButtonChecked(mZone, zone);
    {
        // Without the blocker, setText would reach OnZoneNameChanged and copy the first room's
        // zone name to every selected room.
        const QSignalBlocker quiet(mZoneName);
        mZoneName->setText(zone ? ToQString(shown.mZoneName) : QString());
    }
    SetButtonChecked(mFogOn, (shown.mFlags & kFogOnFlag) != 0);
    SetButtonChecked(mOutdoor, (shown.mFlags & kOutdoorFlag) != 0);
    SetButtonChecked(mNoHeartbeat, (shown.mFlags & kNoHeartbeatFlag) != 0);
    SetButtonChecked(mCold, (shown.mFlags & kColdFlag) != 0);
    SetButtonChecked(mBiohazard, (shown.mFlags & kBiohazardFlag) != 0);
    // kNoEnvironment unchecks EAX On and passes -1 as the list's selection.
    const bool eax = shown.mEAXEnvironment != MERoomData::kNoEnvironment;
    SetButtonChecked(mEaxOn, eax);
    mEaxList->setEnabled(eax);
    SetComboSelection(mEaxList, eax ? shown.mEAXEnvironment : -1);
    SetComboSelection(mWeather, WeatherEntry(shown.mFlags));
    SetRoomColourSwatch(shown.mBackgroundColour);

    // A room missing from the scene, or one with no planning heights, leaves the view where it is.
    if (SimRoom* room = SceneRoom(planMap, shown.mRoomName);
        room != nullptr && room->mPlanningHeights.Count() > 0) {
        const PlanningLevelHeight& first = room->mPlanningHeights[0];
        Vector3 min, max;
        room->GetModelBounds(min, max);
        // Bounds with min.x above max.x count as empty and centre on the origin. Bounds from
        // (0,0,0) to (10,4,20) with a first height of 3 move the view to (5,3,10).
        const Vector3 centre = min.x <= max.x ? (min + max) * 0.5f : Vector3(0.0f, 0.0f, 0.0f);
        planMap->MoveViewTo(Vector3(centre.x, first.mHeight, centre.z), first.mHeight);
    }
    // Every selected room found by name in the scene is lit, not only the shown one.
    for (const int row : rows)
        if (SimRoom* room = SceneRoom(planMap, ListElement<MERoomData>(mList, row)->mRoomName))
            room->SetHighlighted(true);
    ReleasePlanMap();
}

void RoomPage::SetRoomColourSwatch(const Colour& colour) {
    // Components run from 0 to 1 and are scaled to 0-255, so 0.2 becomes 51. Alpha is not shown.
    mSwatch->SetColour(
        QColor(RoundToInt(colour.r * 255.0f), RoundToInt(colour.g * 255.0f), RoundToInt(colour.b * 255.0f)));
}

void RoomPage::OnFlagClicked(QCheckBox* box, uint32_t bit) {
    // The box's new state sets or clears only its own bit in each selected record, and the
    // record's other bits stay as they were.
    const bool set = IsButtonChecked(box);
    for (MERoomData* room : SelectedRooms())
        room->mFlags = set ? (room->mFlags | bit) : (room->mFlags & ~bit);
}

void RoomPage::OnWeatherChosen(int entry) {
    for (MERoomData* room : SelectedRooms()) {
        // All six weather bits (0x20 to 0x400) are cleared first, so a record holds at most one.
        // Entry 3 then sets 0x20 << 2, which is 0x80, and entry 0 leaves none set.
        room->mFlags &= ~kWeatherFlags;
        if (entry > 0 && entry <= kWeatherCount)
            room->mFlags |= kFirstWeatherFlag << (entry - 1);
    }
}

void RoomPage::OnZoneClicked() {
    if (mDetails == nullptr)
        return;
    const bool zone = IsButtonChecked(mZone);
    mZoneName->setEnabled(zone);
    // Unchecking clears the text quietly, and the call below then writes the empty name, so the
    // rooms stop being zones.
    if (!zone) {
        const QSignalBlocker quiet(mZoneName);
        mZoneName->clear();
    }
    OnZoneNameChanged();
}

void RoomPage::OnZoneNameChanged() {
    String name;
    GetWindowTextString(mZoneName, name);
    // Text beyond 63 characters is dropped before it reaches the records.
    name = name.Left(kZoneNameLimit);
    for (MERoomData* room : SelectedRooms())
        room->mZoneName = name;
}

void RoomPage::OnEaxClicked() {
    if (mDetails == nullptr)
        return;
    const bool on = IsButtonChecked(mEaxOn);
    mEaxList->setEnabled(on);
    // Turning EAX on changes no record until an environment is chosen. Turning it off sets every
    // selected record to no environment.
    if (on)
        return;
    for (MERoomData* room : SelectedRooms())
        room->mEAXEnvironment = MERoomData::kNoEnvironment;
}

void RoomPage::OnEaxChosen(int index) {
    // An index of -1, which a combo box reports when it has no current item, is ignored.
    if (index < 0 || index >= kEaxEnvironmentCount)
        return;
    for (MERoomData* room : SelectedRooms())
        room->mEAXEnvironment = index;
}

void RoomPage::OnSwatchClicked() {
    if (mDetails == nullptr)
        return;
    // The chooser starts at black whatever the rooms' colours are.
    Colour colour(0.0f, 0.0f, 0.0f, 1.0f);
    // A cancelled chooser leaves both the swatch and the records unchanged.
    if (!ChooseColour(this, colour))
        return;
    // The chosen colour is shown and stored, and mHasBackgroundColour marks it as the record's own
    // colour rather than the mission's.
    SetRoomColourSwatch(colour);
    for (MERoomData* room : SelectedRooms()) {
        room->mBackgroundColour = colour;
        room->mHasBackgroundColour = true;
    }
}

void RoomPage::OnResetClicked() {
    MissionEditor* editor = Editor();
    if (mDetails == nullptr || editor == nullptr)
        return;
    // Each selected record takes back the mission's background colour and is marked as having no
    // colour of its own.
    SetRoomColourSwatch(editor->mBackgroundColour);
    for (MERoomData* room : SelectedRooms()) {
        room->mBackgroundColour = editor->mBackgroundColour;
        room->mHasBackgroundColour = false;
    }
}

void RoomPage::SelectRoomsOnLevel() {
    MEPlanMapWidget* planMap = LoadedPlanMap();
    MissionEditor* editor = Editor();
    // Nothing is selected when there is no current plan-map level or no editor.
    const PlanMapLevel* current = planMap != nullptr ? planMap->GetLevelSet().GetCurrent() : nullptr;
    if (editor == nullptr || current == nullptr)
        return;
    {
        // Signals stay blocked while the rows change, so the selection handler runs once at the
        // end instead of once per row.
        const QSignalBlocker quiet(mList);
        for (const MERoomData& record : editor->mRooms) {
            const QString name = ToQString(record.mRoomName);
            const SimRoom* room = SceneRoom(planMap, record.mRoomName);
            // A record is deselected when its room is not in the scene, or when the room has no
            // planning level with the current number.
            const bool onLevel = room != nullptr && room->GetPlanningLevel(current->mLevelNumber) != nullptr;
            for (int row = 0; row < mList->count(); ++row) {
                // Names match regardless of case, and only the first matching row is changed.
                if (mList->item(row)->text().compare(name, Qt::CaseInsensitive) == 0) {
                    mList->item(row)->setSelected(onLevel);
                    break;
                }
            }
        }
    }
    OnRoomSelectionChanged();
}

void RoomPage::OnRoomPicked(const String& roomName) {
    if (mDetails == nullptr)
        return;
    // A room picked on the plan map replaces the whole selection. When no list item has its name,
    // the handler is not called here.
    DeselectAllRooms();
    if (SelectListString(mList, roomName) >= 0)
        OnRoomSelectionChanged();
}
