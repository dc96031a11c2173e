#pragma once

#include <cstdint>

#include "renderer/RenderAttribute.h"

class RenderAttributeList;
class Renderer;

// Decides which attribute is in force in each of the 15 slots while drawables are drawn, and
// sends only the slots that changed to the global renderer's setters. A drawable pushes its
// list, applies, draws and pops the same list. An attribute with keep-on-push set pins its slot:
// pushes of that type are counted instead of swapped.
class RenderStateManager {
public:
    // The order Apply visits the slots: the texture first, then the colour key, then the rest.
    static constexpr uint32_t kApplyOrder[RenderAttribute::kTypeCount] = {12, 2, 0, 1,  3,  4,  5, 6,
                                                                          7,  8, 9, 10, 11, 13, 14};

    RenderStateManager();
    RenderStateManager(const RenderStateManager&) = delete;
    RenderStateManager& operator=(const RenderStateManager&) = delete;
    ~RenderStateManager();

    // Every slot to its default attribute, sent at once in slot order; push counts stay.
    void Reset();
    // The list's attributes become the requested ones; the list holds the displaced ones.
    void Push(RenderAttributeList& list);
    // Undoes the push of the same, unchanged list without sending anything.
    void Pop(RenderAttributeList& list);
    void Apply();

    // The attribute becomes the requested one of its slot, sent by the next Apply when it differs
    // from the current one: the draw queue puts a recorded state back this way. A null attribute
    // or a slot past the last is ignored.
    void SetRequested(uint32_t slot, RenderAttribute* attribute) {
        if (slot >= RenderAttribute::kTypeCount || attribute == nullptr)
            return;
        mRequested[slot].Reset(attribute);
        mChanged[slot] = 1;
    }
    RenderAttribute* Requested(uint32_t slot) const { return mRequested[slot].Get(); }
    RenderAttribute* Current(uint32_t slot) const { return mCurrent[slot].Get(); }
    uint32_t PushCount(uint32_t slot) const { return mPushCounts[slot]; }
    bool Changed(uint32_t slot) const { return mChanged[slot] != 0; }

    // Hands the attribute's fields to the renderer's setter of its slot.
    static void Send(Renderer& renderer, const RenderAttribute& attribute);

private:
    void Exchange(RenderAttributeList& list, bool popping);

    uint8_t mChanged[RenderAttribute::kTypeCount] = {};
    AttributeRef mRequested[RenderAttribute::kTypeCount];
    AttributeRef mCurrent[RenderAttribute::kTypeCount];
    uint32_t mPushCounts[RenderAttribute::kTypeCount] = {};
};
