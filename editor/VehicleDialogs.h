#pragma once

#include <cstdint>

#include <QDialog>

#include "foundation/String.h"

class MEVehicleData;
class MissionDetails;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// The Vehicle page's dialogs: "New Vehicle" (123), the vehicle's "New Plan Step" (122) and
// "General Vehicle Properties" (124).

class NewVehicleDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 123;
    static constexpr int32_t kName = 1085;

    explicit NewVehicleDialog(QWidget* owner);
    // The name typed, at most 254 characters.
    String Name() const;

private:
    QLineEdit* mName;
};

class NewVehiclePlanStepDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 122;
    static constexpr int32_t kType = 1084;

    explicit NewVehiclePlanStepDialog(QWidget* owner);
    // A patrol path when "Patrol Path" is chosen, else a speed change.
    int32_t StepType() const;

private:
    QComboBox* mType;
};

class VehiclePropertiesDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 124;
    static constexpr int32_t kName = 1087, kVehicleFile = 1088, kBrowse = 1089, kLocalizedName = 1094,
                             kDescription = 1093, kPathVisible = 1091, kPrimaryObjective = 1092,
                             kStopsForHumans = 1090, kType = 1086, kPassengers = 1111;

    // Shows the vehicle's fields, with every character of the mission data offered as a passenger.
    VehiclePropertiesDialog(QWidget* owner, MEVehicleData& vehicle, const MissionDetails& details);

    void accept() override;

private:
    void Browse();

    MEVehicleData& mVehicle;
    QLineEdit* mName;
    QLineEdit* mVehicleFile;
    QLineEdit* mLocalizedName;
    QPlainTextEdit* mDescription;
    QCheckBox* mPathVisible;
    QCheckBox* mPrimaryObjective;
    QCheckBox* mStopsForHumans;
    QComboBox* mType;
    QListWidget* mPassengers;
};
