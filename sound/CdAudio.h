#pragma once

#include <cstdint>

#include "platform/winmm/Mci.h"

namespace qvplatform {
class Window;
}

// Plays the tracks of an audio CD through the "cdaudio" MCI device: one track, a random one,
// one track repeated, or the disc track by track. Completion notices come back to the player
// itself; only a successful notice of its own device moves it on.
class CdAudio : public qvwinmm::MciNotifyTarget {
public:
    // Modes: what happens when a track ends.
    static constexpr uint32_t kModeNone = 0;
    static constexpr uint32_t kModeRepeat = 2;
    static constexpr uint32_t kModeNext = 3;

    CdAudio();
    virtual ~CdAudio();
    CdAudio(const CdAudio&) = delete;
    CdAudio& operator=(const CdAudio&) = delete;

    bool SetWindow(qvplatform::Window* window);
    void Update(float seconds);
    bool Play(int32_t track, uint32_t mode);
    bool PlayRandom(uint32_t mode);
    bool StopPlayback();
    void SetDisabled(bool flag);
    void OnPlayFinished();
    void OnMciNotify(uint32_t flags, MCIDEVICEID device) override;

    bool IsOpen() const { return isOpen; }
    bool IsPlaying() const { return playing; }
    int32_t GetCurrentTrack() const { return currentTrack; }
    uint32_t GetPlayMode() const { return playMode; }
    int32_t GetTrackCount() const { return trackCount; }

private:
    bool Open();
    bool Close();
    bool SetTimeFormat();
    bool GetTrackCount();
    bool PlayTrack(int32_t track);
    bool Stop();

    int32_t currentTrack = 0;
    uint32_t playMode = kModeNone;
    int32_t trackCount = 0;
    qvplatform::Window* notifyWindow = nullptr;
    MCIDEVICEID deviceId = 0;
    bool disabled = false;
    bool playing = false;
    bool isOpen = false;
};
