#pragma once

#include "engine/sim/SimObject.h"
#include "foundation/String.h"

#include <cstdint>
#include <iosfwd>

class ModelManager;

// A prop that a level's map places in a room (a door, a crate, a light fitting): read from its
// object chunk, with the room it was placed in by name and its footprint on the floor.
class SimProp : public SimObject {
public:
    // A chunk body holds the model name's count word and the 48-byte placement matrix besides the
    // name's own bytes.
    static constexpr uint32_t kCountBytes = 4;
    static constexpr uint32_t kMatrixBytes = 48;

    explicit SimProp(const String& name);
    // Leaves its room while it is still a prop, so that the room's prop list lets go of it too.
    ~SimProp() override;

    void SetRoom(Room* room) override;
    virtual void AfterRead() {}
    // The object chunk's body after its header: the model name, the placement and bytes skipped
    // to the end of the chunk. The skip is what remains after the bytes actually read; a chunk
    // too short for its name and placement fails without reading further. The model is asked of
    // the model manager when there is one.
    virtual bool ReadChunk(std::istream& in, uint32_t bytesLeft, ModelManager* models);

    // The four top corners of the model's box under the world placement, in corner order, and
    // the height of the box turned by the rotation.
    void ComputeFootprint();

    const String& GetRoomName() const { return mRoomName; }
    void SetRoomName(const String& name) { mRoomName = name; }
    const String& GetModelName() const { return mModelName; }

    String mRoomName{""};
    String mModelName{""};
    uint8_t mDoorState = 0;
    float mFootprint[4][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    float mHeight = 0.0f;
};
