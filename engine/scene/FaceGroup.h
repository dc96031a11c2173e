#pragma once

#include "foundation/GrowArray.h"
#include "foundation/String.h"

#include <cstdint>
#include <iosfwd>

class KOBModel;

// A named set of faces of a KOBModel, held as indices into the owner's face array.
class FaceGroup {
public:
    FaceGroup() = default;
    FaceGroup(const FaceGroup&) = delete;
    FaceGroup& operator=(const FaceGroup&) = delete;
    virtual ~FaceGroup() = default;

    // Name, id and face indices; not the owner.
    void CopyFrom(const FaceGroup& other);

    // Body: name (String), id (u32), face count F (u32), F face indices (u16). A count that the
    // stream cannot hold fails the read before the index array is sized.
    bool Read(std::istream& in);
    bool Write(std::ostream& out) const;

    String mName;
    // Flag bits read from the model file.
    uint32_t mId = 0;
    GrowArray<uint16_t> mFaces;
    KOBModel* mOwner = nullptr;
};
