#pragma once

#include <cstdint>

#include <QDialog>

#include "foundation/String.h"

class MECharacterData;
class METeamMissionData;
class PathTable;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The dialogs of the Character page. Each is named "d<template>", its OK and Cancel "c1" and "c2".

// "New Team" (168) and "New Character" (113): a name of at most 254 characters.
class NewNameDialog : public QDialog {
public:
    NewNameDialog(QWidget* owner, int32_t templateId, const char* title, const char* label, int32_t editId);
    String Name() const;

private:
    QLineEdit* mEdit;
};
bool RunNewTeamDialog(QWidget* owner, String& name);
bool RunNewCharacterDialog(QWidget* owner, String& name);

// "General Character Properties" (111) on a character; the browsers start in the data tree's
// actor and equipment folders.
class CharacterPropertiesDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 111;
    CharacterPropertiesDialog(QWidget* owner, MECharacterData& character, const PathTable* paths);

private:
    void Browse(QLineEdit* edit, bool actor);
    void Accept();
    MECharacterData& mCharacter;
    const PathTable* mPaths;
    QLineEdit* mName;
    QLineEdit* mActorFile;
    QLineEdit* mKitFile;
    QCheckBox* mPrimary;
    QComboBox* mAlertness;
    QComboBox* mStance;
    QComboBox* mRadio;
};
bool RunCharacterPropertiesDialog(QWidget* owner, MECharacterData& character, const PathTable* paths);

// "General Team Properties" (176) on a team.
class TeamPropertiesDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 176;
    TeamPropertiesDialog(QWidget* owner, METeamMissionData& team);

private:
    void Accept();
    METeamMissionData& mTeam;
    QLineEdit* mName;
    QLineEdit* mLocalizedName;
    QPlainTextEdit* mDescription;
    QCheckBox* mStartsActive;
    QCheckBox* mLocationKnown;
    QCheckBox* mIconShown;
};
bool RunTeamPropertiesDialog(QWidget* owner, METeamMissionData& team);
