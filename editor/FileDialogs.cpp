/*
 * Builds a one-filter file chooser request and hands it to the file service's open or save
 * chooser, giving false without any dialog when no file service is registered.
 */
#include "editor/FileDialogs.h"

#include "editor/EditorServices.h"

namespace {

// The extensions are three characters long in every use.
constexpr uint32_t kExtensionLength = 3;

// Only the first three characters of the extension count: "mission" gives the label "(*.mis)" and
// the pattern "*.mis".
FileChooserRequest Request(QWidget* owner, const String& extension, const String& initialDirectory) {
    const String ext = extension.Left(kExtensionLength);
    FileChooserRequest request;
    request.owner = owner;
    request.initialDirectory = initialDirectory;
    request.filters.push_back(FileFilter{String("(*.") + ext + ")", {String("*.") + ext}});
    return request;
}

} // namespace

bool ChooseFileToOpen(QWidget* owner, const String& extension, const String& initialDirectory, String& path) {
    if (Services().files == nullptr)
        return false;
    return Services().files->ChooseOpenFile(Request(owner, extension, initialDirectory), path);
}

bool ChooseFileToSave(QWidget* owner, const String& extension, const String& initialDirectory, String& path) {
    if (Services().files == nullptr)
        return false;
    FileChooserRequest request = Request(owner, extension, initialDirectory);
    // The save chooser also gets the same trimmed extension as its default.
    request.defaultExtension = extension.Left(kExtensionLength);
    return Services().files->ChooseSaveFile(request, path);
}
