#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/String.h"

class MainWindow;
class QAction;

// The last missions opened or saved, most recent first, shown as "&1 name" ... "&4 name" above
// the separator 39899 of the File menu and kept between runs in "recent.txt": a line with the
// count, then one name per line. Names are full paths, written in double quotes so that blanks
// survive; a bare name, as older files hold, is a mission of the mission folder.
class RecentFiles {
public:
    static constexpr int32_t kMaxListed = 4;
    static constexpr int32_t kFirstItemId = 39900;
    static constexpr const char* kFileName = "recent.txt";

    // recentFile: the list's file; missionDirectory: where bare names lie.
    RecentFiles(MainWindow* window, String recentFile, String missionDirectory);

    // Reads the file into the menu; a missing or unreadable file lists nothing.
    void LoadRecentFiles();
    // A mission opened or saved: it goes to the top unless it is listed already.
    void AddRecentFile(const String& path);
    // The entry goes to the top, the others move down.
    void MoveRecentFileToTop(int32_t slot);
    // Replaces the file; false when it cannot be written (the list stays as it is).
    bool SaveRecentFiles() const;

    int32_t Count() const { return static_cast<int32_t>(mNames.size()); }
    const String& Name(int32_t slot) const { return mNames[static_cast<std::size_t>(slot)]; }
    // The slot of the name (either separator), or -1.
    int32_t Find(const String& path) const;
    // The items are greyed while a mission is open, as Open Mission is.
    void SetItemsEnabled(bool enabled);
    // Called with the slot when the user chooses a recent item.
    void SetChosenHandler(std::function<void(int32_t slot)> handler) { mChosen = std::move(handler); }

private:
    void UpdateMenu();

    MainWindow* mWindow;
    String mRecentFile;
    String mMissionDirectory;
    std::vector<String> mNames;
    std::vector<QAction*> mItems;
    std::function<void(int32_t)> mChosen;
    bool mItemsEnabled = true;
};
