/*
 * Reads a prop's placement from its map chunk and derives its footprint on the floor. ReadChunk
 * peeks at the name's length to check that the chunk holds the name and a 3x4 matrix. It then
 * loads the model and splits the matrix into scale, rotation and position for the local transform.
 * Finally it copies the world transform into the state and calls ComputeFootprint. Setting a room
 * also refreshes the prop's cells in the new room, and the destructor leaves the room first.
 */
#include "engine/sim/SimProp.h"

#include "engine/scene/LitModel.h"
#include "engine/scene/ModelManager.h"
#include "engine/sim/SimState.h"
#include "foundation/BoundedReader.h"
#include "foundation/FileName.h"
#include "foundation/maths/Matrix43.h"

#include <algorithm>
#include <istream>

SimProp::SimProp(const String& name) : SimObject(name) {}

SimProp::~SimProp() {
    // The room is set to null while this is still a SimProp, so the overridden SetRoom runs.
    SetRoom(nullptr);
}

void SimProp::SetRoom(Room* room) {
    SimObject::SetRoom(room);
    UpdateCells();
}

bool SimProp::ReadChunk(std::istream& in, uint32_t bytesLeft, ModelManager* models) {
    BoundedReader reader(in);
    // The name's count word is what the body spends on it, whatever the text inside.
    uint32_t stored = 0;
    {
        // Peeks at the count and seeks back so that ReadString reads it again. For example, stored
        // 10 gives used = 4 + 10 + 48 = 62, and with bytesLeft 70 the remaining 8 bytes are
        // skipped.
        const auto start = in.tellg();
        if (!reader.Read(stored))
            return false;
        in.seekg(start);
    }
    const uint64_t used = uint64_t{kCountBytes} + stored + kMatrixBytes;
    if (used > bytesLeft)
        return reader.Fail();
    if (!ReadString(in, mModelName))
        return false;

    // "NONE" means no model; without a manager no model is loaded either.
    if (mModelName != "NONE" && models) {
        if (LitModel* model = models->GetModelCopy(FileName(mModelName), true))
            SetModel(model);
    }

    float m[12];
    if (!reader.ReadArray(m, 12))
        return false;
    if (!reader.Skip(bytesLeft - used))
        return false;

    // Without a model, the matrix is read only to consume it.
    if (!GetModel())
        return true;
    const Matrix43 matrix(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11]);
    Vector3 scale;
    matrix.GetScale(scale);
    Vector3 position;
    matrix.GetTranslation(position);
    Matrix43 turn = matrix;
    // The translation is cleared and the scale removed so that only the rotation is left for the
    // quaternion.
    turn.ClearTranslation();
    turn.RemoveScale();
    Quaternion rotation;
    rotation.FromMatrix43(turn);
    Transform& local = GetLocalTransform();
    local.SetScale(scale);
    local.SetRotation(rotation);
    local.SetPosition(position);
    // Invalidated before GetWorldTransform, so the world transform reflects the new local one.
    InvalidateTransform();
    if (SimState* state = GetState()) {
        Transform world = GetWorldTransform();
        state->SetPosition(world.GetPosition());
        state->SetRotation(world.GetRotation());
        state->SetScale(world.GetScale());
    }
    ComputeFootprint();
    return true;
}

void SimProp::ComputeFootprint() {
    const auto* model = dynamic_cast<const LitModel*>(GetModel());
    if (!model)
        return;
    const Vector3& lo = model->mVertexBox.min;
    const Vector3& hi = model->mVertexBox.max;
    // Corners are listed in a ring order that ComputeFootprint uses to number them.
    const Vector3 box[8] = {
        {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z},
        {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z},
    };
    Transform world = GetWorldTransform();
    const Vector3 position = world.GetPosition();
    const Quaternion rotation = world.GetRotation();
    struct Corner {
        Vector3 at;
        int number;
    };
    Corner corners[8];
    for (int i = 0; i < 8; ++i) {
        Vector3 turned;
        rotation.Rotate(turned, box[i]);
        // Each corner is turned by the world rotation and moved by the world position.
        corners[i] = {turned + position, i};
    }
    // The four highest corners come first, and the second sort restores their ring order.
    // Unrotated, these are corners 3, 4, 5 and 6.
    std::sort(corners, corners + 8, [](const Corner& a, const Corner& b) { return a.at.y > b.at.y; });
    std::sort(corners, corners + 4, [](const Corner& a, const Corner& b) { return a.number < b.number; });
    for (int i = 0; i < 4; ++i) {
        mFootprint[i][0] = corners[i].at.x;
        mFootprint[i][1] = corners[i].at.z;
    }
    BoundingBox turnedBox;
    model->mVertexBox.Rotate(rotation, turnedBox);
    // The height is the y extent of the box after rotation.
    mHeight = turnedBox.max.y - turnedBox.min.y;
}
