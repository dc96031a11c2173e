#pragma once

#include <cstdint>

// The message texts of the tool editors by their string ids (19 to 40, 10000 to 10011), and the
// few texts of this program's own for failures the editors report beyond them.
const char* ToolMessage(int32_t id);

namespace toolmessage {
// Confirmations and notices.
constexpr int32_t kDeleteArmor = 19;
constexpr int32_t kQuitArmor = 20;
constexpr int32_t kArmorExists = 21;
constexpr int32_t kCannotDeleteArmor = 22;
constexpr int32_t kQuitWeapon = 23;
constexpr int32_t kDeleteWeapon = 24;
constexpr int32_t kWeaponExists = 25;
constexpr int32_t kCannotDeleteWeapon = 26;
constexpr int32_t kSwitchWeapon = 27;
constexpr int32_t kSwitchArmor = 28;
constexpr int32_t kQuitActor = 29;
constexpr int32_t kSwitchActor = 30;
constexpr int32_t kTerroristExists = 31;
constexpr int32_t kHostageExists = 32;
constexpr int32_t kDeleteActor = 33;
constexpr int32_t kCannotDeleteActor = 34;
constexpr int32_t kQuitKit = 35;
constexpr int32_t kSwitchKit = 36;
constexpr int32_t kKitExists = 37;
constexpr int32_t kDeleteKit = 38;
constexpr int32_t kCannotDeleteKit = 39;
constexpr int32_t kNotArmor = 40;
// Check formats; each ends with a line break.
constexpr int32_t kNameEmpty = 10000;
constexpr int32_t kScaleWidth = 10001;
constexpr int32_t kScaleHeight = 10002;
constexpr int32_t kGunTipX = 10003;
constexpr int32_t kGunTipY = 10004;
constexpr int32_t kGunTipZ = 10005;
constexpr int32_t kAccuracy = 10006;
constexpr int32_t kAccuracyChange = 10007;
constexpr int32_t kReticuleTime = 10008;
constexpr int32_t kMuzzleFlash = 10009;
constexpr int32_t kZoom1 = 10010;
constexpr int32_t kZoom2 = 10011;
} // namespace toolmessage

// Formats of this program's own notices: "%s" takes the file name.
inline constexpr const char* kCouldNotWriteFormat = "Could not write %s.";
inline constexpr const char* kCouldNotReadFormat = "Could not read %s.";
inline constexpr const char* kBadFileNameText =
    "Please type a file name without a folder, a drive or the characters \\ / : * ? \" < > |.";
inline constexpr const char* kNoLeadingValueText =
    "A new weapon takes its first value from a weapon file read before it, and none has been read.\n";
