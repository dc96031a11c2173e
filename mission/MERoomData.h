#pragma once

#include "foundation/Colour.h"
#include "foundation/String.h"

#include <cstdint>

// The mission's properties of one room of the loaded map, addressed by the room's name.
class MERoomData {
public:
    static constexpr int32_t kNoEnvironment = -1;

    // Everything but the room name back to none.
    void Reset() {
        mEAXEnvironment = kNoEnvironment;
        mFlags = 0;
        mHasBackgroundColour = false;
        mBackgroundColour = Colour(0.0f, 0.0f, 0.0f, 1.0f);
        mZoneName = "";
    }

    int32_t mEAXEnvironment = kNoEnvironment;
    uint32_t mFlags = 0;
    bool mHasBackgroundColour = false;
    Colour mBackgroundColour{0.0f, 0.0f, 0.0f, 1.0f};
    String mRoomName{""};
    String mZoneName{""};
};
