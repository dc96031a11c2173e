#pragma once

#include "foundation/GrowArray.h"
#include "foundation/String.h"
#include "foundation/maths/Vector3.h"
#include "mission/MEMarkerObject.h"

#include <iosfwd>

class Parser;

// A box-shaped trigger area: who does not set it off, and the humans and objects it triggers.
// Its marker is the unit box scaled to the box, standing in the scene room that holds it; the
// marker's hidden flag is the touchplate's.
class METouchplateData : public MEMarkerObject {
public:
    static constexpr const char* kModelFile = "unitbox.dob";

    METouchplateData();
    METouchplateData(const METouchplateData&) = delete;
    // Everything but the text file; the marker joins the source's room.
    METouchplateData& operator=(const METouchplateData& other);

    bool Read(Parser& parser);
    void Write(std::ostream& out);
    bool Validate();

    // Places the marker and puts it into the room that holds the position (none outside every room).
    void SetPlacement(const Vector3& position, const Vector3& size);
    Vector3 GetSize() { return mMarker.GetLocalTransform().GetScale(); }

    String mName{"[None]"};
    bool mIsPressurePlate = false;
    bool mNotTriggeredByHostages = false;
    bool mNotTriggeredByTerrorists = false;
    bool mNotTriggeredByTeamMembers = false;
    String mTextFile{"None"};
    GrowArray<String> mHumansToTrigger{0};
    GrowArray<String> mObjectsToTrigger{0};
};
