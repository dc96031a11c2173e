#pragma once

#include "editor/EditorServices.h"

// The program's sound preview: PlaySoundA of the multimedia stand-in, on the default sound
// device. It returns when the sound has ended, so the editor waits, as its Play buttons do.
class PlaySoundPreview : public SoundPreview {
public:
    // Only kFileName is played (synchronously); an empty name has nothing to stop and succeeds.
    bool PlaySound(const String& fileName, uint32_t flags) override;
};
