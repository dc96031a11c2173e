#pragma once

#include "foundation/GrowArray.h"
#include "foundation/String.h"
#include "foundation/maths/Quaternion.h"
#include "foundation/maths/Vector3.h"
#include "mission/MEMarkerObject.h"

#include <cstdint>
#include <iosfwd>

class Parser;

// An object that the player's side acts on to meet an objective: its type, name, the actor file
// (.mso) that names its model, its placement and the names of its dependants. Its marker stands
// in the scene room that holds it; the marker's hidden flag is the object's.
class MEMissionObjectiveData : public MEMarkerObject {
public:
    static constexpr int32_t kTypeCount = 8;
    static const char* const kTypeWords[kTypeCount];

    MEMissionObjectiveData();
    MEMissionObjectiveData(const MEMissionObjectiveData&) = delete;
    // Everything; the marker joins the source's room.
    MEMissionObjectiveData& operator=(const MEMissionObjectiveData& other);

    // The marker takes the model that the actor file names, when it can be found.
    void LoadActorFile();
    bool Read(Parser& parser);
    void Write(std::ostream& out);
    bool Validate();

    // Places the marker and puts it into the room that holds the position (none outside every room).
    void SetPlacement(const Vector3& position, const Quaternion& rotation);
    Quaternion GetRotation() { return mMarker.GetLocalTransform().GetRotation(); }

    int32_t mType = 0;
    String mName{"[None]"};
    String mActorFile{"switch.mso"};
    GrowArray<String> mDependants{0};
};

// The index of the first type word equal to the text, 0 when none is.
int32_t ObjectiveTypeFromName(const char* text);
// The word of the type; the first word for a type outside the table.
const char* ObjectiveTypeName(int32_t type);
