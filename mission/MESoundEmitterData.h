#pragma once

#include "foundation/String.h"
#include "foundation/maths/Vector3.h"
#include "mission/MEMarkerObject.h"

#include <cstdint>
#include <iosfwd>

class Parser;

// A named sound source at a position: its sound file, emitter types and playback. Its marker is
// a small model standing in the scene room that holds it; the marker's hidden flag is the
// emitter's.
class MESoundEmitterData : public MEMarkerObject {
public:
    static constexpr const char* kModelFile = "soundEmitter.qob";
    enum PlaybackType : int32_t { OneTime = 0, Interval = 1, Looping = 2 };

    MESoundEmitterData();
    MESoundEmitterData(const MESoundEmitterData&) = delete;
    // Everything; the marker joins the source's room.
    MESoundEmitterData& operator=(const MESoundEmitterData& other);

    bool Read(Parser& parser);
    void Write(std::ostream& out);
    bool Validate();

    // Places the marker and puts it into the room that holds the position (none outside every room).
    void SetPosition(const Vector3& position);

    String mName{"[None]"};
    bool mStartsPlaying = false;
    int32_t mPlaybackType = OneTime;
    // Bit n for the n-th emitter type of the page's list.
    int32_t mSoundTypes = 1;
    String mSoundFile{"none.wav"};
    float mMinimumInterval = 0.0f;
    float mMaximumInterval = 0.0f;
};
