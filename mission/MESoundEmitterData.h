#pragma once

#include "engine/scene/Actor.h"
#include "foundation/String.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>

class Parser;

// A named sound source at a position: its sound file, emitter types and playback. Its marker is
// a small model standing in the scene room that holds it; the marker's hidden flag is the
// emitter's.
class MESoundEmitterData {
public:
    static constexpr const char* kModelFile = "soundEmitter.qob";
    enum PlaybackType : int32_t { OneTime = 0, Interval = 1, Looping = 2 };

    MESoundEmitterData();
    MESoundEmitterData(const MESoundEmitterData&) = delete;
    ~MESoundEmitterData();
    // Everything; the marker joins the source's room.
    MESoundEmitterData& operator=(const MESoundEmitterData& other);

    bool Read(Parser& parser);
    void Write(std::ostream& out);
    bool Validate();

    void Hide() { mMarker.mHidden = 1; }
    void Show() { mMarker.mHidden = 0; }
    void UpdateVisibility() {}
    void SaveVisibilityAndHide();
    void RestoreVisibility();

    // Places the marker and puts it into the room that holds the position (none outside every room).
    void SetPosition(const Vector3& position);
    Vector3 GetPosition() { return mMarker.GetLocalTransform().GetPosition(); }

    String mName{"[None]"};
    bool mStartsPlaying = false;
    int32_t mPlaybackType = OneTime;
    // Bit n for the n-th emitter type of the page's list.
    int32_t mSoundTypes = 1;
    String mSoundFile{"none.wav"};
    float mMinimumInterval = 0.0f;
    float mMaximumInterval = 0.0f;
    bool mSavedHidden = false;
    Actor mMarker;
};
