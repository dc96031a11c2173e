#pragma once

#include "foundation/String.h"

class QWidget;

// The open and save dialogs of the File menu, each over the files of one extension, "(*.mis)"
// showing "*.mis". True with the chosen full path in path; false (path unchanged) when cancelled.
bool ChooseFileToOpen(QWidget* owner, const String& extension, const String& initialDirectory, String& path);
bool ChooseFileToSave(QWidget* owner, const String& extension, const String& initialDirectory, String& path);
