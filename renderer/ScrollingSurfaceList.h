#pragma once

#include <cstdint>

#include "foundation/GrowArray.h"

class Surface;

// What the scrolling list needs of a model part; the scene's model parts implement it, so the
// renderer knows nothing of the model classes.
class ScrollablePart {
public:
    virtual ~ScrollablePart() = default;
    // The texture of the part's texture attribute, or null.
    virtual Surface* GetScrollTexture() const = 0;
    // The (u, v) pairs of every layer, vertex count times layer count of them; null when the part
    // has no texture coordinates.
    virtual float* GetTexCoordPairs(uint32_t& pairCount) = 0;
    // Records a change of the texture coordinates, so the next draw refills the part's vertices.
    virtual void SetTexCoordChange(int32_t stamp) = 0;
};

// A model whose parts may use scrolling textures.
class ScrollableModel {
public:
    virtual ~ScrollableModel() = default;
    virtual uint32_t GetScrollablePartCount() const = 0;
    virtual ScrollablePart* GetScrollablePart(uint32_t index) = 0;
};

// A sliding texture and the parts drawn with it. It owns neither.
struct ScrollingSurface {
    GrowArray<ScrollablePart*> mParts{1};
    Surface* mSurface = nullptr;
    // 0 scrolls; any other mode keeps the coordinates still.
    uint32_t mMode = 0;
    float mElapsed = 0.0f;
    float mLastStep = 0.0f;
    // Texture-coordinate change per second.
    float mUSpeed = 0.0f;
    float mVSpeed = 0.0f;
};

// The scrolling textures of the renderer: every registered part whose texture scrolls has its
// texture coordinates shifted by the entry's speeds times the elapsed time.
class ScrollingSurfaceList {
public:
    ScrollingSurfaceList();
    ~ScrollingSurfaceList();
    ScrollingSurfaceList(const ScrollingSurfaceList&) = delete;
    ScrollingSurfaceList& operator=(const ScrollingSurfaceList&) = delete;

    // A new entry with no parts; the caller sets its speeds.
    ScrollingSurface* Add(Surface* surface, uint32_t mode);
    ScrollingSurface* Find(const Surface* surface) const;
    // Appends each part whose texture has an entry to the first such entry, once per call.
    void AddModel(ScrollableModel& model);
    // Advances the stamp, then every entry.
    void Update(float seconds);
    // Deletes every entry; the stamp restarts at 0.
    void Reset();

    uint32_t Count() const { return static_cast<uint32_t>(mEntries.Count()); }
    int32_t GetStamp() const { return mStamp; }

private:
    GrowArray<ScrollingSurface*> mEntries{1};
    int32_t mStamp = -5;
};
