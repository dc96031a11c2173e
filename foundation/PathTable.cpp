/*
 * Gives each PathId its registry value name and its default folder below the installation's data
 * folder. kEntries is indexed directly by PathId, so its rows must stay in the enum's order. Both
 * lookups return null for an id outside 0 to PathCount - 1.
 */
#include "foundation/PathTable.h"

namespace {

struct Entry {
    const char* valueName;
    const char* subdirectory;
};

// Sized by PathCount, so a row left off the end still compiles and reads as two nulls. Each
// subdirectory starts with a backslash, so it appends directly to a data folder stored without a
// trailing separator, such as the data folder plus "\map". The four root entries and InstallType
// have no subdirectory.
const Entry kEntries[PathTable::PathCount] = {
    {"InstallationPath", nullptr},
    {"DataPath", nullptr},
    {"ModsPath", nullptr},
    {"UserPath", nullptr},
    {"ActorPath", "\\actor"},
    {"BitmapPath", "\\bitmap"},
    {"CursorPath", "\\shell\\cursor"},
    {"EquipmentPath", "\\kit"},
    {"FacesPath", "\\shell\\faces"},
    {"GamePath", "\\save"},
    {"MapPath", "\\map"},
    {"MissionPath", "\\mission"},
    {"MissionSplashPath", "\\text\\splash"},
    {"MissionSplashBitmapPath", "\\splash"},
    {"ModelPath", "\\model"},
    {"MotionPath", "\\motion"},
    {"PlotPath", "\\plot"},
    {"PlanPath", "\\plan"},
    {"SoundPath", "\\sound"},
    {"TempPath", "\\temp"},
    {"TexturePath", "\\texture"},
    {"FaceTextureFath", "\\texture\\faces"},
    {"VideoPath", "\\video"},
    {"IntelBitmapPath", "\\shell\\intel"},
    {"BriefingBitmapPath", "\\shell\\briefing"},
    {"RosterBitmapPath", "\\shell\\roster"},
    {"CharacterPath", "\\character"},
    {"ShellTextPath", "\\text\\interface"},
    {"BiographyTextPath", "\\text\\bios"},
    {"BriefingTextPath", "\\text\\briefing"},
    {"IntelTextPath", "\\text\\intel"},
    {"ProfileTextPath", "\\text\\profile"},
    {"EquipTextPath", "\\text\\kit"},
    {"MissionTextPath", "\\text\\mission"},
    {"FontPath", "\\font"},
    {"TextPath", "\\text"},
    {"BriefingSoundPath", "\\sound"},
    {"ActionMusicPath", "\\sound\\music"},
    {"ArmPatchPath", "\\armpatch"},
    {"ReplayPath", "\\replay"},
    {"InstallType", nullptr},
};

} // namespace

PathTable::~PathTable() = default;

const char* PathTable::ValueName(PathId id) {
    return (id >= 0 && id < PathCount) ? kEntries[id].valueName : nullptr;
}

const char* PathTable::DataSubdirectory(PathId id) {
    return (id >= 0 && id < PathCount) ? kEntries[id].subdirectory : nullptr;
}
