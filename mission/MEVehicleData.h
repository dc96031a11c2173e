#pragma once

#include "engine/scene/Actor.h"
#include "foundation/GrowArray.h"
#include "foundation/String.h"
#include "foundation/maths/Vector3.h"
#include "mission/MEPlanMapPoint.h"
#include "mission/MEPlanStep.h"
#include "mission/MEVisibilityFlags.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class Parser;

// A car or plane with passengers and a plan of its own: patrol paths and speed changes. Its
// vehicle file (.vcl) names its model, which stands at the start of the first patrol path,
// facing along it.
class MEVehicleData : public MEVisibilityFlags<MEVehicleData> {
public:
    enum Type : int32_t { Car = 0, Plane = 1 };
    // The heading written is the angle times the 32-bit float nearest to 1 / h, h being the
    // 32-bit float nearest to 2 pi / 256, formed in double precision and truncated.
    static const float kHeadingFactor;
    // The tokens of a vehicle file up to and including its model file name.
    static constexpr int32_t kVehicleFileTokens = 19;

    MEVehicleData() { mPassengers.SetGrowStep(1); }
    MEVehicleData(const MEVehicleData&) = delete;
    ~MEVehicleData();
    // Everything but the model-out-of-date flag and the marker; the steps are deep copies.
    MEVehicleData& operator=(const MEVehicleData& other);

    // A changed name marks the model out of date.
    void SetVehicleFile(const String& file);
    // Places the marker at the start of the first patrol path and loads the model the vehicle
    // file names when it is out of date. Throws Parser::ReadException for a short vehicle file.
    void LoadModel();
    // -1 appends; a position at or past the last step inserts before the last step.
    void InsertPlanStep(MEPlanStep* step, int32_t position);
    void RemovePlanStep(MEPlanStep* step);
    void DeletePlanSteps();
    // A patrol path for type 1 or 2, a speed change for 6, null for any other type.
    static MEPlanStep* CreateVehicleStep(int32_t type);
    void SetIconScale(const Vector3& scale, float iconWidth);

    // The start point of the path (the first without a predecessor) and the heading in radians
    // about the vertical axis (0 along +z, growing towards +x) to the next point, or to the
    // centre of the start's level for a path of one point. False for an empty path.
    static bool GetStartFromPath(const MEPlanMapPath& points, Vector3& position, float& heading);
    // The heading angle in the file's 256ths of a turn.
    static int32_t HeadingToFile(float angle);

    void Show();
    void Hide();

    bool Read(Parser& parser);
    // Shows the "Save Error" message when no patrol path gives the start, which is then 0 0 0 0.
    void Write(std::ostream& out) const;
    // Passengers that name no character are removed.
    bool Validate();

    int32_t mType = Car;
    String mName{"NoName"};
    bool mModelOutOfDate = true;
    String mVehicleFile{"black2seater.vcl"};
    GrowArray<String> mPassengers{0};
    bool mAvoidsHumans = false;
    Actor mMarker;
    String mLocalizedName{"NoName"};
    String mDescription{"NONE"};
    bool mIsIconShown = false;
    bool mIsPrimaryObjective = false;
    int32_t mTimeDelay = 0;
    std::vector<std::unique_ptr<MEPlanStep>> mPlan;
};
