/*
 * Backs the editor's service interfaces with Qt dialogs. The file choosers build the start path
 * with StartPath and Qt's ";;"-joined filter string with ToolkitFilterText, which uses OwnWords
 * and ExtensionOf to drop a description's closing parentheses when they only repeat the filter's
 * own types. The colour chooser loads the 16 custom slots and then asks for a colour. The message
 * box maps the request's icon and button enums to Qt's and the pressed button back. A logging
 * sound preview and a 32-bit millisecond steady clock complete the set.
 */
#include "editor/QtEditorServices.h"

#include <chrono>

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

#include "editor/UiText.h"
#include "foundation/LogStream.h"

namespace {

// A pattern or a type the description names, as the extension it stands for: "*.wav", ".wav"
// and "wav" alike.
QString ExtensionOf(QString text) {
    // "*.WAV", ".wav" and "wav" all become ".wav".
    while (text.startsWith('*'))
        text.remove(0, 1);
    if (!text.startsWith('.'))
        text.prepend('.');
    return text.toLower();
}

// The description without its closing "(...)" when that only names the filter's own types, in
// either way the requests write them ("(*.mis)", "(.ter,.hst)").
QString OwnWords(const QString& description, const QStringList& patterns) {
    const QString text = description.trimmed();
    // Only the last "(" counts, and only when the text ends with ")": "Mission files (*.mis)" with
    // patterns {"*.mis"} gives named {".mis"} and own {".mis"}, so "Mission files" is returned.
    const qsizetype open = text.lastIndexOf('(');
    if (open < 0 || !text.endsWith(')'))
        return text;
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    // The mid call takes the text strictly between the parentheses; the separators split on
    // commas, semicolons and spaces, so ".ter,.hst" gives two types.
    QStringList named = text.mid(open + 1, text.size() - open - 2).split(separators, Qt::SkipEmptyParts);
    QStringList own;
    for (QString& type : named)
        type = ExtensionOf(type);
    for (const QString& pattern : patterns)
        own << ExtensionOf(pattern);
    // Sorting makes order irrelevant, so "(.ter,.hst)" matches patterns {"*.hst", "*.ter"}.
    // Repeats still count, since the lists are compared element by element.
    named.sort();
    own.sort();
    return named == own ? text.left(open).trimmed() : text;
}

} // namespace

QString ToolkitFilterText(const std::vector<FileFilter>& filters) {
    QStringList lines;
    for (const FileFilter& filter : filters) {
        QStringList patterns;
        for (const String& pattern : filter.patterns)
            patterns << ToQString(pattern);
        // A filter without patterns passes its description through unchanged.
        if (patterns.isEmpty()) {
            lines << ToQString(filter.description);
            continue;
        }
        // The toolkit takes the types from the closing "(...)" and shows the whole line.
        const QString words = OwnWords(ToQString(filter.description), patterns);
        const QString types = '(' + patterns.join(' ') + ')';
        // "(*.mis)" with {"*.mis"} leaves no words and gives "(*.mis)". "Pictures (bitmaps)" with
        // {"*.bmp"} keeps its words: "Pictures (bitmaps) (*.bmp)".
        lines << (words.isEmpty() ? types : words + ' ' + types);
    }
    return lines.join(QStringLiteral(";;"));
}

namespace {

QString StartPath(const FileChooserRequest& request) {
    // Only the directory has its backslashes turned into slashes. "Missions" and "a.mis" give
    // "Missions/a.mis", a name alone is used as is, and both empty give an empty path.
    const QString directory = ToQString(request.initialDirectory).replace('\\', '/');
    const QString name = ToQString(request.initialName);
    if (name.isEmpty())
        return directory;
    return directory.isEmpty() ? name : directory + '/' + name;
}

} // namespace

bool QtFileChooser::ChooseOpenFile(const FileChooserRequest& request, String& path) {
    const QString chosen = QFileDialog::getOpenFileName(
        request.owner, ToQString(request.title), StartPath(request), ToolkitFilterText(request.filters));
    // An empty result means the user cancelled; path is then left unchanged.
    if (chosen.isEmpty())
        return false;
    path = ToEngineString(chosen);
    return true;
}

bool QtFileChooser::ChooseSaveFile(const FileChooserRequest& request, String& path) {
    QFileDialog dialog(request.owner, ToQString(request.title), StartPath(request),
                       ToolkitFilterText(request.filters));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt adds the suffix only to a typed name without an extension.
    dialog.setDefaultSuffix(ToQString(request.defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = ToEngineString(dialog.selectedFiles().first());
    return true;
}

bool QtColourChooser::ChooseColour(QWidget* owner, RgbColour& colour,
                                   const std::array<RgbColour, 16>& custom) {
    // The custom slots are shared by every colour dialog, so they are reloaded on each call.
    // Changes the user makes to them are not copied back, since custom is const.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, QColor(custom[i].red, custom[i].green, custom[i].blue));
    const QColor chosen = QColorDialog::getColor(QColor(colour.red, colour.green, colour.blue), owner);
    // On cancel the colour is left unchanged.
    if (!chosen.isValid())
        return false;
    colour = {chosen.red(), chosen.green(), chosen.blue()};
    return true;
}

MessageResult QtMessageBoxes::Show(const MessageBoxRequest& request) {
    QMessageBox box(request.owner);
    box.setWindowTitle(ToQString(request.caption));
    box.setText(ToQString(request.text));
    switch (request.icon) {
    case MessageBoxIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageBoxIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageBoxIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageBoxIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageBoxIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (request.buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    if (request.topMost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // exec returns the standard button pressed. Anything else, such as closing the box, counts as
    // Ok when Ok is the only button and as Cancel otherwise, including for a Yes/No box.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MessageResult::Ok;
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    default:
        return request.buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
    }
}

// Nothing is played; each request is logged and reported as failed.
bool LoggingSoundPreview::PlaySound(const String& fileName, uint32_t flags) {
    Log() << "Sound preview (no sound output): " << fileName << " flags " << flags << '\n';
    Log().Emit();
    return false;
}

uint32_t SteadyMillisecondClock::Milliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The count is cut to 32 bits, so it wraps about every 49.7 days (2^32 ms).
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
