#pragma once

#include "foundation/String.h"
#include "foundation/maths/Vector3.h"
#include "mission/MEPlanMapPoint.h"
#include "mission/MEVisibilityFlags.h"

#include <iosfwd>

class Parser;

// A named landmark with a position and a primary-objective flag, shown in the plan map by one
// icon point that it owns.
class MELandmarkData : public MEVisibilityFlags<MELandmarkData> {
public:
    MELandmarkData() = default;
    MELandmarkData(const MELandmarkData&) = delete;
    ~MELandmarkData();
    // The texts, position, flag, both hidden flags and a copy of the icon point.
    MELandmarkData& operator=(const MELandmarkData& other);

    void ClearPoints();
    // Over no level the landmark gets no icon point; validation reports it.
    bool Read(Parser& parser);
    // The position is first taken from the icon point.
    void Write(std::ostream& out);
    // Complete with exactly one point; with report set, a missing point is put in the error list.
    bool Validate(bool report) const;
    bool IsComplete() const { return mPoints.size() == 1; }

    void Hide();
    void Show();
    void SetIconScale(const Vector3& scale);

    String mName{"ID"};
    String mLocalizedName{"None"};
    String mDescription{"No Description"};
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    bool mIsPrimaryObjective = false;
    MEPlanMapPath mPoints;
};
