#pragma once

#include "engine/scene/Actor.h"
#include "foundation/GrowArray.h"
#include "foundation/String.h"
#include "foundation/maths/Quaternion.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>

class Parser;

// An object that the player's side acts on to meet an objective: its type, name, the actor file
// (.mso) that names its model, its placement and the names of its dependants. Its marker stands
// in the scene room that holds it; the marker's hidden flag is the object's.
class MEMissionObjectiveData {
public:
    static constexpr int32_t kTypeCount = 8;
    static const char* const kTypeWords[kTypeCount];

    MEMissionObjectiveData();
    MEMissionObjectiveData(const MEMissionObjectiveData&) = delete;
    ~MEMissionObjectiveData();
    // Everything; the marker joins the source's room.
    MEMissionObjectiveData& operator=(const MEMissionObjectiveData& other);

    // The marker takes the model that the actor file names, when it can be found.
    void LoadActorFile();
    bool Read(Parser& parser);
    void Write(std::ostream& out);
    bool Validate();

    void Hide() { mMarker.mHidden = 1; }
    void Show() { mMarker.mHidden = 0; }
    void UpdateVisibility() {}
    void SaveVisibilityAndHide();
    void RestoreVisibility();

    // Places the marker and puts it into the room that holds the position (none outside every room).
    void SetPlacement(const Vector3& position, const Quaternion& rotation);
    Vector3 GetPosition() { return mMarker.GetLocalTransform().GetPosition(); }
    Quaternion GetRotation() { return mMarker.GetLocalTransform().GetRotation(); }

    int32_t mType = 0;
    String mName{"[None]"};
    String mActorFile{"switch.mso"};
    GrowArray<String> mDependants{0};
    bool mSavedHidden = false;
    Actor mMarker;
};

// The index of the first type word equal to the text, 0 when none is.
int32_t ObjectiveTypeFromName(const char* text);
// The word of the type; the first word for a type outside the table.
const char* ObjectiveTypeName(int32_t type);
