#pragma once

#include "foundation/String.h"

// A String holding a path as the game data writes it, which knows its parts. Both '\' and '/'
// separate folders; a drive ("C:") is kept as text but never used on the disk.
//
//     C:\data\maps\Level1.map   drive "C:", directory "\data\maps\", name "Level1.map",
//                               base name "Level1", extension "map"
class FileName : public String {
public:
    FileName() = default;
    FileName(const char* text) : String(text) {}
    FileName(const String& text) : String(text) {}
    FileName(const FileName& other) = default;
    FileName(FileName&& other) noexcept = default;
    ~FileName() override;

    FileName& operator=(const char* text);
    FileName& operator=(const String& text);
    FileName& operator=(const FileName& other);
    FileName& operator=(FileName&& other) noexcept;

    String GetDrive() const;
    String GetDirectory() const;
    String GetName() const;
    String GetBaseName() const;
    String GetExtension() const;

    void SetDrive(const String& drive);
    void SetDirectory(const String& directory);
    void SetName(const String& name);
    void SetBaseName(const String& baseName);
    void SetExtension(const String& extension);

    // True when some file or folder matches the path; the last component may hold the
    // wildcards '*' and '?'. Found without regard to case when the exact spelling is missing.
    bool Exists() const;
    // True only when both exist and this one was last written strictly earlier.
    bool IsOlderThan(const FileName& other) const;
};
