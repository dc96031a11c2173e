#pragma once

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/LogStream.h"
#include "foundation/String.h"
#include "foundation/maths/BoundingBox.h"
#include "foundation/maths/GeometricQueries.h"
#include "foundation/maths/Plane.h"
#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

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

// No build writes a NaN or an infinity: a cache that holds one is damaged.
inline bool Finite(float v) {
    return std::isfinite(v);
}
inline bool Finite(const Vector2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool Finite(const BoundingBox& box) {
    return Finite(box.min) && Finite(box.max);
}
inline bool Finite(const Line2D& line) {
    return std::isfinite(line.a) && std::isfinite(line.b) && std::isfinite(line.c);
}
inline bool Finite(const Plane& plane) {
    return Finite(plane.normal) && std::isfinite(plane.d);
}

// ReadString through the reader already open, without a second reader or a copy of the bytes: the
// text lands in a buffer sized as ReadString sizes it (the stored count, or the String's own
// buffer when that is larger, cleared behind the text), and a count beyond the bytes left fails
// the stream with the String unchanged.
inline bool ReadNameText(BoundedReader& in, uint32_t count, String& text);

inline bool ReadName(BoundedReader& in, String& text) {
    uint32_t count = 0;
    if (!in.Read(count))
        return false;
    if (count == 0) {
        text.Clear();
        return true;
    }
    return ReadNameText(in, count, text);
}

// ReadName's text once its count, not 0, is read.
inline bool ReadNameText(BoundedReader& in, uint32_t count, String& text) {
    const unsigned char* bytes = nullptr;
    std::vector<unsigned char> unused;
    if (count > static_cast<uint32_t>(INT32_MAX) || !in.ReadView(bytes, count, unused))
        return in.Fail();
    if (count > text.Capacity())
        text.Reserve(static_cast<int32_t>(count));
    std::memcpy(text.Buffer(), bytes, count);
    std::memset(text.Buffer() + count, 0, static_cast<size_t>(text.Capacity() - count) + 1);
    return true;
}

// Whether a name holds the same, non-empty text as `known` byte for byte: the text a room lookup
// hashes and compares, so that a name with the same text as one already looked up has the same
// answer.
inline bool SameText(const String& a, std::string_view known) {
    return a.HasBuffer() && a.Text()[0] != '\0' && !known.empty() && std::string_view(a.Text()) == known;
}
inline bool SameText(const String& a, const String& known) {
    return known.HasBuffer() && SameText(a, std::string_view(known.Text()));
}

// The text of the name record (as ReadName reads it, up to its first zero byte) where it lies in
// the file's bytes, valid while they are: over memory the text is never copied out. On any other
// stream, or a record ReadName would refuse, the name is read into storage as before and the text
// is storage's (empty without a buffer); false as ReadName.
inline bool ReadNameView(BoundedReader& in, std::string_view& text, String& storage) {
    uint64_t available = 0;
    const unsigned char* bytes = in.Peek(available);
    const uint32_t count =
        bytes != nullptr && available >= sizeof(uint32_t) ? LittleEndianAt<uint32_t>(bytes) : 0;
    if (count == 0 || count > static_cast<uint32_t>(INT32_MAX) || count > available - sizeof(uint32_t)) {
        if (!ReadName(in, storage))
            return false;
        text = storage.HasBuffer() ? std::string_view(storage.Text()) : std::string_view();
        return true;
    }
    const char* start = reinterpret_cast<const char*>(bytes + sizeof(uint32_t));
    text = std::string_view(start, strnlen(start, count));
    return in.Skip(sizeof(uint32_t) + uint64_t{count});
}

// Over memory, passes over a name record whose text is the non-empty text `known` (as SameText
// finds the name ReadName would read there) and answers true. Reads nothing and answers false
// otherwise, and on a stream not over memory, so that the caller reads the name as before; the
// name is then never copied out of the file's bytes.
inline bool SkipNameOf(BoundedReader& in, std::string_view known) {
    uint64_t available = 0;
    const unsigned char* bytes = in.Peek(available);
    if (bytes == nullptr || available < sizeof(uint32_t) || known.empty())
        return false;
    const uint32_t count = LittleEndianAt<uint32_t>(bytes);
    if (count == 0 || count > static_cast<uint32_t>(INT32_MAX) || count > available - sizeof(uint32_t))
        return false;
    const char* text = reinterpret_cast<const char*>(bytes + sizeof(uint32_t));
    if (std::string_view(text, strnlen(text, count)) != known)
        return false;
    return in.Skip(sizeof(uint32_t) + uint64_t{count});
}

// Where the points of a room's records may lie: the room's box, widened because the navigation
// data reaches past the geometry (a level's box and grid grow by a walker's radius and stand on
// floors that may overhang). A point far outside comes from damage, not from a build.
class RoomReach {
public:
    // The widening: a fixed part well above a walker's radius, and a part of the room's size.
    static constexpr float kFixedMargin = 100.0f;
    static constexpr float kSizeMargin = 0.25f;

    explicit RoomReach(const BoundingBox& room) : mMin(room.min), mMax(room.max) {
        const Vector3 size = room.max - room.min;
        const float margin = kFixedMargin + kSizeMargin * std::fmax(size.x, std::fmax(size.y, size.z));
        mMin = mMin - Vector3(margin, margin, margin);
        mMax = mMax + Vector3(margin, margin, margin);
    }
    bool Holds(const Vector3& p) const {
        return Finite(p) && p.x >= mMin.x && p.x <= mMax.x && p.y >= mMin.y && p.y <= mMax.y &&
               p.z >= mMin.z && p.z <= mMax.z;
    }
    // A floor-plan point: x and z.
    bool HoldsPlan(const Vector2& p) const {
        return Finite(p) && p.x >= mMin.x && p.x <= mMax.x && p.y >= mMin.z && p.y <= mMax.z;
    }
    bool HoldsHeight(float y) const { return Finite(y) && y >= mMin.y && y <= mMax.y; }
    bool Holds(const BoundingBox& box) const { return Holds(box.min) && Holds(box.max); }

private:
    Vector3 mMin;
    Vector3 mMax;
};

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
