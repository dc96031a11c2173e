#pragma once

#include <utility>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>

// Which changes tell a page or dialog about themselves. One rule for every page, property sheet
// and tool editor, so that none reinvents it:
//
// - Edits (line edits, multi-line edits, spin boxes) notify on every change of their text,
//   typed by the user or set by code. Pages store a name on every change of its edit, and a
//   text set while a page fills itself arrives there too, so filling must leave the model as it
//   was. Connect with OnEditChanged.
// - Buttons and check boxes notify only when the user clicks them. A check set by code
//   (SetButtonChecked) is quiet. Connect with OnClicked.
// - List boxes and combo boxes notify only when the user changes the selection. Code selects
//   quietly (SelectListRow, SetComboSelection, SelectListString); where a page is to act as if
//   the user had chosen, it calls its own selection handler by name right after the quiet
//   selection. Connect with OnListSelectionChanged and OnComboSelectionChanged.
// - The editor window's tabs: the widget that owns them calls the page protocol itself
//   (EditorPage.h); a tab chosen by code never reaches the pages through a signal.

template <class Handler>
void OnEditChanged(QLineEdit* edit, QObject* context, Handler&& handler) {
    QObject::connect(edit, &QLineEdit::textChanged, context, std::forward<Handler>(handler));
}
template <class Handler>
void OnEditChanged(QPlainTextEdit* edit, QObject* context, Handler&& handler) {
    QObject::connect(edit, &QPlainTextEdit::textChanged, context, std::forward<Handler>(handler));
}
template <class Handler>
void OnEditChanged(QSpinBox* edit, QObject* context, Handler&& handler) {
    QObject::connect(edit, &QSpinBox::textChanged, context, std::forward<Handler>(handler));
}

template <class Handler>
void OnClicked(QAbstractButton* button, QObject* context, Handler&& handler) {
    QObject::connect(button, &QAbstractButton::clicked, context, std::forward<Handler>(handler));
}

template <class Handler>
void OnListSelectionChanged(QListWidget* list, QObject* context, Handler&& handler) {
    QObject::connect(list, &QListWidget::itemSelectionChanged, context, std::forward<Handler>(handler));
}

// Only the user's choice: a selection made by code emits nothing here.
template <class Handler>
void OnComboSelectionChanged(QComboBox* combo, QObject* context, Handler&& handler) {
    QObject::connect(combo, &QComboBox::activated, context, std::forward<Handler>(handler));
}

// Makes the row current and the only selected one, or clears the selection for -1, quietly.
inline void SelectListRow(QListWidget* list, int row) {
    const QSignalBlocker quiet(list);
    list->clearSelection();
    list->setCurrentRow(row);
    if (row < 0)
        list->clearSelection();
}

// Empties the list quietly.
inline void ClearList(QListWidget* list) {
    const QSignalBlocker quiet(list);
    list->clear();
}

// Deletes the row's entry quietly.
inline void DeleteListRow(QListWidget* list, int row) {
    const QSignalBlocker quiet(list);
    delete list->takeItem(row);
}

inline void SetComboSelection(QComboBox* combo, int index) {
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(index);
}
