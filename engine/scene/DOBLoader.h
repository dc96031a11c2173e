#pragma once

#include "engine/scene/ColouredMesh.h"
#include "foundation/Colour.h"
#include "foundation/GrowArray.h"
#include "foundation/maths/Vector3.h"
#include "renderer/MaterialColours.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

class BoundedReader;
class FileName;
class LitModel;
class Surface;

// Reads DOB model files into the parts of a LitModel: shared positions, a table of vertex
// attributes and faces with material indices, grouped so that within a part a position always
// comes with one attribute entry. Logs nothing: every failure makes Load return false. Its tables
// are reused from load to load.
class DOBLoader {
public:
    static constexpr uint32_t kNoMaterial = 0xFFFFFFFF;

    DOBLoader() = default;
    DOBLoader(const DOBLoader&) = delete;
    DOBLoader& operator=(const DOBLoader&) = delete;
    virtual ~DOBLoader() = default;

    bool Load(const FileName& path, LitModel& model, bool resolve);
    // The same from a stream holding the whole file.
    bool LoadStream(std::istream& stream, LitModel& model);
    virtual bool CheckHeader(BoundedReader& in);

    // The materials of the last file; emptied at the start of every load.
    GrowArray<Surface*> mSurfaces;
    GrowArray<MaterialColours> mMaterials;

private:
    bool LoadMaterials(BoundedReader& in);
    bool LoadMaterial(BoundedReader& in, uint32_t index);
    bool LoadGeometry(BoundedReader& in, LitModel& model);
    bool ReadBody(BoundedReader& in, LitModel& model, uint32_t version);
    bool ReadVertices(BoundedReader& in, LitModel& model);
    bool ReadVertexAttributes(BoundedReader& in);
    bool ReadFaces(BoundedReader& in, LitModel& model);
    bool SkipTrailer(BoundedReader& in, uint32_t version);
    // positions: the size of the position table. Each face's group, each group's material and
    // the groups' faces in face order.
    void GroupFaces(uint32_t positions);
    void AddGroup(uint32_t material);
    bool BuildParts(LitModel& model);

    std::vector<Vector3> mNormals;
    std::vector<TexCoord> mTexCoords;
    std::vector<Colour> mColours;
    std::vector<uint16_t> mFacePositions;
    std::vector<uint16_t> mFaceAttributes;
    std::vector<uint32_t> mFaceMaterials;
    std::vector<uint32_t> mFaceGroups;
    // Faces of one material whose positions each come with one attribute entry: one part of
    // the model. Group g's faces are mGroupFaces[mGroupStarts[g]] up to mGroupStarts[g + 1].
    std::vector<uint32_t> mGroupMaterials;
    std::vector<uint32_t> mGroupStarts;
    std::vector<uint32_t> mGroupFaces;
    std::vector<uint32_t> mGroupFill;
    // (group, position) -> the attribute the group holds the position with: an open-addressing
    // table, emptied for every load, that grows to stay at most half full.
    class PairTable {
    public:
        // Empty, with room for about n pairs before it grows.
        void Reset(size_t n);
        // The attribute held for the key, or -1.
        int32_t Find(uint64_t key) const;
        // Holds the pair unless the key is held already; true when it was added.
        bool Add(uint64_t key, uint16_t attribute);

    private:
        static constexpr uint64_t kEmpty = ~uint64_t{0};
        size_t Slot(uint64_t key) const;
        void Grow();

        std::vector<uint64_t> mSlots;
        size_t mCount = 0;
    };
    PairTable mGroupPairs;
    // The first groups hold their pairs in flat tables by position instead (kNoPair where a
    // position is not held), as many as fit in memory of the order of the face table's.
    static constexpr uint32_t kNoPair = 0xFFFFFFFF;
    std::vector<uint32_t> mFlatPairs;
    uint32_t mFlatGroups = 0;
    uint32_t mFlatStride = 0;
    // Attribute index -> part vertex of the part being built; -1 when unused.
    std::vector<int32_t> mRemap;
    std::vector<uint16_t> mUsed;
    std::vector<unsigned char> mScratch;
};
