/*
 * Reads and writes a SimState as a fixed field sequence: three position floats, rotation x, y, z
 * and w, three scale floats, the 32-bit word, then the flag byte (10 × 4 + 4 + 1 = 45 bytes). Read
 * fills locals first and commits only when every field arrived, so a short stream leaves the
 * object unchanged.
 */
#include "engine/sim/SimState.h"

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/LogStream.h"

#include <istream>
#include <ostream>

bool SimState::Read(std::istream& in) {
    BoundedReader reader(in);
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    uint32_t word = 0;
    uint8_t flag = 0;
    // The && chain stops at the first failed read, so no later field is attempted after the stream
    // runs out.
    const bool ok = reader.Read(position.x) && reader.Read(position.y) && reader.Read(position.z) &&
                    reader.Read(rotation.x) && reader.Read(rotation.y) && reader.Read(rotation.z) &&
                    reader.Read(rotation.w) && reader.Read(scale.x) && reader.Read(scale.y) &&
                    reader.Read(scale.z) && reader.Read(word) && reader.Read(flag);
    if (!ok) {
        Log() << "SimState: Error reading saved game file " << '\n';
        Log().Emit();
        return false;
    }
    // Reached only when all twelve reads succeeded, so a record is never half applied.
    mPosition = position;
    mRotation = rotation;
    mScale = scale;
    mWord = word;
    mFlag = flag;
    return true;
}

void SimState::Write(std::ostream& out) const {
    ByteWriter writer(out);
    // The order must match Read's exactly, field for field, or a saved record reads back shifted.
    writer.Write(mPosition.x);
    writer.Write(mPosition.y);
    writer.Write(mPosition.z);
    writer.Write(mRotation.x);
    writer.Write(mRotation.y);
    writer.Write(mRotation.z);
    writer.Write(mRotation.w);
    writer.Write(mScale.x);
    writer.Write(mScale.y);
    writer.Write(mScale.z);
    writer.Write(mWord);
    writer.Write(mFlag);
}
