#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/directsound/DirectSound.h"

// What the DirectSound stand-in offers and the hooks through which tests change it. The
// configuration is read when a device is made.
namespace qvdirectsound {

struct DeviceConfig {
    GUID guid;
    std::string description;
    std::string module;
    uint32_t maxSecondaryRate = DSBFREQUENCY_MAX;
    bool createFails = false;
};

// What the cards' EAX support looks like: the EAX 2.0 listener and buffer property sets, the
// listener set only, or none at all.
enum class EaxSupport { Eax2, Eax1, None };

struct StandInConfig {
    EaxSupport eax = EaxSupport::Eax2;
    // Devices render only when asked (RenderLoopback), never to a sound card: what tests hear.
    bool loopback = false;
    // The mixing rate of every device; loopback devices render stereo 16-bit frames at it.
    uint32_t mixRate = 22050;
    // The enumerated devices; when empty, the OpenAL Soft playback devices (one named
    // "OpenAL Soft loopback" in loopback mode).
    std::vector<DeviceConfig> devices;
    bool defaultCreateFails = false;
    // Loopback rendering hands a position notification over and waits, up to this many
    // milliseconds, until the notified thread waits again, so that it never renders ahead of a
    // refill (0: signal and go on).
    uint32_t notificationHandshakeMs = 5000;
    // Whether stopping a buffer signals its DSBPN_OFFSETSTOP events: some drivers never do.
    bool stopNotifies = true;
};

StandInConfig& Config();
void ResetConfig();

// Mixes the next frames of a loopback device: stereo, 16-bit, interleaved. Empty for a device
// that is not a loopback device.
std::vector<int16_t> RenderLoopback(IDirectSound* device, uint32_t frames);

// Stand-in objects alive now (devices and buffers): leaks show here.
int32_t LiveObjectCount();

} // namespace qvdirectsound
