#pragma once

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/LogStream.h"
#include "foundation/String.h"
#include "foundation/maths/BoundingBox.h"
#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

// Field helpers shared by the readers and writers of the simulation cache file.
namespace simcache {

inline void WriteVector3(ByteWriter& out, const Vector3& v) {
    out.Write(v.x);
    out.Write(v.y);
    out.Write(v.z);
}

inline void WriteVector2(ByteWriter& out, const Vector2& v) {
    out.Write(v.x);
    out.Write(v.y);
}

inline void WriteBox(ByteWriter& out, const BoundingBox& box) {
    WriteVector3(out, box.min);
    WriteVector3(out, box.max);
}

inline bool ReadVector3(BoundedReader& in, Vector3& v) {
    return in.Read(v.x) && in.Read(v.y) && in.Read(v.z);
}

inline bool ReadVector2(BoundedReader& in, Vector2& v) {
    return in.Read(v.x) && in.Read(v.y);
}

inline bool ReadBox(BoundedReader& in, BoundingBox& box) {
    Vector3 min;
    Vector3 max;
    if (!ReadVector3(in, min) || !ReadVector3(in, max))
        return false;
    box.min = min;
    box.max = max;
    return true;
}

// The room's name as its geometry model holds it: written with the model's own buffer, whose
// capacity the record keeps.
template <typename RoomType>
const String& RoomName(const RoomType* room) {
    static const String kNoName("");
    return room != nullptr && room->mGeometry ? room->mGeometry->GetName() : kNoName;
}

// Logs why the cache cannot be used and fails the stream, so that every later read fails too
// and the build falls back to the map.
template <typename... Parts>
bool Refuse(BoundedReader& in, const Parts&... parts) {
    Log() << "SimScene cache: ";
    (Log() << ... << parts);
    Log() << '\n';
    Log().Emit();
    return in.Fail();
}

} // namespace simcache
