#include "editor/PlaySoundPreview.h"

#include "platform/winmm/PlaySound.h"

bool PlaySoundPreview::PlaySound(const String& fileName, uint32_t flags) {
    // Nothing ever plays on after the call returns, so there is nothing to stop.
    if (!fileName.Text() || !*fileName.Text())
        return true;
    if (flags != kFileName)
        return false;
    return PlaySoundA(fileName.Text(), nullptr, SND_FILENAME);
}
