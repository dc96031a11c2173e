#pragma once

#include <cstdint>

#include <QDialog>

class QComboBox;

// The "Edit Door Properties" dialog: the state of one door of the mission, chosen from a list.
class DoorPropertiesDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 147;
    static constexpr int32_t kStateList = 1376;

    // A state outside the list is shown with nothing selected.
    DoorPropertiesDialog(int32_t state, QWidget* parent = nullptr);

    // The list's state, -1 while nothing is selected.
    int32_t ChosenState() const;

    // Runs the dialog: true on OK with a state chosen, stored in state.
    static bool Run(int32_t& state, QWidget* parent);

protected:
    // A modifier released while the dialog is open is not left pressed in the editor's input.
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QComboBox* mStates = nullptr;
};
