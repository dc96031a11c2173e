#pragma once

#include <cstdint>
#include <vector>

#include <QDialog>

#include "foundation/String.h"

class MEPlan;
class MEPlayAnimationPlanStep;
class METeamMissionData;
class QBoxLayout;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;

// The modal dialogs of the plan steps and trigger plans. Each is named "d<template>" and its OK
// and Cancel buttons "c1" and "c2"; each Run function returns true on OK.

// OK (id 1) and Cancel (id 2) at the foot of a dialog.
void AddDialogButtons(QDialog& dialog, QBoxLayout* layout);

// The integer at the start of a text, as a C program reads one: blanks, a sign, digits; 0 when
// there is none.
int32_t LeadingInteger(const QString& text);
// The decimal number at the start of a text, in the "C" notation; 0 when there is none.
float LeadingDecimal(const QString& text);
// The first step type 0 to 24 whose display name is the text exactly, or -1.
int32_t FindPlanStepType(const String& text);

// "New Plan Step" (115): the step types a character plan may take, sorted.
class NewPlanStepDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 115;
    explicit NewPlanStepDialog(QWidget* owner);
    int32_t ChosenType() const { return mType; }

private:
    void Accept();
    QListWidget* mList;
    int32_t mType = -1;
};
bool RunNewPlanStepDialog(QWidget* owner, int32_t& type);

// "New Start Delay" (172).
class NewStartDelayDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 172;
    explicit NewStartDelayDialog(QWidget* owner);
    float Delay() const { return mDelay; }

private:
    QLineEdit* mEdit;
    float mDelay = 0.0f;
};
bool RunNewStartDelayDialog(QWidget* owner, float& delay);

// "Edit Animation" (184) on a Play Animation step.
class EditAnimationDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 184;
    EditAnimationDialog(QWidget* owner, MEPlayAnimationPlanStep& step);

private:
    void ShowDescription();
    MEPlayAnimationPlanStep& mStep;
    QListWidget* mList;
    QPlainTextEdit* mDescription;
};
bool RunEditAnimationDialog(QWidget* owner, MEPlayAnimationPlanStep& step);

// "New Trigger Plan" (178): appends a trigger plan with a name that no plan name takes.
class NewTriggerPlanDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 178;
    NewTriggerPlanDialog(QWidget* owner, const String& proposal, const std::vector<String>& planNames,
                         METeamMissionData& team);

private:
    void Accept();
    QLineEdit* mName;
    const std::vector<String>& mPlanNames;
    METeamMissionData& mTeam;
};
bool RunNewTriggerPlanDialog(QWidget* owner, const String& proposal, const std::vector<String>& planNames,
                             METeamMissionData& team);

// "Edit Trigger Plan" (179): name, priority and triggers of a trigger plan.
class EditTriggerPlanDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 179;
    // The check boxes in the order OK appends their triggers.
    static constexpr int32_t kSuspicious = 1396, kAware = 1415, kSuspiciousThreat = 1416,
                             kDistantThreat = 1417, kImmediateThreat = 1418, kDeadlyThreat = 1419,
                             kTime = 1420, kZone = 1422, kSound = 1421;
    EditTriggerPlanDialog(QWidget* owner, MEPlan& plan, const std::vector<String>& zoneNames);

private:
    void Accept();
    MEPlan& mPlan;
    QSpinBox* mPriority;
    QLineEdit* mTimeEdit;
    QComboBox* mZones;
    QComboBox* mSounds;
    QLineEdit* mName;
};
bool RunEditTriggerPlanDialog(QWidget* owner, MEPlan& plan, const std::vector<String>& zoneNames);
