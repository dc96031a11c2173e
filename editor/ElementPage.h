#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "editor/EditorPage.h"
#include "editor/PageLists.h"

class QDialog;

// A page that edits one kind of element of the current mission data. It remembers its current
// element for each difficulty's data, so that a difficulty switch comes back to it, and ignores
// its commands while no mission data are current.
class ElementPage : public EditorPage {
public:
    using EditorPage::EditorPage;

    // Keeps the current element of the data shown so far, then shows these.
    void FillPage(MissionDetails& details) final;
    void ReselectPage() final;
    // The mission is gone: no data, no remembered selections, an empty clipboard.
    void ClearPage() final;

    // The mission data the page edits, or null.
    MissionDetails* Details() const;

    // Runs the page's modal dialogs: exec unless a test drives them. The dialog's result.
    using DialogRunner = std::function<int(QDialog& dialog)>;
    void SetDialogRunner(DialogRunner runner) { mDialogRunner = std::move(runner); }
    int RunDialog(QDialog& dialog);

protected:
    virtual void FillFromDetails() = 0;
    virtual void ClearElements() = 0;
    virtual void* CurrentElement() const = 0;
    virtual void ReselectElement(void* element) = 0;
    // Greys the toolbar's transform buttons (EditorWidget::SetToolbarStates).
    void SetToolbarStates(int32_t mode);

private:
    MissionDetails* mDetails = nullptr;
    DialogRunner mDialogRunner;
    std::map<const MissionDetails*, void*> mSavedSelections;
};
