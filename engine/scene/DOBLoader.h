#pragma once

#include "engine/scene/ColouredMesh.h"
#include "engine/scene/ModelFileBuffer.h"
#include "foundation/Colour.h"
#include "foundation/GrowArray.h"
#include "foundation/maths/Vector3.h"
#include "renderer/MaterialColours.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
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
    // Grows only: a table of the last load kept for the next, its items left for the owner to write.
    template <typename T>
    class Scratch {
    public:
        T* Get(size_t n) {
            if (n > mCapacity) {
                mItems.reset(new T[n]);
                mCapacity = n;
            }
            return mItems.get();
        }
        T* Items() const { return mItems.get(); }

    private:
        std::unique_ptr<T[]> mItems;
        size_t mCapacity = 0;
    };

    bool LoadMaterials(BoundedReader& in);
    bool LoadMaterial(BoundedReader& in, uint32_t index);
    bool LoadGeometry(BoundedReader& in, LitModel& model);
    bool ReadBody(BoundedReader& in, LitModel& model, uint32_t version);
    bool ReadVertices(BoundedReader& in, LitModel& model);
    bool ReadVertexAttributes(BoundedReader& in);
    // The next size bytes of a table: where they lie over memory, else read into mChunk.
    bool ReadChunk(BoundedReader& in, const unsigned char*& bytes, uint64_t size);
    // Decodes, checks and groups the faces in one pass, then builds the parts.
    bool ReadFaces(BoundedReader& in, LitModel& model);
    bool SkipTrailer(BoundedReader& in, uint32_t version);
    // A new group of that material, after the material's other groups; its index.
    uint32_t AddGroup(uint32_t material);
    // The group's flat pair table and used-attribute marks, while they fit beside the faces.
    void GiveGroupTables(uint32_t group, uint32_t faceCount);
    // Gives the groups made so far their tables and holds there the pairs of the first faces.
    void HoldPairsSoFar(uint32_t faces, uint32_t faceCount, bool inGroupOrder, uint32_t runGroup,
                        uint32_t runLength);
    // Each group's faces' corners in face order, one table for all.
    void ListGroupFaces(uint32_t faceCount, bool inGroupOrder);
    bool BuildParts(LitModel& model);
    // The attributes the group's corners use, in increasing order, at the start of mUsed; their
    // count.
    uint32_t FindPartVertices(uint32_t group);

    static constexpr uint32_t kNoGroup = 0xFFFFFFFF;

    // The file being loaded; its buffer is kept from load to load.
    ModelFileBuffer mFile;

    // The file's attribute records, decoded where they lie when the parts are built. A stream
    // not held in memory is read into scratch tables: the attributes into their own, as their
    // view must last to the end of the load, the other tables a chunk at a time.
    const unsigned char* mAttributeBytes = nullptr;
    uint32_t mAttributeCount = 0;
    std::vector<unsigned char> mAttributeScratch;
    std::vector<unsigned char> mScratch;
    Scratch<unsigned char> mChunk;
    // Each face's material order, for the faces of the piece being grouped.
    Scratch<uint32_t> mPieceOrders;
    // Per face: three position indices; three attribute indices.
    Scratch<uint16_t> mFacePositions;
    Scratch<uint16_t> mFaceAttributes;
    Scratch<uint32_t> mFaceGroups;
    // Faces of one material whose positions each come with one attribute entry: one part of
    // the model. Group g's faces are the faces mGroupStarts[g] up to mGroupStarts[g + 1] of
    // mGroupPositions and mGroupAttributes (three indices a face each): the face tables
    // themselves when the faces come in group order, else the ...ByGroup tables.
    std::vector<uint32_t> mGroupMaterials;
    std::vector<uint32_t> mGroupStarts;
    Scratch<uint16_t> mPositionsByGroup;
    Scratch<uint16_t> mAttributesByGroup;
    const uint16_t* mGroupPositions = nullptr;
    const uint16_t* mGroupAttributes = nullptr;
    // The groups of one material in the order they were made: the first by material order (no
    // material, then 0, 1, 2, ...), the next of each group, kNoGroup after the last.
    std::vector<uint32_t> mFirstGroup;
    std::vector<uint32_t> mLastGroup;
    std::vector<uint32_t> mNextGroup;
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
    static constexpr uint16_t kNoPair = 0xFFFF;
    std::vector<uint16_t> mFlatPairs;
    // Each position's first attribute plus one (0: none), whatever its group, while no position
    // has two.
    std::vector<uint16_t> mFirstPairs;
    uint32_t mFlatGroups = 0;
    uint32_t mFlatStride = 0;
    // Attribute index -> part vertex of the part being built; set for its used attributes only.
    std::vector<uint16_t> mRemap;
    // A mark per attribute (set: a corner uses it): the first groups' marks, set as the faces
    // are read (as many groups as fit in about a word per face), and one table for any later
    // group, all clear between parts.
    std::vector<uint8_t> mGroupUsed;
    uint32_t mUsedGroups = 0;
    std::vector<uint8_t> mUsedMarks;
    std::vector<uint16_t> mUsed;
};
