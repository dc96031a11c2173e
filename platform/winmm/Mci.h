#pragma once

#include <cstdint>
#include <vector>

// The Media Control Interface as far as CD audio uses it: the "cdaudio" device opened, its time
// format set, its track count read, tracks played with a completion notice, stopped and closed.
// This machine plays no CD: opening "cdaudio" fails unless a test has installed a fake drive.

using MCIDEVICEID = uint32_t;
using MCIERROR = uint32_t;

constexpr uint32_t MCI_OPEN = 0x0803;
constexpr uint32_t MCI_CLOSE = 0x0804;
constexpr uint32_t MCI_PLAY = 0x0806;
constexpr uint32_t MCI_STOP = 0x0808;
constexpr uint32_t MCI_SET = 0x080D;
constexpr uint32_t MCI_STATUS = 0x0814;

constexpr uint32_t MCI_NOTIFY = 0x1;
constexpr uint32_t MCI_WAIT = 0x2;
constexpr uint32_t MCI_FROM = 0x4;
constexpr uint32_t MCI_TO = 0x8;
constexpr uint32_t MCI_STATUS_ITEM = 0x100;
constexpr uint32_t MCI_SET_TIME_FORMAT = 0x400;
constexpr uint32_t MCI_OPEN_TYPE = 0x2000;

constexpr uint32_t MCI_FORMAT_TMSF = 10;
constexpr uint32_t MCI_STATUS_NUMBER_OF_TRACKS = 3;

// The flags of a completion notice.
constexpr uint32_t MCI_NOTIFY_SUCCESSFUL = 0x1;
constexpr uint32_t MCI_NOTIFY_SUPERSEDED = 0x2;
constexpr uint32_t MCI_NOTIFY_ABORTED = 0x4;
constexpr uint32_t MCI_NOTIFY_FAILURE = 0x8;

constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;

// TMSF positions: the track in the low byte.
constexpr uint32_t MCI_MAKE_TMSF(uint32_t track, uint32_t minutes, uint32_t seconds, uint32_t frames) {
    return (track & 0xFF) | ((minutes & 0xFF) << 8) | ((seconds & 0xFF) << 16) | ((frames & 0xFF) << 24);
}
constexpr uint32_t MCI_TMSF_TRACK(uint32_t position) {
    return position & 0xFF;
}

namespace qvwinmm {

// Where the completion notices of a play with MCI_NOTIFY go (a window's MM_MCINOTIFY message on
// the original), given as the play's callback.
class MciNotifyTarget {
public:
    virtual void OnMciNotify(uint32_t flags, MCIDEVICEID device) = 0;

protected:
    ~MciNotifyTarget() = default;
};

} // namespace qvwinmm

struct MCI_GENERIC_PARMS {
    qvwinmm::MciNotifyTarget* dwCallback = nullptr;
};

struct MCI_OPEN_PARMS {
    qvwinmm::MciNotifyTarget* dwCallback = nullptr;
    MCIDEVICEID wDeviceID = 0;
    const char* lpstrDeviceType = nullptr;
};

struct MCI_SET_PARMS {
    qvwinmm::MciNotifyTarget* dwCallback = nullptr;
    uint32_t dwTimeFormat = 0;
};

struct MCI_STATUS_PARMS {
    qvwinmm::MciNotifyTarget* dwCallback = nullptr;
    uint32_t dwReturn = 0;
    uint32_t dwItem = 0;
    uint32_t dwTrack = 0;
};

struct MCI_PLAY_PARMS {
    qvwinmm::MciNotifyTarget* dwCallback = nullptr;
    uint32_t dwFrom = 0;
    uint32_t dwTo = 0;
};

MCIERROR mciSendCommandA(MCIDEVICEID device, uint32_t message, uint32_t flags, void* params);

namespace qvwinmm {

// A scriptable CD drive for tests: it records every command with its flags and positions, and
// posts completion notices when told (a new play supersedes a pending one, a stop aborts it).
class FakeCdDrive {
public:
    struct Command {
        uint32_t message = 0;
        uint32_t flags = 0;
        uint32_t from = 0;
        uint32_t to = 0;
        bool operator==(const Command&) const = default;
    };

    int32_t trackCount = 0;
    // Answers to the commands, by message (0: succeed).
    MCIERROR openResult = 0;
    std::vector<Command> commands;

    // The pending play ends: its target gets MCI_NOTIFY_SUCCESSFUL.
    void FinishPlay();
    // A notice of another device, or any flags, as a window might receive it.
    void PostNotice(uint32_t flags, MCIDEVICEID device);
    bool IsOpen() const { return open; }
    MCIDEVICEID Id() const { return 0x51; }

    MCIERROR Handle(uint32_t message, uint32_t flags, void* params);

private:
    bool open = false;
    MciNotifyTarget* pending = nullptr;
};

// Installs the fake drive (null: none, the machine's own state of having no CD drive).
void InstallFakeCdDrive(FakeCdDrive* drive);

} // namespace qvwinmm
