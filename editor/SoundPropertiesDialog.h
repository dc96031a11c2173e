#pragma once

#include <QDialog>

#include "foundation/String.h"

class MESoundEmitterData;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QListWidget;

// "Edit Sound Properties" (dialog 170) on one sound emitter: its name, playback type, emitter
// categories, sound file with its preview, start-playing flag and, for interval playback, the
// shortest and longest time between plays. OK stores them all; Cancel changes nothing.
class SoundPropertiesDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 170;
    enum Control : int32_t {
        kName = 1367,
        kPlaybackType = 1368,
        kCategories = 1360,
        kSoundFile = 1369,
        kBrowse = 1372,
        kPlay = 1371,
        kStartPlaying = 1373,
        kMinimumTime = 1374,
        kMaximumTime = 1376,
    };
    static constexpr int32_t kCategoryCount = 10;
    static const char* const kCategoryNames[kCategoryCount];
    static const char* const kPlaybackNames[3];

    SoundPropertiesDialog(MESoundEmitterData& emitter, QWidget* parent);

    // Stores the controls into the emitter, then closes with true.
    void accept() override;

    // A time as the field holds it: the leading decimal number, 0 when there is none.
    static float ReadTime(const QString& text);

private:
    void OnBrowse();
    void OnPlay();

    MESoundEmitterData& mEmitter;
    QLineEdit* mName = nullptr;
    QComboBox* mPlaybackType = nullptr;
    QListWidget* mCategories = nullptr;
    QLineEdit* mSoundFile = nullptr;
    QAbstractButton* mStartPlaying = nullptr;
    QLineEdit* mMinimumTime = nullptr;
    QLineEdit* mMaximumTime = nullptr;
};
