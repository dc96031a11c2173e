/*
 * Routes MCI commands to a single test-installed fake CD drive held in a file-level pointer.
 * mciSendCommandA screens the device name or id, then Handle records the command and answers it.
 * The drive keeps its open state and at most one pending play, whose target gets a success,
 * superseded or aborted notice. With no drive installed, every command fails.
 */
#include "platform/winmm/Mci.h"

#include <cstring>
#include <strings.h>

namespace qvwinmm {

namespace {

FakeCdDrive* gDrive = nullptr;

} // namespace

void InstallFakeCdDrive(FakeCdDrive* drive) {
    gDrive = drive;
}

// Pending is cleared before notifying, so a play started from inside the callback does not
// supersede the play that just finished.
void FakeCdDrive::FinishPlay() {
    if (MciNotifyTarget* target = pending) {
        pending = nullptr;
        target->OnMciNotify(MCI_NOTIFY_SUCCESSFUL, Id());
    }
}

void FakeCdDrive::PostNotice(uint32_t flags, MCIDEVICEID device) {
    if (pending)
        pending->OnMciNotify(flags, device);
}

MCIERROR FakeCdDrive::Handle(uint32_t message, uint32_t flags, void* params) {
    Command command{message, flags, 0, 0};
    // The command is recorded before any check, so rejected commands also appear in commands.
    if (message == MCI_PLAY && params) {
        const auto* play = static_cast<MCI_PLAY_PARMS*>(params);
        command.from = play->dwFrom;
        command.to = play->dwTo;
    }
    commands.push_back(command);
    switch (message) {
    case MCI_OPEN:
        // A nonzero openResult fails the open and leaves the drive closed, so later commands get
        // MCIERR_INVALID_DEVICE_ID.
        if (openResult)
            return openResult;
        open = true;
        static_cast<MCI_OPEN_PARMS*>(params)->wDeviceID = Id();
        return 0;
    case MCI_CLOSE:
        open = false;
        return 0;
    case MCI_SET:
        return 0;
    case MCI_STATUS: {
        auto* status = static_cast<MCI_STATUS_PARMS*>(params);
        if (!status || !(flags & MCI_STATUS_ITEM) || status->dwItem != MCI_STATUS_NUMBER_OF_TRACKS)
            return MCIERR_MISSING_PARAMETER;
        status->dwReturn = uint32_t(trackCount);
        return 0;
    }
    case MCI_PLAY: {
        const auto* play = static_cast<MCI_PLAY_PARMS*>(params);
        // The from track is checked only with MCI_FROM; with 3 tracks, a TMSF track of 0 or 4
        // gives MCIERR_OUTOFRANGE.
        if (trackCount <= 0 || !play ||
            (flags & MCI_FROM &&
             (MCI_TMSF_TRACK(play->dwFrom) < 1 || MCI_TMSF_TRACK(play->dwFrom) > uint32_t(trackCount))))
            return MCIERR_OUTOFRANGE;
        // A play still waiting for its notice is superseded by the new one.
        if (MciNotifyTarget* previous = pending) {
            pending = nullptr;
            previous->OnMciNotify(MCI_NOTIFY_SUPERSEDED, Id());
        }
        // Without MCI_NOTIFY the play still supersedes any pending play but leaves nothing
        // pending.
        if (flags & MCI_NOTIFY)
            pending = play->dwCallback;
        return 0;
    }
    case MCI_STOP:
        if (MciNotifyTarget* previous = pending) {
            pending = nullptr;
            previous->OnMciNotify(MCI_NOTIFY_ABORTED, Id());
        }
        return 0;
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

} // namespace qvwinmm

MCIERROR mciSendCommandA(MCIDEVICEID device, uint32_t message, uint32_t flags, void* params) {
    using qvwinmm::gDrive;
    if (message == MCI_OPEN) {
        const auto* open = static_cast<MCI_OPEN_PARMS*>(params);
        if (!open || !(flags & MCI_OPEN_TYPE) || !open->lpstrDeviceType ||
            strcasecmp(open->lpstrDeviceType, "cdaudio") != 0 || !gDrive)
            return MCIERR_INVALID_DEVICE_NAME;
        return gDrive->Handle(message, flags, params);
    }
    // Every command other than open needs the installed drive to be open and addressed by its Id.
    if (!gDrive || !gDrive->IsOpen() || device != gDrive->Id())
        return MCIERR_INVALID_DEVICE_ID;
    return gDrive->Handle(message, flags, params);
}
