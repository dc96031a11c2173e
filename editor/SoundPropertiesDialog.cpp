/*
 * Implements the Edit Sound Properties dialog: the constructor copies one emitter's fields into
 * the controls, and accept writes them back, so the emitter changes only on OK. The emitter
 * categories form a bitmask in which bit i stands for kCategoryNames[i]. Times are shown with two
 * decimals and read back through ReadTime, then clamped. Browse keeps only a file name, which Play
 * joins to the sound directory before handing it to the sound service.
 */
#include "editor/SoundPropertiesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/EditorServices.h"
#include "editor/ElementPage.h"
#include "editor/UiText.h"
#include "mission/MESoundEmitterData.h"

// The order is the bit order of mSoundTypes: a value of 5, binary 101, selects Environment and
// BulletHit.
const char* const SoundPropertiesDialog::kCategoryNames[kCategoryCount] = {
    "Environment", "Alarm",    "BulletHit", "Combat", "Door",
    "Explosion",   "Footstep", "Gunfire",   "Speech", "BodyDrop",
};
// Indexed by mPlaybackType, so the combo index and the stored value are the same number.
const char* const SoundPropertiesDialog::kPlaybackNames[3] = {"One time", "Interval", "Looping"};

namespace {

// The time fields hold at most 49 characters.
constexpr int kTimeLimit = 49;

QGroupBox* Group(const char* title, QWidget* content) {
    auto* group = new QGroupBox(QString::fromLatin1(title));
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(content);
    return group;
}

QString TimeText(float value) {
    return QString::asprintf("%.2f", static_cast<double>(value));
}

} // namespace

SoundPropertiesDialog::SoundPropertiesDialog(MESoundEmitterData& emitter, QWidget* parent)
    : QDialog(parent), mEmitter(emitter) {
    // The object name is built from the template number, here d170.
    setObjectName(QStringLiteral("d%1").arg(kTemplate));
    setWindowTitle(QStringLiteral("Edit Sound Properties"));
    auto* layout = new QVBoxLayout(this);

    mName = Named(new QLineEdit(ToQString(emitter.mName)), kName);
    layout->addWidget(Group("Name", mName));

    mPlaybackType = Named(new QComboBox(), kPlaybackType);
    for (const char* name : kPlaybackNames)
        mPlaybackType->addItem(QString::fromLatin1(name));
    const int32_t type = emitter.mPlaybackType;
    // A stored type outside 0 to 2, for example 7, leaves the combo with no current item. If it is
    // still blank on OK, accept stores -1.
    mPlaybackType->setCurrentIndex(type >= 0 && type < 3 ? type : -1);
    layout->addWidget(Group("Playback Type", mPlaybackType));

    mCategories = Named(new QListWidget(), kCategories);
    // Each click toggles one category, so any combination, none included, can be picked.
    mCategories->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int32_t i = 0; i < kCategoryCount; ++i) {
        mCategories->addItem(QString::fromLatin1(kCategoryNames[i]));
        mCategories->item(i)->setSelected((static_cast<uint32_t>(emitter.mSoundTypes) >> i) & 1u);
    }
    layout->addWidget(Group("Emitter Types", mCategories));

    auto* sound = new QWidget();
    auto* soundLayout = new QHBoxLayout(sound);
    soundLayout->setContentsMargins(0, 0, 0, 0);
    mSoundFile = Named(new QLineEdit(ToQString(emitter.mSoundFile)), kSoundFile);
    mSoundFile->setReadOnly(true);
    auto* browse = Named(new QPushButton(QStringLiteral("Browse")), kBrowse);
    auto* play = Named(new QPushButton(QStringLiteral("Play")), kPlay);
    soundLayout->addWidget(mSoundFile);
    soundLayout->addWidget(browse);
    soundLayout->addWidget(play);
    layout->addWidget(Group("Sound", sound));

    mStartPlaying = Named(new QCheckBox(QStringLiteral("Start Playing")), kStartPlaying);
    mStartPlaying->setChecked(emitter.mStartsPlaying);
    layout->addWidget(mStartPlaying);

    // Other playback types show 0 and keep the stored times.
    const bool interval = emitter.mPlaybackType == MESoundEmitterData::Interval;
    mMinimumTime = Named(new QLineEdit(TimeText(interval ? emitter.mMinimumInterval : 0.0f)), kMinimumTime);
    mMaximumTime = Named(new QLineEdit(TimeText(interval ? emitter.mMaximumInterval : 0.0f)), kMaximumTime);
    mMinimumTime->setMaxLength(kTimeLimit);
    mMaximumTime->setMaxLength(kTimeLimit);
    layout->addWidget(new QLabel(QStringLiteral("Minimum Time (sec)")));
    layout->addWidget(mMinimumTime);
    layout->addWidget(new QLabel(QStringLiteral("MaximumTime (sec)")));
    layout->addWidget(mMaximumTime);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(browse, &QAbstractButton::clicked, this, [this] { OnBrowse(); });
    connect(play, &QAbstractButton::clicked, this, [this] { OnPlay(); });
}

// Only the file name is kept, without its directory; OnPlay adds the sound directory back. The
// field changes only when the browse returns true.
void SoundPropertiesDialog::OnBrowse() {
    String path;
    if (BrowseForFile(this, {String("wav")}, PageDataDirectory(PathTable::SoundPath), path))
        mSoundFile->setText(ToQString(FileNameOnly(path)));
}

void SoundPropertiesDialog::OnPlay() {
    // Returns when the sound has ended: the editor waits, as the preview always has.
    String soundFile;
    GetWindowTextString(mSoundFile, soundFile);
    String path = PageDataDirectory(PathTable::SoundPath);
    path += "\\";
    path += soundFile;
    // Without a sound service, Play does nothing.
    if (Services().sounds != nullptr)
        Services().sounds->PlaySound(path, SoundPreview::kFileName);
}

// Takes the number at the start of the text, after any spaces, and parses it in the C locale, so
// the decimal point is always a dot. For example, " 2.5s" gives 2.5, ".5" gives 0.5, "1e2x" gives
// 100, "-3" gives -3 and "abc" gives 0.
float SoundPropertiesDialog::ReadTime(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0.0f;
    bool ok = false;
    const float value = QLocale::c().toFloat(match.captured(0).trimmed(), &ok);
    return ok ? value : 0.0f;
}

void SoundPropertiesDialog::accept() {
    GetWindowTextString(mName, mEmitter.mName);
    // The combo index is stored as the playback type, -1 when no item is current.
    mEmitter.mPlaybackType = mPlaybackType->currentIndex();
    uint32_t categories = 0;
    // Rebuilds the mask from the rows: Alarm and Door selected give bits 1 and 4, a value of 18.
    for (int32_t i = 0; i < kCategoryCount; ++i) {
        if (mCategories->item(i)->isSelected())
            categories |= 1u << i;
    }
    // An emitter belongs to some category: none chosen is "Environment" alone.
    mEmitter.mSoundTypes = categories != 0 ? static_cast<int32_t>(categories) : 1;
    GetWindowTextString(mSoundFile, mEmitter.mSoundFile);
    mEmitter.mStartsPlaying = mStartPlaying->isChecked();
    // Times are written only for interval playback; other types keep whatever times were stored
    // before.
    if (mEmitter.mPlaybackType == MESoundEmitterData::Interval) {
        float minimum = ReadTime(mMinimumTime->text().left(kTimeLimit));
        float maximum = ReadTime(mMaximumTime->text().left(kTimeLimit));
        // Clamping keeps 0 <= minimum <= maximum: minimum -2 with maximum 1 becomes 0 and 1, and
        // minimum 5 with maximum 3 becomes 5 and 5.
        if (minimum < 0.0f)
            minimum = 0.0f;
        if (maximum < minimum)
            maximum = minimum;
        mEmitter.mMinimumInterval = minimum;
        mEmitter.mMaximumInterval = maximum;
    }
    // The base accept runs last, after every field is written, and closes the dialog as accepted.
    QDialog::accept();
}
