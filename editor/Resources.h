#pragma once

#include <cstdint>

#include <QString>

// The program's own texts by resource id: tab titles, confirmations, tooltips. Every dialog takes
// a numbered text from here, so no text is typed in two places. Later dialogs add their ids to
// the table in Resources.cpp.
namespace resources {

// The main window's class name and title, and the caption of the confirmations.
constexpr const char* kMainWindowTitle = "Corvane: Mission Editor";

constexpr int32_t kConfirmCloseMission = 17;
constexpr int32_t kConfirmExit = 18;

// The string of the id, or null when the table has none.
const char* FindString(int32_t id);
// As the resource loader, at most maxLength characters; empty when the table has none.
QString LoadString(int32_t id, int32_t maxLength = 255);

} // namespace resources
