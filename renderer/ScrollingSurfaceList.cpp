/*
 * Keeps the list of scrolling textures and moves the texture coordinates of the parts filed under
 * them. The list owns each heap-allocated entry but neither the surfaces nor the parts. Add
 * creates entries. AddModel attaches a model's parts to entries that already exist for their
 * texture. Update advances every entry by the elapsed time, then stamps each moved part with the
 * list's stamp so the part refills its vertices.
 */
#include "renderer/ScrollingSurfaceList.h"

#include <new>

ScrollingSurfaceList::ScrollingSurfaceList() = default;

ScrollingSurfaceList::~ScrollingSurfaceList() {
    for (ScrollingSurface* entry : mEntries)
        delete entry;
}

ScrollingSurface* ScrollingSurfaceList::Add(Surface* surface, uint32_t mode) {
    auto* entry = new ScrollingSurface;
    entry->mSurface = surface;
    entry->mMode = mode;
    // If the array cannot grow, the entry is freed before the throw, so it does not leak.
    if (!mEntries.Append(entry)) {
        delete entry;
        throw std::bad_alloc();
    }
    return entry;
}

ScrollingSurface* ScrollingSurfaceList::Find(const Surface* surface) const {
    for (ScrollingSurface* entry : mEntries) {
        if (entry->mSurface == surface)
            return entry;
    }
    return nullptr;
}

void ScrollingSurfaceList::AddModel(ScrollableModel& model) {
    for (uint32_t i = 0; i < model.GetScrollablePartCount(); ++i) {
        ScrollablePart* part = model.GetScrollablePart(i);
        if (part == nullptr)
            continue;
        Surface* texture = part->GetScrollTexture();
        if (texture == nullptr)
            continue;
        // Parts whose texture has no entry are skipped. A repeat call appends the part again, and
        // Update shifts each copy.
        if (ScrollingSurface* entry = Find(texture)) {
            if (!entry->mParts.Append(part))
                throw std::bad_alloc();
        }
    }
}

void ScrollingSurfaceList::Update(float seconds) {
    ++mStamp;
    for (ScrollingSurface* entry : mEntries) {
        entry->mElapsed += seconds;
        entry->mLastStep = seconds;
        if (entry->mMode != 0)
            continue;
        // Worked: an mUSpeed of 0.5 with a 0.02 s step adds 0.01 to every u.
        const float du = entry->mUSpeed * entry->mLastStep;
        const float dv = entry->mVSpeed * entry->mLastStep;
        for (ScrollablePart* part : entry->mParts) {
            uint32_t pairs = 0;
            float* coordinates = part->GetTexCoordPairs(pairs);
            if (coordinates == nullptr)
                continue;
            for (uint32_t p = 0; p < pairs; ++p) {
                coordinates[2 * p] += du;
                coordinates[2 * p + 1] += dv;
            }
            part->SetTexCoordChange(mStamp);
        }
    }
}

void ScrollingSurfaceList::Reset() {
    for (ScrollingSurface* entry : mEntries)
        delete entry;
    mEntries.SetSize(0);
    mStamp = 0;
}
