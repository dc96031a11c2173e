#pragma once

#include "foundation/String.h"
#include "mission/MEPlanMapPoint.h"

#include <cstdint>
#include <iosfwd>

class Parser;

// A box-shaped area of a mission between two corners on the level's floors, held in the plan
// map as three points: the first corner, the centre that carries the box model, and the second
// corner. The zone owns the points.
class MEZoneData {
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
    void UpdateVisibility();
    void SaveVisibilityAndHide();
    void RestoreVisibility();

    // These need a complete zone; null otherwise.
    MEPlanMapPoint* GetCentre() const;
    MEPlanMapPoint* GetCorner(int32_t n) const;
    // The height of the level the first corner lies on; 0 for an incomplete zone or without a map.
    float GetLevelHeight() const;

    String mName;
    bool mHidden = false;
    bool mSavedHidden = false;
    MEPlanMapPath mPoints;
};

// A base pair of an adversarial mission: the "Blue Side" and the "Gold Side" zones with a
// description for the pair and one for each side.
class MEBasePairData {
public:
    MEBasePairData();
    MEBasePairData(const MEBasePairData&) = delete;
    ~MEBasePairData() = default;
    // The name, both hidden flags and both sides; the three descriptions keep the target's.
    MEBasePairData& operator=(const MEBasePairData& other);

    bool Read(Parser& parser);
    void Write(std::ostream& out) const;
    // Always true: the side zones' lines set the errors-present flag.
    bool Validate() const;
    bool IsComplete() const { return mSides[0].IsComplete() && mSides[1].IsComplete(); }

    void Hide();
    void Show();
    void UpdateVisibility();
    void SaveVisibilityAndHide();
    void RestoreVisibility();

    String mName;
    String mDescription{"No Description."};
    bool mHidden = false;
    bool mSavedHidden = false;
    MEZoneData mSides[2];
    String mSideDescriptions[2] = {String("No Description."), String("No Description.")};
};
