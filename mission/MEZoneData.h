#pragma once

#include "foundation/String.h"
#include "mission/MEPlanMapPoint.h"
#include "mission/MEVisibilityFlags.h"

#include <cstdint>
#include <iosfwd>

class Parser;

// A box-shaped area of a mission between two corners on the level's floors, held in the plan
// map as three points: the first corner, the centre that carries the box model, and the second
// corner. The zone owns the points.
class MEZoneData : public MEVisibilityFlags<MEZoneData> {
public:
    static constexpr std::size_t kPointCount = 3;

    MEZoneData() = default;
    MEZoneData(const MEZoneData&) = delete;
    ~MEZoneData();
    // The name, both hidden flags and copies of the points.
    MEZoneData& operator=(const MEZoneData& other);

    void ClearPoints();
    // The two corner lines; the zone kind chooses the box model. A corner over no level makes
    // no zone (validation reports it incomplete).
    bool Read(Parser& parser, int32_t zoneKind);
    // Nothing for an incomplete zone.
    void Write(std::ostream& out) const;
    bool Validate() const;
    bool IsComplete() const { return mPoints.size() == kPointCount; }

    void Hide();
    void Show();

    // These need a complete zone; null otherwise.
    MEPlanMapPoint* GetCentre() const;
    MEPlanMapPoint* GetCorner(int32_t n) const;
    // The height of the level the first corner lies on; 0 for an incomplete zone or without a map.
    float GetLevelHeight() const;

    String mName;
    MEPlanMapPath mPoints;
};
