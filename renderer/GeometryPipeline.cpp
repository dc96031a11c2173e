/*
 * Takes the current model part, line mesh, triangle mesh or sprite mesh from its batch to the
 * primitive driver. For a model part, CullFaces drops faces turned from the eye and collects each
 * corner once per frame stamp; the colour fill and LightVertices then work on that collected list,
 * and SubmitModel either draws the kept faces as one list or clips each against the active slot
 * planes in turn. Clipping takes new vertices from two pools that only RewindPools rewinds, and
 * interpolates them with the function chosen for the mesh's layer count. Connect supplies the
 * transform, driver, state applier and texture manager.
 */
#include "renderer/GeometryPipeline.h"

#include <algorithm>
#include <limits>

#include "renderer/DeviceStateApplier.h"
#include "renderer/PrimitiveDriver.h"
#include "renderer/TextureManager.h"
#include "renderer/VertexAttributeFill.h"
#include "renderer/VertexLighting.h"

namespace {

// Placeholder for slots not yet set: normal +z with d 0, so as an active plane it keeps a point
// whose z is at least 0.
const Plane kUnsetPlane(Vector3(0.0f, 0.0f, 1.0f), 0.0f);

void FillPlanes(GrowArray<Plane>& planes, uint32_t capacity) {
    planes.SetSize(static_cast<int32_t>(capacity));
    for (Plane& plane : planes)
        plane = kUnsetPlane;
}

// Signed distance n·p + d, not normalised; the clipper keeps points at 0 or above, so a plane's
// normal points to the side that is kept.
float Distance(const Plane& plane, const Vector3& p) {
    return plane.normal.x * p.x + plane.normal.y * p.y + plane.normal.z * p.z + plane.d;
}

// The interpolator writes only the float colour, so the packed form the driver reads is made again
// for every corner just before it is drawn, whether or not clipping made that corner.
void PackCorners(RenderVertex* const* corners, int count) {
    for (int i = 0; i < count; ++i)
        corners[i]->mPackedColour = VertexAttributeFill::PackColour(corners[i]->mColour);
}

} // namespace

GeometryPipeline::GeometryPipeline() : mVisibleFaces(1), mCollected(1) {
    // Every plane slot up to the starting capacity holds the placeholder before any SetClipPlane.
    FillPlanes(mPlanes, mPlaneCapacity);
}

bool GeometryPipeline::Reserve(uint32_t triangles) {
    // A third of the int32 maximum, so that 3 * faces below cannot overflow the signed size the
    // arrays take.
    constexpr uint32_t kLargest = static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) / 3;
    if (triangles > kLargest)
        return false;
    const auto faces = static_cast<int32_t>(triangles);
    // The arrays only grow; a smaller request keeps their size. For 1000 triangles the faces array
    // needs 1000 entries and the corner array 3000.
    if (faces > mVisibleFaces.Count() && !mVisibleFaces.SetSize(faces))
        return false;
    if (3 * faces > mCollected.Count() && !mCollected.SetSize(3 * faces))
        return false;
    return true;
}

void GeometryPipeline::SetClipPlaneCount(uint32_t n) {
    // The count is stored even when no growth is needed, so slots between the old and new count
    // keep whatever they held.
    mActivePlaneCount = n;
    if (mPlaneCapacity >= n)
        return;
    while (mPlaneCapacity < n)
        mPlaneCapacity += kPlaneStep;
    // Growth replaces every slot with the placeholder, planes set earlier included, so a caller
    // sets the count before the planes.
    GrowArray<Plane> fresh;
    FillPlanes(fresh, mPlaneCapacity);
    mPlanes = std::move(fresh);
}

void GeometryPipeline::SetClipPlane(uint32_t index, const Plane& plane) {
    // An index past the capacity is ignored; one between the active count and the capacity is
    // stored but not used until the count rises.
    if (index < mPlaneCapacity)
        mPlanes[static_cast<int32_t>(index)] = plane;
}

void GeometryPipeline::SetNearPlane(const Plane* plane) {
    // Null switches the test off and keeps the last plane copied. Of the methods here, only
    // ClassifyVertices reads these planes; triangles and lines are clipped by the slot planes
    // alone.
    mNearOn = plane != nullptr ? 1 : 0;
    if (plane != nullptr)
        mNearPlane = *plane;
}

void GeometryPipeline::SetFarPlane(const Plane* plane) {
    mFarOn = plane != nullptr ? 1 : 0;
    if (plane != nullptr)
        mFarPlane = *plane;
}

// --- Culling and collection ---

void GeometryPipeline::CullFaces(const Vector3& eyeInObject) {
    // The counts are cleared first, so a call without a part or batch leaves nothing for lighting
    // or submission.
    mVisibleFaceCount = 0;
    mCollectedCount = 0;
    if (mCurrentPart == nullptr || mCurrentBatch == nullptr)
        return;
    const ModelPartView& part = *mCurrentPart;
    RenderBatchContainer& batch = *mCurrentBatch;
    // Bounded by both the part's triangle count and the corners the batch holds: 10 triangles over
    // 27 corners gives 9 faces.
    uint32_t faces = std::min(part.mTriangleCount, static_cast<uint32_t>(batch.mFaceVertices.Count()) / 3);
    if (!Reserve(faces))
        faces = std::min({faces, FaceCapacity(), CornerSlotCapacity() / 3});

    // Face planes are optional; without them every face is kept.
    const Plane* planes = part.mPlanes;
    RenderVertex* const* corners = batch.mFaceVertices.Items();
    FaceRecord* visible = mVisibleFaces.Items();
    RenderVertex** collected = mCollected.Items();
    const uint32_t stamp = mFrameStamp;
    uint32_t visibleCount = 0;
    uint32_t collectedCount = 0;
    for (uint32_t i = 0; i < faces; ++i) {
        // A face whose plane holds the eye is seen edge-on and dropped.
        if (planes != nullptr) {
            const Plane& plane = planes[i];
            const float facing = plane.normal.x * eyeInObject.x + plane.normal.y * eyeInObject.y +
                                 plane.normal.z * eyeInObject.z;
            // A face is kept only when n·eye + d > 0, the eye on its front side, so an eye behind
            // it drops it too, and a NaN fails the negated test. For the plane z = 2 (normal +z, d
            // = -2), an eye at z 5 gives 5 > 2 and is kept; one at z 1 is dropped.
            if (!(facing > -plane.d))
                continue;
        }
        FaceRecord& record = visible[visibleCount++];
        for (int c = 0; c < 3; ++c) {
            RenderVertex* vertex = corners[3 * i + static_cast<uint32_t>(c)];
            record.mCorners[c] = vertex;
            // A corner is collected once per stamp, so a vertex shared by several faces is lit
            // once; one that already holds this stamp from an earlier call is not collected again,
            // so the stamp has to differ from call to call.
            if (vertex->mCollectStamp != stamp) {
                vertex->mCollectStamp = stamp;
                collected[collectedCount++] = vertex;
            }
        }
    }
    mVisibleFaceCount = visibleCount;
    mCollectedCount = collectedCount;
}

// --- Colour fill ---

void GeometryPipeline::FillByMode(ColourMode mode, const FillTarget& target) {
    // Without a colour layer, LayerColour falls back to White and MaterialTimesLayer to
    // MaterialColour; ScaledLayerColour is passed on either way.
    const bool hasLayer = target.mColours != nullptr;
    switch (mode) {
    case ColourMode::White:
        VertexAttributeFill::White(target);
        break;
    case ColourMode::LayerColour:
        if (hasLayer)
            VertexAttributeFill::LayerColour(target);
        else
            VertexAttributeFill::White(target);
        break;
    case ColourMode::ConstantColour:
        VertexAttributeFill::ConstantColour(target, mConstantColour, mIntensity);
        break;
    case ColourMode::ScaledLayerColour:
        VertexAttributeFill::ScaledLayerColour(target, mIntensity);
        break;
    case ColourMode::MaterialColour:
        VertexAttributeFill::MaterialColour(target, mMaterial.mDiffuse);
        break;
    case ColourMode::MaterialTimesLayer:
        if (hasLayer)
            VertexAttributeFill::MaterialTimesLayer(target, mMaterial.mDiffuse);
        else
            VertexAttributeFill::MaterialColour(target, mMaterial.mDiffuse);
        break;
    // Modes with no case here fill nothing.
    default:
        break;
    }
}

void GeometryPipeline::FillColours(const ColouredMeshView& mesh, bool modelForm, bool triangleMesh) {
    if (mCurrentBatch == nullptr)
        return;
    FillTarget target;
    target.mBatch = mCurrentBatch;
    target.mColours = mesh.mColours;
    target.mTexCoords = mesh.mTexCoords;
    target.mLayerCount = mesh.mLayerCount;
    target.mLayerLength = mesh.mVertexCount;
    target.mBySourceIndex = modelForm;
    target = VertexAttributeFill::Readable(target);
    ColourMode mode = mColourMode;
    // The lit modes: a model part starts from white and the lighting colours it; a line mesh is
    // not lit and keeps its colour layer; a triangle mesh keeps what it had.
    if (IsLit(mode) && mode <= ColourMode::LitMinusLayer) {
        if (triangleMesh)
            return;
        // A line mesh in a lit mode keeps its layer colour, since it is not lit afterwards.
        mode = modelForm ? ColourMode::White : ColourMode::LayerColour;
    }
    FillByMode(mode, target);
}

void GeometryPipeline::FillModelColours() {
    if (mCurrentPart != nullptr)
        FillColours(*mCurrentPart, true, false);
}

void GeometryPipeline::FillMeshColours() {
    if (mCurrentMesh != nullptr)
        FillColours(*mCurrentMesh, false, false);
}

void GeometryPipeline::FillTriangleMeshColours() {
    if (mCurrentTriangleMesh != nullptr)
        FillColours(*mCurrentTriangleMesh, false, true);
}

// A sprite mesh takes the same fill as a line mesh: not by source index and not as a triangle
// mesh.
void GeometryPipeline::FillSpriteMeshColours() {
    if (mCurrentSpriteMesh != nullptr)
        FillColours(*mCurrentSpriteMesh, false, false);
}

void GeometryPipeline::LightModel() {
    LightVertices();
}

// Only the list CullFaces collected goes in, so this must follow CullFaces for the same part;
// otherwise it lights the list left by the last call, and vertices of faces turned away are never
// lit.
void GeometryPipeline::LightVertices() {
    VertexLightingInput input;
    input.mVertices = mCollected.Items();
    input.mVertexCount = mCollectedCount;
    input.mPart = mCurrentPart;
    input.mMaterial = &mMaterial;
    input.mColourMode = mColourMode;
    input.mVertexLighting = mVertexLighting;
    input.mLights = mLightManager;
    input.mTransform = mTransform;
    input.mDrawSphere = mDrawSphere;
    ::LightVertices(input);
}

bool GeometryPipeline::CheckLightRange(const Light& light) const {
    // With no draw sphere every light counts as in range.
    return mDrawSphere == nullptr || ::CheckLightRange(light, *mDrawSphere);
}

// --- Submission ---

void GeometryPipeline::ChooseInterpolator(uint32_t layerCount) {
    // A layer count with no interpolator keeps the one chosen before.
    if (const ClipInterpolators::Function chosen = ClipInterpolators::ForLayerCount(layerCount))
        mInterpolator = chosen;
}

void GeometryPipeline::SubmitModel() {
    if (mCurrentPart == nullptr || mCurrentBatch == nullptr || mDriver == nullptr)
        return;
    // The interpolator is chosen only when clipping will run, since only the clip paths call it.
    if (mActivePlaneCount > 0)
        ChooseInterpolator(mCurrentPart->mLayerCount);
    // The driver's batch and setup routine change only when this batch needs a different setup
    // kind.
    if (mCurrentBatch->mSetupKind != mDriver->mSetupKind) {
        mDriver->SetBatch(mCurrentBatch);
        mDriver->SelectSetup();
    }
    // Without planes all kept faces go to the driver in one list; with planes each face is clipped
    // and drawn on its own.
    if (mActivePlaneCount > 0) {
        for (uint32_t i = 0; i < mVisibleFaceCount; ++i)
            ClipTriangle(mVisibleFaces[static_cast<int32_t>(i)], 0);
    } else {
        mDriver->DrawTriangleList(mVisibleFaceCount, mVisibleFaces.Items());
    }
    if (mDriver->mPassCount > 1)
        DrawExtraTexturePasses();
}

void GeometryPipeline::DrawExtraTexturePasses() {
    // The first pass's triangles are flushed before the passes below change the driver's state.
    mDriver->FlushTriangles();
    if (mTextures == nullptr)
        return;
    // Passes may send their own blend, so the blend last sent is saved here and both the record
    // and the device get it back at the end.
    DeviceStateApplier::AlphaBlendState blend;
    if (mApplier != nullptr)
        blend = mApplier->mLastAlphaBlend;
    TextureManager& textures = *mTextures;
    for (;;) {
        // Stage states are cleared before every NextPass, the one that ends the loop included, so
        // the driver is left cleared after the last pass.
        mDriver->ClearStageStates();
        if (!textures.NextPass())
            break;
        mDriver->SelectPassRoutine();
        mDriver->DrawPass();
        mDriver->FlushTriangles();
    }
    if (mApplier != nullptr) {
        mApplier->mLastAlphaBlend = blend;
        mApplier->SetAlphaBlend(blend.mBlend, blend.mSourceFactor, blend.mDestFactor);
    }
}

void GeometryPipeline::SubmitMesh() {
    if (mCurrentMesh == nullptr || mDriver == nullptr)
        return;
    const LineMeshView& mesh = *mCurrentMesh;
    if (mesh.mPairs == nullptr || mesh.mLineCount == 0)
        return;
    // Each line is clipped on its own; without planes the whole list goes in one call.
    if (mActivePlaneCount > 0) {
        ChooseInterpolator(mesh.mLayerCount);
        for (uint32_t i = 0; i < mesh.mLineCount; ++i)
            ClipLine(mesh.mPairs[i], 0);
    } else {
        mDriver->DrawLineList(mesh.mLineCount, mesh.mPairs);
    }
}

void GeometryPipeline::SubmitTriangleMesh() {
    if (mCurrentTriangleMesh == nullptr || mDriver == nullptr)
        return;
    // Triangle meshes go to the driver as they are: no culling, clipping or interpolator choice
    // here, whatever planes are active.
    mDriver->DrawIndexedTriangles(mCurrentTriangleMesh->mTriangleCount, mCurrentTriangleMesh->mTriangles);
}

void GeometryPipeline::SubmitSpriteMesh() {
    if (mCurrentSpriteMesh == nullptr || mCurrentBatch == nullptr || mDriver == nullptr ||
        mCurrentSpriteMesh->mSizes == nullptr)
        return;
    // The smallest of the mesh's count, the batch's count and the batch array's size: 100, 80 and
    // 64 give 64.
    const uint32_t count = std::min({mCurrentSpriteMesh->mVertexCount, mCurrentBatch->mVertexCount,
                                     static_cast<uint32_t>(mCurrentBatch->mVertices.Count())});
    // Sprites are not clipped; ClassifyVertices sets each vertex's mInside mark instead.
    mDriver->DrawSprites(count, mCurrentBatch->mVertices.Items(), mCurrentSpriteMesh->mSizes);
}

void GeometryPipeline::ClassifyVertices() {
    if (mCurrentSpriteMesh == nullptr || mCurrentBatch == nullptr)
        return;
    // The margin lets a sprite centre lie up to margin behind a slot plane and still count as
    // inside: with margin 2, a distance of -1.5 is inside and -2.5 outside.
    const float margin = mCurrentSpriteMesh->mPlaneMargin;
    RenderBatchContainer& batch = *mCurrentBatch;
    const uint32_t count = std::min(batch.mVertexCount, static_cast<uint32_t>(batch.mVertices.Count()));
    for (uint32_t i = 0; i < count; ++i) {
        RenderVertex& vertex = batch.mVertices[static_cast<int32_t>(i)];
        // A vertex without a position record is marked outside.
        if (vertex.mTransformed == nullptr) {
            vertex.mInside = 0;
            continue;
        }
        const Vector3& p = vertex.mTransformed->mPosition;
        vertex.mInside = 1;
        for (uint32_t k = 0; k < mActivePlaneCount; ++k) {
            if (Distance(mPlanes[static_cast<int32_t>(k)], p) < -margin) {
                vertex.mInside = 0;
                break;
            }
        }
        // The near and far planes get no margin: any point behind them is outside.
        if (mNearOn != 0 && Distance(mNearPlane, p) < 0.0f)
            vertex.mInside = 0;
        if (mFarOn != 0 && Distance(mFarPlane, p) < 0.0f)
            vertex.mInside = 0;
    }
}

// --- Clipping ---

RenderVertex* GeometryPipeline::MakeTriangleVertex(float dIn, float dOut, const RenderVertex& in,
                                                   const RenderVertex& out) {
    // Each made vertex takes one record from each pool; when either runs out the caller gets null
    // and drops the piece, and a record already taken from the other pool stays used until the
    // rewind.
    RenderVertex* made = mVertexPool.Allocate();
    TransformedVertex* position = mPositionPool.Allocate();
    if (made == nullptr || position == nullptr)
        return nullptr;
    // Attached before interpolation, which writes the position through this record.
    made->mTransformed = position;
    // Pool records keep their last contents, so the stamps are zeroed and the made vertex carries
    // none from its earlier use.
    position->mStamp = 0;
    made->mBatchStamp = 0;
    mInterpolator(dIn, dOut, in, out, *made);
    return made;
}

RenderVertex* GeometryPipeline::MakeLineVertex(float dIn, float dOut, const RenderVertex& in,
                                               const RenderVertex& out) {
    RenderVertex* made = mVertexPool.Allocate();
    TransformedVertex* position = mPositionPool.Allocate();
    if (made == nullptr || position == nullptr)
        return nullptr;
    made->mTransformed = position;
    // The line path projects by the vertex's own stamp, not the position record's.
    made->mLineStamp = 0;
    made->mBatchStamp = 0;
    mInterpolator(dIn, dOut, in, out, *made);
    return made;
}

void GeometryPipeline::EmitTriangle(const RenderTriangle& triangle) {
    PackCorners(triangle.mCorners, 3);
    mDriver->DrawTriangle(triangle);
}

void GeometryPipeline::EmitLine(const RenderVertexPair& line) {
    RenderVertex* const ends[2] = {line.mFirst, line.mSecond};
    PackCorners(ends, 2);
    mDriver->DrawLine(line);
}

void GeometryPipeline::ClipTriangle(const RenderTriangle& triangle, uint32_t k) {
    if (mDriver == nullptr)
        return;
    // Past the last plane the triangle is drawn; this also covers a call with no active planes.
    if (k >= mActivePlaneCount) {
        EmitTriangle(triangle);
        return;
    }
    const Plane& plane = mPlanes[static_cast<int32_t>(k)];
    RenderVertex* const* c = triangle.mCorners;
    float d[3];
    int insideCount = 0;
    int lastInside = 0;
    int lastOutside = 0;
    for (int i = 0; i < 3; ++i) {
        // Distances come from the transformed positions, so the slot planes must be in that same
        // space.
        d[i] = Distance(plane, c[i]->mTransformed->mPosition);
        // On the plane counts as inside; a NaN distance counts as outside.
        if (d[i] >= 0.0f) {
            ++insideCount;
            lastInside = i;
        } else {
            lastOutside = i;
        }
    }
    // Passes a piece to the next plane, or draws it after the last, so every piece meets each
    // remaining plane.
    const auto next = [this, k](const RenderTriangle& piece) {
        if (k + 1 >= mActivePlaneCount)
            EmitTriangle(piece);
        else
            ClipTriangle(piece, k + 1);
    };
    // Three inside keeps the triangle, none falls to default and drops it. With one inside corner
    // lastInside names it; with two, lastOutside names the one outside.
    switch (insideCount) {
    case 3:
        next(triangle);
        break;
    case 1: {
        const int in = lastInside;
        // Corners are taken in the triangle's order from the inside one, so the piece in, towards
        // succ, towards pred keeps the original winding.
        const int succ = (in + 1) % 3;
        const int pred = (in + 2) % 3;
        RenderVertex* towardsSucc = MakeTriangleVertex(d[in], d[succ], *c[in], *c[succ]);
        RenderVertex* towardsPred = MakeTriangleVertex(d[in], d[pred], *c[in], *c[pred]);
        // A failed allocation drops this face at this plane.
        if (towardsSucc == nullptr || towardsPred == nullptr)
            return;
        next(RenderTriangle{{c[in], towardsSucc, towardsPred}});
        break;
    }
    case 2: {
        const int out = lastOutside;
        const int succ = (out + 1) % 3;
        const int pred = (out + 2) % 3;
        // a lies on the edge from pred to out and b on the edge from succ to out; the kept quad
        // runs pred, a, b, succ and splits into two pieces with the same winding. For corners A,
        // B, C with B outside: out 1, succ 2, pred 0, pieces (a, b, C) and (a, C, A).
        RenderVertex* a = MakeTriangleVertex(d[pred], d[out], *c[pred], *c[out]);
        RenderVertex* b = MakeTriangleVertex(d[succ], d[out], *c[succ], *c[out]);
        if (a == nullptr || b == nullptr)
            return;
        // The first piece goes through every later plane before the second starts.
        next(RenderTriangle{{a, b, c[succ]}});
        next(RenderTriangle{{a, c[succ], c[pred]}});
        break;
    }
    default:
        break;
    }
}

void GeometryPipeline::ClipLine(const RenderVertexPair& line, uint32_t k) {
    if (mDriver == nullptr)
        return;
    if (k >= mActivePlaneCount) {
        EmitLine(line);
        return;
    }
    const Plane& plane = mPlanes[static_cast<int32_t>(k)];
    const float d0 = Distance(plane, line.mFirst->mTransformed->mPosition);
    const float d1 = Distance(plane, line.mSecond->mTransformed->mPosition);
    const bool in0 = d0 >= 0.0f;
    const bool in1 = d1 >= 0.0f;
    RenderVertexPair piece = line;
    // Both ends behind the plane drop the line; on the plane counts as inside, as for triangles.
    if (!in0 && !in1)
        return;
    // The interpolator always gets the inside end first, whichever way the line crosses; d0 = 2,
    // d1 = -2 gives t = -0.5 and the new end at the midpoint.
    if (in0 && !in1)
        piece.mSecond = MakeLineVertex(d0, d1, *line.mFirst, *line.mSecond);
    else if (!in0 && in1)
        piece.mFirst = MakeLineVertex(d1, d0, *line.mSecond, *line.mFirst);
    // A failed allocation leaves a null end and drops the line.
    if (piece.mFirst == nullptr || piece.mSecond == nullptr)
        return;
    if (k + 1 >= mActivePlaneCount)
        EmitLine(piece);
    else
        ClipLine(piece, k + 1);
}

void GeometryPipeline::RewindPools() {
    // The same records come out again in the same order, so this belongs after the driver has
    // drawn every made vertex; any still referenced would be overwritten by later clipping.
    mVertexPool.Rewind();
    mPositionPool.Rewind();
}

void GeometryPipeline::Connect(TransformState* transform, PrimitiveDriver* driver,
                               DeviceStateApplier* applier, TextureManager* textures) {
    // Any of the four may be null: submission returns early without a driver, and the extra
    // texture passes skip their texture and blend steps without the other two.
    mTransform = transform;
    mDriver = driver;
    mApplier = applier;
    mTextures = textures;
}
