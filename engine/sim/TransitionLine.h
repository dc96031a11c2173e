#pragma once

#include "foundation/String.h"
#include "foundation/maths/GeometricQueries.h"
#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <string_view>

class BoundedReader;
class SceneManager;
class SimLevel;
class SimRoom;
class SimScene;

// A segment of the floor plane across which a walker passes from one walkable level to another:
// a doorway or window between rooms, the foot or head of a stair, a ladder. The scene owns its
// lines; each line joins exactly two levels, which list it.
class TransitionLine {
public:
    enum Kind : uint32_t {
        kDoor = 0,
        // Not walkable: the scene's walkable lines leave windows out.
        kWindow = 1,
        kPlain = 2,
    };
    static constexpr float kUnset = std::numeric_limits<float>::max();

    TransitionLine() = default;
    TransitionLine(const Vector2& start, const Vector2& end);
    // A line about to be read from a record, whose name the record gives: the name starts without
    // a buffer, so that reading it makes one buffer rather than two. A record with an empty name
    // leaves it without one; the reader then gives it the empty text a default line has.
    struct NameFromRecord {};
    explicit TransitionLine(NameFromRecord) : mName() {}

    String GetName() const { return mName; }
    // The ends, the line through them, the unit normal (the direction start to end turned a
    // quarter to the left: (dx, dz) becomes (-dz, dx)) and the length.
    void SetEnds(const Vector2& start, const Vector2& end);
    // The normal turns round; the line through the ends stays.
    void FlipNormal() { mNormal = -mNormal; }
    void SetFloorPoints(const Vector3& onSecondLevel, const Vector3& onFirstLevel);

    // The second level for the first, else the first (also for a level on neither side).
    SimLevel* GetOtherLevel(const SimLevel* level) const;
    bool SetPathPointIndex(const SimLevel* level, int32_t index);
    bool GetPathPointIndex(const SimLevel* level, int32_t& index) const;
    void GetMidpoint(Vector3& out) const;
    // The distance between the midpoints; the largest float when they are less than 1 apart.
    float MidpointDistance(const TransitionLine* other) const;
    float SignedDistance(const Vector2& point) const;
    bool IsNear(const Vector3& point, float radius) const;
    // Whether the move from a to b crosses the segment: a must lie strictly on the other side
    // from b, or on the line itself; a move that only ends on the line does not cross it.
    bool Crosses(const Vector3& from, const Vector3& to) const;
    // Whether the line's path nodes on its two levels lie further apart in height than a
    // walker climbs without it counting as a change of level.
    bool IsLevelChange() const;

    // The cache record: both levels must be set.
    bool Write(std::ostream& out) const;
    // False, with the fields read so far kept, when the record is cut short; false with a log
    // line when it names a room or level the scene does not have (that level stays null).
    bool Read(const SceneManager* manager, BoundedReader& in);
    // The level and room names a record holds. A reader of many records of one manager's scene
    // keeps one set across them, so that the names' buffers are made once rather than per record,
    // and a room named as in the record before is not looked up again.
    struct RecordNames {
        String levelA;
        String roomA;
        String levelB;
        String roomB;
        // The room names of the record before (the texts lie in lastRoomA and lastRoomB, or in the
        // stream's bytes when that record was decoded where it lies) and the rooms the manager
        // found for them.
        String lastRoomA;
        String lastRoomB;
        std::string_view lastTextA;
        std::string_view lastTextB;
        SimRoom* lastFoundA = nullptr;
        SimRoom* lastFoundB = nullptr;
        // Where in the scene's entry order a room looked up is tried first.
        uint32_t nextOrder = 0;
        // Set by a cache read to its scene, whose room blocks were just read: the names they were
        // read under are tried first, in block order.
        const SimScene* blocksOf = nullptr;
    };
    bool Read(const SceneManager* manager, BoundedReader& in, RecordNames& names);
    bool Read(const SceneManager* manager, std::istream& in);

private:
    // Read for a record whole in memory with no empty level or room name, whose levels are all
    // found: decoded where it lies and passed over. False, with nothing read or changed but fields
    // the record sets again, otherwise.
    bool ReadWhole(const SceneManager* manager, BoundedReader& in, RecordNames& names);

public:
    uint32_t mKind = kPlain;
    uint8_t mDoorState = 0;
    String mName{""};
    int32_t mId = -1;
    uint8_t mLadder = 0;
    Vector2 mStart;
    Vector2 mEnd;
    float mLength = 0.0f;
    // Not owned; the first level is the side the normal points to.
    SimLevel* mLevelA = nullptr;
    SimLevel* mLevelB = nullptr;
    float mHeight = kUnset;
    Line2D mLine;
    Vector2 mNormal;
    Vector3 mFloorPointA{0.0f, 0.0f, 0.0f};
    Vector3 mFloorPointB{0.0f, 0.0f, 0.0f};
    // Route-search fields: the path finder sets them before every search.
    float mRouteCost = kUnset;
    TransitionLine* mRouteParent = nullptr;
    uint8_t mRouteClosed = 0;
    int32_t mRouteDepth = 0;
    int32_t mPathPointA = -1;
    int32_t mPathPointB = -1;
};
