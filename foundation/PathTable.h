#pragma once

#include "foundation/String.h"

#include <cstdint>

// The directories of the data tree by path id, each without a trailing separator, and, last,
// the installation type text. Filled by Options from the registry.
class PathTable {
public:
    enum PathId : int32_t {
        InstallationPath,
        DataPath,
        ModsPath,
        UserPath,
        ActorPath,
        BitmapPath,
        CursorPath,
        EquipmentPath,
        FacesPath,
        GamePath,
        MapPath,
        MissionPath,
        MissionSplashPath,
        MissionSplashBitmapPath,
        ModelPath,
        MotionPath,
        PlotPath,
        PlanPath,
        SoundPath,
        TempPath,
        TexturePath,
        FaceTextureFath,
        VideoPath,
        IntelBitmapPath,
        BriefingBitmapPath,
        RosterBitmapPath,
        CharacterPath,
        ShellTextPath,
        BiographyTextPath,
        BriefingTextPath,
        IntelTextPath,
        ProfileTextPath,
        EquipTextPath,
        MissionTextPath,
        FontPath,
        TextPath,
        BriefingSoundPath,
        ActionMusicPath,
        ArmPatchPath,
        ReplayPath,
        InstallType,
        PathCount
    };

    PathTable() = default;
    virtual ~PathTable();

    // The registry value that holds the entry ("FaceTextureFath" is spelled so).
    static const char* ValueName(PathId id);
    // The folder below the installation's data folder that an entry defaults to, such as
    // "\map"; null for the entries that do not lie there.
    static const char* DataSubdirectory(PathId id);

    String& operator[](PathId id) { return mPaths[id]; }
    const String& operator[](PathId id) const { return mPaths[id]; }
    String& Get(PathId id) { return mPaths[id]; }
    const String& Get(PathId id) const { return mPaths[id]; }

private:
    String mPaths[PathCount];
};
