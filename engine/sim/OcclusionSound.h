#pragma once

#include <cstdint>

// A positioned sound that takes the obstruction and occlusion a room-walk query works out. The
// sound library's 3D sound implements it; the simulation only hands the values over.
class OcclusionSound {
public:
    virtual ~OcclusionSound() = default;

    // The three integers are in hundredths of a decibel.
    virtual void SetOcclusionProperties(int32_t obstruction, float obstructionLFRatio, int32_t occlusion,
                                        float occlusionLFRatio, float occlusionRoomRatio, int32_t room) = 0;
};
