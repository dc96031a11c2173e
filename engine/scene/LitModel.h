#pragma once

#include "engine/scene/RenderObject.h"
#include "foundation/GrowArray.h"
#include "foundation/maths/BoundingBox.h"
#include "renderer/RenderRecords.h"
#include "renderer/ScrollingSurfaceList.h"

#include <cstdint>
#include <iosfwd>
#include <memory>

class Light;
class Matrix43;
class ModelMesh;

// A model whose vertex positions live in one shared list and whose surfaces are ModelMesh
// parts, each with its own render attributes. It owns its parts.
class LitModel : public RenderObject, public ScrollableModel {
public:
    LitModel();
    // The model's own draw record is never drawn (its parts are): a model that is only read need
    // not make its first render vertex.
    explicit LitModel(RenderBatchContainer::WithoutRecords tag);
    ~LitModel() override;

    // Body after the RenderObject body: vertex count N, N 32-byte vertex records, part count P,
    // P ModelMesh bodies, P state-change flags (u8). Fails on a count the stream cannot hold, a
    // part that does not read whole, or a corner that names no vertex record; builds the part
    // vertex lists when it succeeds. Bounds and flags are taken as stored.
    bool Read(std::istream& in) override;
    // Read, then the bounds as ComputeBounds gives them, worked out in the same walk of the
    // corners as the part vertex lists.
    bool ReadWithBounds(std::istream& in);
    // ReadWithBounds without the part vertex lists, for a model that may never be drawn: its
    // corners are checked as the lists' build checks them, its bounds are ComputeBounds', the
    // same to the bit, and BuildPartVertexLists makes the lists before the first draw.
    bool ReadWithBoundsLeavingLists(std::istream& in);
    bool Write(std::ostream& out) override;

    // Brings the world bounds up to date, culls the model and its parts against the camera's
    // planes, sets render state only where the state-change flags ask for it, and draws each
    // part at once or hands it to the camera's draw queue.
    void Draw(Camera& camera) override;
    // World spheres of the model and of every part from the placement: mode 0 as RenderObject
    // does, mode 1 through the matrix (radius scaled by the length of its first row), any other
    // mode leaves them. Clears the dirty flag.
    void UpdateWorldBounds() override;

    // The model's own version, and every part's.
    void ColoursChanged() override;
    void VertexDataChanged() override;
    // Every part's colours, then the change is announced to the model and its parts.
    void SetAllColours(const Colour& colour) override;

    virtual std::unique_ptr<LitModel> Clone() const;

    // For a new, empty model: the placement, the vertex records, a copy of every part and the
    // flags, then the vertex lists and state-change flags are built again.
    void CopyFrom(const LitModel& other);

    // Flag 0 set; flag i set unless part i holds exactly the attribute objects of part i − 1.
    void ComputePartStateChanges();
    // Each part's render vertices (one per distinct model position among its corners) and
    // corner list; sets the built flag. False, leaving that part unbuilt, when a corner names a
    // vertex record or part vertex the model does not have.
    bool BuildPartVertexLists();

    // Vertex box (grown, never emptied) and the local spheres of the model and of every part;
    // nothing at all without vertex records.
    void ComputeBounds();
    // BuildPartVertexLists and ComputeBounds at once, with one walk of each part's corners for
    // both: the same lists, flags, box and spheres as the two calls.
    bool BuildVertexListsAndBounds();
    // Reorders the parts so that parts with the same texture attribute object follow each other.
    // The state-change flags are left as they are.
    void SortPartsByTexture();
    // Appends each later part that can share a part's render state and agrees with it on every
    // shared model position, and deletes it. The caller rebuilds flags and vertex lists.
    void MergeParts();

    // A lighting pass: ClearColours, AddLight once per light, then ApplyColourTable. Colours may
    // leave 0..1 between the steps; the last step clamps them.
    void ClearColours();
    // Adds one light's contribution to every part's vertex colours. The light is given in the
    // world; model is the placement the model is drawn with, and the light is carried into the
    // model's frame through its inverse (all zero when the placement is singular).
    void AddLight(const Light& light, const Matrix43& model);
    // Clamps red, green and blue to 0..1 and maps them through the renderer's gamma table.
    void ApplyColourTable();
    // When the part's texture is self-lit, every colour of the part becomes the texture's self-lit
    // colour and the answer is true.
    bool UseSelfLitTexture(uint32_t partIndex);
    // ClearColours, then AddLight of the ambient light when one is given (its kind must be
    // Light::kAmbient), then ApplyColourTable when asked: the colours and change counts those
    // passes leave, with each colour written once.
    void ClearToAmbient(const Light* ambient, bool applyTable);
    // Asks for the memory a lighting pass walks first in each model (its parts and their colour
    // lists), stage by stage over all the models, so that their cache misses overlap rather than
    // follow one another model by model. Changes nothing.
    static void PrefetchColours(LitModel* const* models, size_t count);

    uint32_t GetPartCount() const { return mPartCount; }
    ModelMesh* GetPart(uint32_t index) const {
        return index < mPartCount ? mParts[static_cast<int32_t>(index)] : nullptr;
    }
    // Takes ownership; the part's state-change flag starts set.
    void AddPart(std::unique_ptr<ModelMesh> part);
    // Deletes every part; the loaders refill a model from nothing.
    void ClearParts() { DeleteParts(); }

    uint32_t GetScrollablePartCount() const override { return mPartCount; }
    ScrollablePart* GetScrollablePart(uint32_t index) override;

    // Raised by the loaders when they refill the vertex records; neither stored nor copied.
    uint32_t mChangeCounters[2] = {0, 0};
    // The shared positions; only the position of a record means anything in a file.
    GrowArray<TransformedVertex> mVertexRecords;
    // Flag i set: part i pushes and applies its attributes before it is drawn.
    GrowArray<uint8_t> mStateChanges;
    BoundingBox mVertexBox;
    // The renderer relights a part on frames whose number is a multiple of this.
    uint32_t mRelightInterval = 1;

private:
    bool ReadBody(std::istream& in, bool withBounds, bool withLists = true);
    // Whether every part's corners name vertex records and part vertices the model has.
    bool CornersWithin() const;
    // ComputeBounds for a model whose corners are all within, with the parts' spheres taken as
    // the part lists' build takes them.
    void ComputeBoundsOfCorners();
    void DeleteParts();
    bool BuildPartLists(bool withBounds);
    struct PartScratch;
    static PartScratch& Scratch();
    bool BuildPartList(ModelMesh& part, uint32_t recordCount, PartScratch& scratch, bool withBounds);
    // The box and the model's sphere; the records are not empty.
    void ComputeModelBounds();
    void EnclosePart(ModelMesh& part) const;
    bool CanMerge(const ModelMesh& first, const ModelMesh& second) const;
    bool AppendPart(ModelMesh& first, const ModelMesh& second);
    bool PartFlag(uint32_t index) const;
    // Flush, push the part's attributes and apply them, when the condition holds.
    void SetPartState(Camera& camera, ModelMesh& part, bool apply);
    void PopPartState(Camera& camera, ModelMesh& part, bool apply);
    void DrawPart(ModelMesh& part);
    void DeferPart(Camera& camera, ModelMesh& part);

    uint32_t mPartCount = 0;
    GrowArray<ModelMesh*> mParts;
};
