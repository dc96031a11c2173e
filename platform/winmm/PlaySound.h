#pragma once

#include <cstdint>

// Playing a WAVE file by name, as the editor's sound previews do.
constexpr uint32_t SND_SYNC = 0x0;
constexpr uint32_t SND_FILENAME = 0x20000;

// Plays the named WAVE file (a data name, found without regard to case) on the default sound
// device and returns when it has ended. False at once for a missing or malformed file, for a
// name that is empty, for flags other than the two above, or when no sound device opens.
bool PlaySoundA(const char* sound, void* module, uint32_t flags);
