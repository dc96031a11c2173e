/*
 * Keeps the recent mission paths, newest first, in step with both the File menu and the list's
 * file. LoadRecentFiles reads the file and rebuilds the menu, while AddRecentFile and
 * MoveRecentFileToTop reorder the list, rebuild the menu and rewrite the file. Each menu item
 * reports its slot to the chosen handler, and the caller reads the path back with Name(slot).
 */
#include "editor/RecentFiles.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include <QAction>
#include <QMenu>

#include "editor/DialogUtilities.h"
#include "editor/MainWindow.h"
#include "editor/UiText.h"
#include "foundation/Parser.h"
#include "foundation/ReplacingFile.h"
#include "platform/files/PathResolver.h"

namespace {

std::string Plain(const String& s) {
    return s.Text() != nullptr ? s.Text() : "";
}

// Windows names use either separator.
std::string Normalised(const String& path) {
    std::string text = Plain(path);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

bool IsBareName(const String& name) {
    const std::string text = Plain(name);
    return text.find_first_of("/\\") == std::string::npos;
}

// A name the file can carry between double quotes on one line.
bool IsStorable(const String& name) {
    const std::string text = Plain(name);
    // A quote would end the quoted name early, and a line break would split it over two lines.
    return !text.empty() && text.find_first_of("\"\r\n") == std::string::npos;
}

} // namespace

RecentFiles::RecentFiles(MainWindow* window, String recentFile, String missionDirectory)
    : mWindow(window), mRecentFile(std::move(recentFile)), mMissionDirectory(std::move(missionDirectory)) {}

void RecentFiles::LoadRecentFiles() {
    mNames.clear();
    std::ifstream file;
    if (qvplatform::OpenInputFile(file, Plain(mRecentFile))) {
        Parser parser(file);
        if (parser.NextToken()) {
            // A count that is not a number reads as 0, and a negative count lists nothing. A count
            // above kMaxListed is cut, so 10 reads as 4.
            const long announced = std::strtol(parser.Token(), nullptr, 10);
            const long wanted = announced > kMaxListed ? kMaxListed : announced;
            // The count is what was read: a file that announces more names than it holds lists
            // those it holds and no empty items.
            for (long i = 0; i < wanted && parser.NextToken(); ++i) {
                String name(parser.Token());
                // A skipped name still uses up one of the counted slots.
                if (!IsStorable(name))
                    continue;
                if (IsBareName(name))
                    name = mMissionDirectory + "/" + name;
                mNames.push_back(name);
            }
        }
    }
    UpdateMenu();
}

int32_t RecentFiles::Find(const String& path) const {
    // The comparison is exact apart from the separator: "C:\m\a.msn" matches "C:/m/a.msn", but a
    // different letter case does not.
    const std::string wanted = Normalised(path);
    for (std::size_t i = 0; i < mNames.size(); ++i)
        if (Normalised(mNames[i]) == wanted)
            return static_cast<int32_t>(i);
    return -1;
}

void RecentFiles::AddRecentFile(const String& path) {
    // A path that is already listed stays in its slot, so this does not move it to the top.
    if (!IsStorable(path) || Find(path) >= 0)
        return;
    mNames.insert(mNames.begin(), path);
    // The oldest drops out of a full list.
    if (mNames.size() > kMaxListed)
        mNames.resize(kMaxListed);
    UpdateMenu();
    SaveRecentFiles();
}

void RecentFiles::MoveRecentFileToTop(int32_t slot) {
    if (slot < 0 || slot >= Count())
        return;
    // This is a copy, because erasing the entry destroys the one held in the vector.
    const String name = mNames[static_cast<std::size_t>(slot)];
    mNames.erase(mNames.begin() + slot);
    mNames.insert(mNames.begin(), name);
    UpdateMenu();
    SaveRecentFiles();
}

bool RecentFiles::SaveRecentFiles() const {
    ReplacingFile file;
    if (!file.Open(Plain(mRecentFile).c_str()))
        return false;
    std::ostream& out = file.Stream();
    // The count line comes first, as LoadRecentFiles expects. Every name was checked by IsStorable
    // before it was listed, so each quoted name stays on its own line.
    out << mNames.size() << '\n';
    for (const String& name : mNames)
        out << '"' << Plain(name) << "\"\n";
    // False when Open or Commit fails; the list in memory is not touched either way.
    return file.Commit();
}

void RecentFiles::UpdateMenu() {
    QAction* separator =
        mWindow != nullptr ? mWindow->FindAction(MainWindow::kRecentFilesSeparatorId) : nullptr;
    if (separator == nullptr)
        return;
    QMenu* fileMenu = nullptr;
    // The File menu is found as a menu the separator belongs to. Without that menu, no item is
    // made.
    for (QObject* owner : separator->associatedObjects())
        if ((fileMenu = qobject_cast<QMenu*>(owner)) != nullptr)
            break;
    if (fileMenu == nullptr)
        return;
    // One item per listed name; items are only ever added, since the list only shrinks when it
    // is read at start-up, before any item exists.
    while (mItems.size() > mNames.size()) {
        fileMenu->removeAction(mItems.back());
        mItems.back()->deleteLater();
        mItems.pop_back();
    }
    while (mItems.size() < mNames.size()) {
        const int32_t slot = static_cast<int32_t>(mItems.size());
        auto* item = new QAction(fileMenu);
        item->setObjectName(ControlName(kFirstItemId + slot));
        // Each item keeps the slot it was made for, so item i always reports slot i, even after
        // the names are reordered.
        QObject::connect(item, &QAction::triggered, fileMenu, [this, slot] {
            if (mChosen)
                mChosen(slot);
        });
        fileMenu->insertAction(separator, item);
        mItems.push_back(item);
    }
    for (std::size_t i = 0; i < mNames.size(); ++i) {
        // Labels read "&1 C:/m/a.msn". An ampersand in a path is doubled so that it shows as
        // itself and not as a shortcut marker.
        mItems[i]->setText(QString("&%1 %2").arg(i + 1).arg(ToQString(mNames[i]).replace("&", "&&")));
        mItems[i]->setEnabled(mItemsEnabled);
    }
}

void RecentFiles::SetItemsEnabled(bool enabled) {
    // The state is stored so that items made later by UpdateMenu take the same state.
    mItemsEnabled = enabled;
    for (QAction* item : mItems)
        item->setEnabled(enabled);
}
