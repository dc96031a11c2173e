#pragma once

#include <cstdint>

#include <QWidget>

class EditorWidget;
class MissionDetails;
class String;

// A tab page of the editor window and the protocol through which the editor widget, the plan
// map and the main window reach it. The calls keep the order and meaning of the old private
// messages: initialise (2026) then activated (2025) each time the page is shown, deactivated
// (2027) before it is hidden, refresh-pane (2024) from the plan-step panes, the plan map's
// commands 30001 (selected point changed) and 30000 (room picked), and the copy and paste hot
// keys. Each page's own issue fills in its controls and overrides what it handles.
class EditorPage : public QWidget {
public:
    static constexpr int32_t kRefreshPaneMessage = 2024;
    static constexpr int32_t kPageActivatedMessage = 2025;
    static constexpr int32_t kPageInitialiseMessage = 2026;
    static constexpr int32_t kPageDeactivatedMessage = 2027;
    static constexpr int32_t kRoomPickedCommand = 30000;
    static constexpr int32_t kSelectedPointCommand = 30001;

    // The hot keys' ids are their keys: Ctrl+C and Ctrl+V.
    enum class HotKey : int32_t { Copy = 67, Paste = 86 };

    // The page's dialog template id names it: its object name is "d<template>".
    EditorPage(int32_t templateId, QWidget* parent);

    int32_t TemplateId() const { return mTemplateId; }
    // The editor widget that made the page; null for a page made on its own.
    EditorWidget* GetEditorWidget() const { return mEditorWidget; }
    void SetEditorWidget(EditorWidget* owner) { mEditorWidget = owner; }
    bool IsInitialised() const { return mInitialised; }

    // The page has just been shown: the first call initialises the page.
    virtual void OnPageInitialise();
    virtual void OnPageActivated() {}
    virtual void OnPageDeactivated() {}
    virtual void OnRefreshPane() {}
    virtual void OnSelectedPointChanged() {}
    virtual void OnRoomPicked(const String& /*roomName*/) {}
    virtual void OnHotKey(HotKey /*key*/) {}

    // What the editor widget's refresh asks of every page that exists: fill from the current
    // mission data and reselect the current element, or clear when none are current.
    virtual void FillPage(MissionDetails& /*details*/) {}
    virtual void ReselectPage() {}
    virtual void ClearPage() {}

protected:
    // Builds the page's controls; runs once, on the first initialise.
    virtual void InitialisePage() {}

private:
    int32_t mTemplateId;
    bool mInitialised = false;
    EditorWidget* mEditorWidget = nullptr;
};
