/*
 * Drives the "cdaudio" MCI device for the CdAudio player. Construction opens the device and reads
 * the track count, and destruction stops and closes it. Each play first switches the device to
 * track/minute/second/frame time and re-reads the track count, then asks for a notified play of
 * one track. The device's completion notice comes back through OnMciNotify to OnPlayFinished,
 * which replays the track, advances to the next one or marks the player idle, according to
 * playMode. While the player is disabled, neither a play nor a stop is sent to the device.
 */
#include "sound/CdAudio.h"

#include "foundation/RandomGenerator.h"

CdAudio::CdAudio() {
    Open();
    GetTrackCount();
}

CdAudio::~CdAudio() {
    StopPlayback();
    Close();
}

bool CdAudio::Open() {
    MCI_OPEN_PARMS open;
    open.lpstrDeviceType = "cdaudio";
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, &open) != 0) {
        // A machine without a CD drive simply has a closed player.
        isOpen = false;
        return false;
    }
    deviceId = open.wDeviceID;
    isOpen = true;
    return true;
}

bool CdAudio::Close() {
    if (!isOpen)
        return false;
    MCI_GENERIC_PARMS close;
    const bool closed = mciSendCommandA(deviceId, MCI_CLOSE, 0, &close) == 0;
    isOpen = false;
    return closed;
}

bool CdAudio::SetWindow(qvplatform::Window* window) {
    notifyWindow = window;
    return true;
}

void CdAudio::Update(float) {}

bool CdAudio::SetTimeFormat() {
    if (!isOpen)
        return false;
    MCI_SET_PARMS set;
    set.dwTimeFormat = MCI_FORMAT_TMSF;
    return mciSendCommandA(deviceId, MCI_SET, MCI_SET_TIME_FORMAT, &set) == 0;
}

bool CdAudio::GetTrackCount() {
    if (!isOpen)
        return false;
    MCI_STATUS_PARMS status;
    status.dwItem = MCI_STATUS_NUMBER_OF_TRACKS;
    if (mciSendCommandA(deviceId, MCI_STATUS, MCI_STATUS_ITEM, &status) != 0)
        return false;
    trackCount = static_cast<int32_t>(status.dwReturn);
    return true;
}

bool CdAudio::PlayTrack(int32_t track) {
    if (!isOpen)
        return false;
    MCI_PLAY_PARMS play;
    // Completion notices for this play are addressed to this player; the MCI_NOTIFY flag below
    // asks for one.
    play.dwCallback = this;
    play.dwFrom = MCI_MAKE_TMSF(uint32_t(track), 0, 0, 0);
    uint32_t flags = MCI_NOTIFY | MCI_FROM;
    // The last track plays to the end of the disc.
    if (track < trackCount) {
        // Ending at the start of the next track confines play to this one: track 3 of 7 plays from
        // 3:00:00:00 up to 4:00:00:00.
        play.dwTo = MCI_MAKE_TMSF(uint32_t(track + 1), 0, 0, 0);
        flags |= MCI_TO;
    }
    if (mciSendCommandA(deviceId, MCI_PLAY, flags, &play) != 0) {
        playing = false;
        return false;
    }
    currentTrack = track;
    playing = true;
    return true;
}

bool CdAudio::Stop() {
    if (!isOpen)
        return false;
    MCI_GENERIC_PARMS stop;
    return mciSendCommandA(deviceId, MCI_STOP, 0, &stop) == 0;
}

bool CdAudio::Play(int32_t track, uint32_t mode) {
    // The count is re-read on every play, so a disc changed since the last call is seen. A failure
    // here leaves playMode and playing as they were.
    if (disabled || !SetTimeFormat() || !GetTrackCount())
        return false;
    if (track < 1 || track > trackCount)
        return false;
    currentTrack = track;
    if (!PlayTrack(track))
        return false;
    playMode = mode;
    return true;
}

bool CdAudio::PlayRandom(uint32_t mode) {
    if (disabled || !SetTimeFormat() || !GetTrackCount())
        return false;
    // A disc without tracks has nothing to choose from.
    if (trackCount < 1)
        return false;
    const int32_t track = GlobalRandomGenerator().RandomInt(1, trackCount);
    if (!PlayTrack(track))
        return false;
    currentTrack = track;
    playMode = mode;
    return true;
}

bool CdAudio::StopPlayback() {
    if (disabled || !Stop())
        return false;
    playMode = kModeNone;
    playing = false;
    return true;
}

void CdAudio::SetDisabled(bool flag) {
    // The stop has to run before disabled is set, because StopPlayback does nothing once the
    // player is disabled.
    if (flag && playing)
        StopPlayback();
    disabled = flag;
}

void CdAudio::OnMciNotify(uint32_t flags, MCIDEVICEID device) {
    // A play that was superseded or aborted, or another device's, does not move the player on.
    if (flags == MCI_NOTIFY_SUCCESSFUL && isOpen && device == deviceId)
        OnPlayFinished();
}

void CdAudio::OnPlayFinished() {
    if (playMode == kModeRepeat) {
        Play(currentTrack, kModeRepeat);
    } else if (playMode == kModeNext && trackCount > 0) {
        // The next track wraps from the last back to the first. With 5 tracks, track 4 gives 5 % 5
        // = 0, which is mapped to 5, and track 5 gives 6 % 5 = 1.
        int32_t next = (currentTrack + 1) % trackCount;
        if (next == 0)
            next = trackCount;
        Play(next, kModeNext);
    } else {
        playing = false;
    }
}
