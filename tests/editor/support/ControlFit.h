#pragma once

#include <functional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

// The shown controls of a window that do not show their whole text: a label, button, check box,
// radio button, combo box (its widest entry), line edit, spin box or group box narrower or lower
// than its text and the style's frame around it need, a tab whose name is out of its bar's sight, or a
// control that lies partly outside a widget around it, so that the window clips it. One line each, naming the
// control by its object name and text: `c1036 "Insert Before": 60x24, needs 95x24`. A window
// that shows no control with a text is a fault too: nothing in it was measured. Call it once
// the window is shown at its real size.
std::vector<std::string> CutOffControls(const QWidget& window);

// Lays out and paints what is pending, so that geometries are final.
void SettleLayouts();

// Settles the layouts and reports each cut-off control of the window as a test failure, after
// where it was seen.
void ExpectControlsFit(const QWidget& window, const std::string& where);

// Runs open, which shows a modal dialog and waits for it, and calls visit with that dialog once
// it is shown and laid out; a dialog still open after the visit is rejected. False when open
// showed no new modal dialog. Visits nest: visit may open a dialog of its own the same way.
bool VisitModalDialog(const std::function<void()>& open, const std::function<void(QDialog&)>& visit);
// The same for dialogs that open one after the other while open runs (a dialog that an OK in
// the one before opens): each new one gets the next visit. The number of dialogs visited.
int VisitModalDialogs(const std::function<void()>& open,
                      const std::vector<std::function<void(QDialog&)>>& visits);
