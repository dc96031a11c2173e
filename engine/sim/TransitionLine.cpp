#include "engine/sim/TransitionLine.h"

#include "engine/sim/CacheFields.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/FastSqrt.h"
#include "foundation/GameSettings.h"
#include "foundation/LogStream.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Midpoints closer than this are the same place.
constexpr float kSameMidpoint = 1.0f;

void WriteVector2(ByteWriter& out, const Vector2& v) {
    out.Write(v.x);
    out.Write(v.y);
}

void WriteVector3(ByteWriter& out, const Vector3& v) {
    out.Write(v.x);
    out.Write(v.y);
    out.Write(v.z);
}

bool ReadVector2(BoundedReader& in, Vector2& v) {
    return in.Read(v.x) && in.Read(v.y);
}

bool ReadVector3(BoundedReader& in, Vector3& v) {
    return in.Read(v.x) && in.Read(v.y) && in.Read(v.z);
}

bool ReadText(BoundedReader& in, String& text) {
    return in.Ok() && simcache::ReadName(in, text);
}

// ReadText into a name kept from an earlier record, its buffer reused: a count of 0 leaves no
// buffer, as it leaves a fresh name (a level lookup tells no buffer from an empty text).
bool ReadKeptText(BoundedReader& in, String& text) {
    uint32_t count = 0;
    if (!in.Ok() || !in.Read(count))
        return false;
    if (count == 0) {
        text.Free();
        return true;
    }
    return simcache::ReadNameText(in, count, text);
}

// The manager's room of the name. A name with the text a room of the record before had is that
// room again: the manager's rooms do not change while its lines are read.
SimRoom* FindOwner(const SceneManager* manager, const String& room,
                   const TransitionLine::RecordNames& names) {
    if (manager == nullptr)
        return nullptr;
    if (names.lastFoundA != nullptr && simcache::SameText(room, names.lastTextA))
        return names.lastFoundA;
    if (names.lastFoundB != nullptr && simcache::SameText(room, names.lastTextB))
        return names.lastFoundB;
    return manager->FindRoomByName(room);
}

// FindOwner for a room name given as its non-empty text, no zero byte inside. Lines come as a rule
// in the order of the rooms, so a room not named before is looked for beside the last one found.
SimRoom* FindOwnerByText(const SceneManager* manager, std::string_view room,
                         TransitionLine::RecordNames& names) {
    if (manager == nullptr)
        return nullptr;
    if (names.lastFoundA != nullptr && room == names.lastTextA)
        return names.lastFoundA;
    if (names.lastFoundB != nullptr && room == names.lastTextB)
        return names.lastFoundB;
    if (names.blocksOf != nullptr && names.blocksOf == manager->GetScene())
        return names.blocksOf->FindBlockRoom(room, names.nextOrder);
    const SimScene* scene = manager->GetScene();
    return scene != nullptr ? scene->FindRoomByTextFrom(room, names.nextOrder) : nullptr;
}

// SimRoom::FindLevel for a level name given as its non-empty text, no zero byte inside.
SimLevel* FindLevelByText(SimRoom* owner, std::string_view level) {
    if (owner == nullptr)
        return nullptr;
    for (SimLevel& candidate : owner->mLevels) {
        // The stored text is the level's, zero-ended, without measuring it first.
        const char* text = candidate.mName.HasBuffer() ? candidate.mName.Text() : nullptr;
        if (text != nullptr && std::strncmp(text, level.data(), level.size()) == 0 &&
            text[level.size()] == '\0')
            return &candidate;
    }
    return nullptr;
}

// The text of a stored name of `count` bytes (not 0) as ReadName takes it: up to its first zero
// byte.
std::string_view NameText(const unsigned char* bytes, uint32_t count) {
    const char* text = reinterpret_cast<const char*>(bytes);
    return std::string_view(text, strnlen(text, count));
}

// The level of that name in the room owner found by that room name, or null with a log line.
SimLevel* FindLevel(SimRoom* owner, const String& line, const String& level, const String& room) {
    SimLevel* found = owner != nullptr ? owner->FindLevel(level) : nullptr;
    if (found == nullptr) {
        Log() << "SIMSCENE ERROR: TransitionLine " << line << " names level " << level << " in room " << room
              << ", which the scene does not have\n";
        Log().Emit();
    }
    return found;
}

} // namespace

TransitionLine::TransitionLine(const Vector2& start, const Vector2& end) {
    SetEnds(start, end);
}

void TransitionLine::SetEnds(const Vector2& start, const Vector2& end) {
    mStart = start;
    mEnd = end;
    const float dx = end.x - start.x;
    if (dx != 0.0f) {
        mLine.a = (end.y - start.y) / dx;
        mLine.b = -1.0f;
        mLine.c = start.y - mLine.a * start.x;
    } else {
        mLine = Line2D(1.0f, 0.0f, -start.x);
    }
    const Vector2 turned(start.y - end.y, end.x - start.x);
    mNormal = turned * FastInvSqrt(turned.LengthSquared());
    mLength = FastSqrt((start - end).LengthSquared());
}

void TransitionLine::SetFloorPoints(const Vector3& onSecondLevel, const Vector3& onFirstLevel) {
    mFloorPointB = onSecondLevel;
    mFloorPointA = onFirstLevel;
}

SimLevel* TransitionLine::GetOtherLevel(const SimLevel* level) const {
    return level == mLevelA ? mLevelB : mLevelA;
}

bool TransitionLine::SetPathPointIndex(const SimLevel* level, int32_t index) {
    if (level == mLevelA)
        mPathPointA = index;
    else if (level == mLevelB)
        mPathPointB = index;
    else
        return false;
    return true;
}

bool TransitionLine::GetPathPointIndex(const SimLevel* level, int32_t& index) const {
    if (level == mLevelA)
        index = mPathPointA;
    else if (level == mLevelB)
        index = mPathPointB;
    else
        return false;
    return true;
}

void TransitionLine::GetMidpoint(Vector3& out) const {
    out = Vector3((mStart.x + mEnd.x) / 2.0f, mHeight, (mStart.y + mEnd.y) / 2.0f);
}

float TransitionLine::MidpointDistance(const TransitionLine* other) const {
    Vector3 mine;
    Vector3 theirs;
    GetMidpoint(mine);
    other->GetMidpoint(theirs);
    const float distance = FastSqrt((mine - theirs).LengthSquared());
    return distance < kSameMidpoint ? kUnset : distance;
}

float TransitionLine::SignedDistance(const Vector2& point) const {
    return (point - mStart).Dot(mNormal);
}

bool TransitionLine::IsNear(const Vector3& point, float radius) const {
    return CircleIntersectsSegment2D(mStart, mEnd, mNormal, Vector2(point.x, point.z), radius);
}

bool TransitionLine::Crosses(const Vector3& from, const Vector3& to) const {
    const float s1 = mLine.a * from.x + mLine.b * from.z + mLine.c;
    const float s2 = mLine.a * to.x + mLine.b * to.z + mLine.c;
    const bool opposite = (s1 < 0.0f && 0.0f < s2) || (s1 > 0.0f && 0.0f > s2);
    if (!opposite && s1 != 0.0f)
        return false;
    return SegmentsIntersect2D(Vector2(from.x, from.z), Vector2(to.x, to.z), mStart, mEnd) == kSegmentsCross;
}

bool TransitionLine::IsLevelChange() const {
    if (mLevelA == nullptr || mLevelB == nullptr)
        return false;
    int32_t a = -1;
    int32_t b = -1;
    if (!GetPathPointIndex(mLevelA, a) || !GetPathPointIndex(mLevelB, b))
        return false;
    const PathNode* nodeA = mLevelA->GetPathNode(a);
    const PathNode* nodeB = mLevelB->GetPathNode(b);
    if (nodeA == nullptr || nodeB == nullptr)
        return false;
    return std::fabs(nodeA->mPosition.y - nodeB->mPosition.y) > GameSettings::Instance().mLevelChangeHeight;
}

bool TransitionLine::Write(std::ostream& out) const {
    if (mLevelA == nullptr || mLevelB == nullptr || mLevelA->mRoom == nullptr || mLevelB->mRoom == nullptr)
        return false;
    ByteWriter writer(out);
    writer.Write(mKind);
    WriteString(out, mName);
    writer.Write(mId);
    writer.Write(mHeight);
    writer.Write(mLadder);
    WriteVector2(writer, mStart);
    WriteVector2(writer, mEnd);
    WriteString(out, mLevelA->mName);
    WriteString(out, mLevelA->mRoom->GetName());
    WriteString(out, mLevelB->mName);
    WriteString(out, mLevelB->mRoom->GetName());
    writer.Write(mLine.a);
    writer.Write(mLine.b);
    writer.Write(mLine.c);
    WriteVector2(writer, mNormal);
    WriteVector3(writer, mFloorPointA);
    WriteVector3(writer, mFloorPointB);
    writer.Write(mPathPointA);
    writer.Write(mPathPointB);
    return writer.Ok();
}

bool TransitionLine::Read(const SceneManager* manager, std::istream& in) {
    BoundedReader reader(in);
    return Read(manager, reader);
}

bool TransitionLine::Read(const SceneManager* manager, BoundedReader& in) {
    RecordNames names;
    return Read(manager, in, names);
}

bool TransitionLine::ReadWhole(const SceneManager* manager, BoundedReader& in, RecordNames& names) {
    uint64_t available = 0;
    const unsigned char* const start = in.Peek(available);
    // The kind first; each later step is checked against what is left after the steps before.
    if (start == nullptr || available < sizeof(uint32_t))
        return false;
    // The record's extent first, every count checked against the bytes left as ReadName checks
    // it: the name, then the four level and room names.
    constexpr uint64_t kBeforeName = 4;
    constexpr uint64_t kAfterName = 4 + 4 + 1 + 8 + 8;
    constexpr uint64_t kAfterNames = 12 + 8 + 12 + 12 + 4 + 4;
    constexpr uint64_t kCount = sizeof(uint32_t);
    uint64_t at = kBeforeName;
    uint32_t counts[5];
    uint64_t textAt[5];
    for (int k = 0; k < 5; ++k) {
        if (available - at < kCount)
            return false;
        counts[k] = LittleEndianAt<uint32_t>(start + at);
        at += kCount;
        // An empty level or room name takes the lookups of a name without a buffer.
        if (counts[k] > static_cast<uint32_t>(INT32_MAX) || counts[k] > available - at ||
            (k > 0 && counts[k] == 0))
            return false;
        textAt[k] = at;
        at += counts[k];
        if (k == 0) {
            if (available - at < kAfterName)
                return false;
            at += kAfterName;
        }
    }
    if (available - at < kAfterNames)
        return false;
    const uint64_t size = at + kAfterNames;
    std::string_view texts[4];
    for (int k = 0; k < 4; ++k) {
        texts[k] = NameText(start + textAt[k + 1], counts[k + 1]);
        if (texts[k].empty())
            return false;
    }
    const std::string_view levelA = texts[0];
    const std::string_view roomA = texts[1];
    const std::string_view levelB = texts[2];
    const std::string_view roomB = texts[3];
    SimRoom* ownerA = FindOwnerByText(manager, roomA, names);
    SimRoom* ownerB = FindOwnerByText(manager, roomB, names);
    SimLevel* foundA = FindLevelByText(ownerA, levelA);
    SimLevel* foundB = FindLevelByText(ownerB, levelB);
    // A level not found is logged by the reading field by field.
    if (foundA == nullptr || foundB == nullptr)
        return false;

    const unsigned char* p = start;
    mKind = LittleEndianAt<uint32_t>(p);
    if (counts[0] == 0) {
        mName.Clear();
    } else {
        if (counts[0] > mName.Capacity())
            mName.Reserve(static_cast<int32_t>(counts[0]));
        std::memcpy(mName.Buffer(), start + textAt[0], counts[0]);
        std::memset(mName.Buffer() + counts[0], 0, static_cast<size_t>(mName.Capacity() - counts[0]) + 1);
    }
    p = start + textAt[0] + counts[0];
    mId = LittleEndianAt<int32_t>(p);
    mHeight = LittleEndianAt<float>(p + 4);
    mLadder = LittleEndianAt<uint8_t>(p + 8);
    p += 9;
    mStart = Vector2(LittleEndianAt<float>(p), LittleEndianAt<float>(p + 4));
    mEnd = Vector2(LittleEndianAt<float>(p + 8), LittleEndianAt<float>(p + 12));
    mLength = FastSqrt((mStart - mEnd).LengthSquared());
    p = start + textAt[4] + counts[4];
    mLine.a = LittleEndianAt<float>(p);
    mLine.b = LittleEndianAt<float>(p + 4);
    mLine.c = LittleEndianAt<float>(p + 8);
    mNormal = Vector2(LittleEndianAt<float>(p + 12), LittleEndianAt<float>(p + 16));
    mFloorPointA =
        Vector3(LittleEndianAt<float>(p + 20), LittleEndianAt<float>(p + 24), LittleEndianAt<float>(p + 28));
    mFloorPointB =
        Vector3(LittleEndianAt<float>(p + 32), LittleEndianAt<float>(p + 36), LittleEndianAt<float>(p + 40));
    mPathPointA = LittleEndianAt<int32_t>(p + 44);
    mPathPointB = LittleEndianAt<int32_t>(p + 48);
    mLevelA = foundA;
    mLevelB = foundB;
    // The room texts stay where they lie, for the next record.
    names.lastTextA = roomA;
    names.lastTextB = roomB;
    names.lastFoundA = ownerA;
    names.lastFoundB = ownerB;
    return in.Skip(size);
}

bool TransitionLine::Read(const SceneManager* manager, BoundedReader& in, RecordNames& names) {
    mDoorState = 0;
    if (ReadWhole(manager, in, names))
        return true;
    String& levelA = names.levelA;
    String& roomA = names.roomA;
    String& levelB = names.levelB;
    String& roomB = names.roomB;
    if (!in.Read(mKind) || !ReadText(in, mName) || !in.Read(mId) || !in.Read(mHeight) || !in.Read(mLadder) ||
        !ReadVector2(in, mStart) || !ReadVector2(in, mEnd))
        return false;
    mLength = FastSqrt((mStart - mEnd).LengthSquared());
    if (!ReadKeptText(in, levelA) || !ReadKeptText(in, roomA) || !ReadKeptText(in, levelB) ||
        !ReadKeptText(in, roomB) || !in.Read(mLine.a) || !in.Read(mLine.b) || !in.Read(mLine.c) ||
        !ReadVector2(in, mNormal) || !ReadVector3(in, mFloorPointA) || !ReadVector3(in, mFloorPointB) ||
        !in.Read(mPathPointA) || !in.Read(mPathPointB))
        return false;
    SimRoom* ownerA = FindOwner(manager, roomA, names);
    SimRoom* ownerB = FindOwner(manager, roomB, names);
    mLevelA = FindLevel(ownerA, mName, levelA, roomA);
    mLevelB = FindLevel(ownerB, mName, levelB, roomB);
    // The names change places with the last ones, buffers and all: the next record reads into
    // the older buffers.
    std::swap(names.roomA, names.lastRoomA);
    std::swap(names.roomB, names.lastRoomB);
    auto textOf = [](const String& name) {
        return name.HasBuffer() ? std::string_view(name.Text()) : std::string_view();
    };
    names.lastTextA = textOf(names.lastRoomA);
    names.lastTextB = textOf(names.lastRoomB);
    names.lastFoundA = ownerA;
    names.lastFoundB = ownerB;
    return mLevelA != nullptr && mLevelB != nullptr;
}
