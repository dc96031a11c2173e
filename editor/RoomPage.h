#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QColor>
#include <QPushButton>

#include "editor/EditorPage.h"
#include "foundation/Colour.h"

class MERoomData;
class MissionDetails;
class MissionEditor;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;

// The Room page's colour swatch: a button filled with the shown colour.
class ColourSwatch : public QPushButton {
public:
    explicit ColourSwatch(QWidget* parent = nullptr) : QPushButton(parent) {}
    void SetColour(const QColor& colour);
    QColor GetColour() const { return mColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor mColour{Qt::black};
};

// The Room page, dialog template 128: the mission's record of every room of the loaded map
// (flags, weather, zone name, EAX environment, background colour). Several rooms can be
// selected at once: the page shows the first one's values and writes each change to all of
// them; the selected rooms are highlighted on the plan map.
class RoomPage : public EditorPage {
public:
    static constexpr int32_t kTemplate = 128;
    static constexpr int32_t kRoomList = 1151, kSelectOnLevel = 1158, kPropertiesGroup = 1152, kSwatch = 1155,
                             kReset = 1157, kZone = 1344, kZoneName = 1345, kFogOn = 1348, kOutdoor = 1349,
                             kNoHeartbeat = 1350, kCold = 1351, kBiohazard = 1352, kEaxOn = 1331,
                             kEaxList = 1333, kWeather = 1334;
    // The room flag bits.
    static constexpr uint32_t kFogOnFlag = 0x1, kOutdoorFlag = 0x2, kNoHeartbeatFlag = 0x4, kColdFlag = 0x8,
                              kBiohazardFlag = 0x10;
    // Weather entry e (1 to 6) is bit kFirstWeatherFlag << (e - 1).
    static constexpr uint32_t kFirstWeatherFlag = 0x20;
    static constexpr int32_t kWeatherCount = 6;
    static constexpr uint32_t kWeatherFlags = 0x7E0;
    static constexpr int32_t kZoneNameLimit = 63;
    // The string-table ids of the EAX environments' names.
    static constexpr int32_t kFirstEaxString = 10100;
    static constexpr int32_t kEaxEnvironmentCount = 26;

    explicit RoomPage(QWidget* parent = nullptr);
    ~RoomPage() override;

    // The mission editor whose room records the page edits; without one, the program's.
    void SetMissionEditor(MissionEditor* editor) { mEditor = editor; }

    void OnPageActivated() override;
    void OnPageDeactivated() override;
    void OnRoomPicked(const String& roomName) override;
    void FillPage(MissionDetails& details) override;
    void ClearPage() override;

    void FillRoomList();
    void ClearRoomList();
    void ShowRoomSelection();
    void OnRoomSelectionChanged();
    void SelectRoomsOnLevel();
    void DeselectAllRooms();
    void SetRoomColourSwatch(const Colour& colour);
    // The selected entries' rows; false when none is selected.
    bool GetSelectedListItems(std::vector<int>& rows) const;

    ColourSwatch* GetSwatch() const { return mSwatch; }

protected:
    void InitialisePage() override;

private:
    MissionEditor* Editor() const;
    std::vector<MERoomData*> SelectedRooms() const;
    void EnableRoomPropertyControls(bool enable);
    void FillEaxEnvironmentList();
    void FillWeatherList();
    void UnhighlightAllRooms();
    // The controls as they stand before any mission: unchecked, empty, the first entries, the
    // mission's default background colour.
    void ShowNoRoom();
    void ReleasePlanMap();

    void OnFlagClicked(QCheckBox* box, uint32_t bit);
    void OnWeatherChosen(int entry);
    void OnZoneClicked();
    void OnZoneNameChanged();
    void OnEaxClicked();
    void OnEaxChosen(int index);
    void OnSwatchClicked();
    void OnResetClicked();

    MissionEditor* mEditor = nullptr;
    MissionDetails* mDetails = nullptr;

    QListWidget* mList = nullptr;
    QGroupBox* mGroup = nullptr;
    ColourSwatch* mSwatch = nullptr;
    QPushButton* mReset = nullptr;
    QCheckBox* mZone = nullptr;
    QLineEdit* mZoneName = nullptr;
    QCheckBox* mFogOn = nullptr;
    QCheckBox* mOutdoor = nullptr;
    QCheckBox* mNoHeartbeat = nullptr;
    QCheckBox* mCold = nullptr;
    QCheckBox* mBiohazard = nullptr;
    QCheckBox* mEaxOn = nullptr;
    QComboBox* mEaxList = nullptr;
    QComboBox* mWeather = nullptr;
};
