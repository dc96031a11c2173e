#pragma once

#include "engine/scene/LitModel.h"
#include "foundation/GrowArray.h"
#include "foundation/maths/Plane.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <memory>

class Camera;
class KOBModel;
class VoxelGrid;

// One corner of a decal piece: its texture coordinates, its lifted position, and (in a quad
// build) that position's foot on the quad's plane, from which u and v were taken.
struct DecalVertex {
    float u = 0.0f;
    float v = 0.0f;
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Vector3 mProjected{0.0f, 0.0f, 0.0f};
};

// Three corners in winding order.
struct DecalTriangle {
    DecalVertex mCorners[3];
};

// Makes marks that lie on surfaces: a quad projected along a direction, or a sphere, cut to the
// faces it reaches, with texture coordinates running 0 to 1 across the mark and every corner
// lifted off the surface toward the projector. Each build returns a new white, single-layer
// model for the caller to texture and draw, or null when nothing of it lies on a face.
class DecalBuilder {
public:
    static constexpr int32_t kPlaneGrowStep = 6;
    static constexpr int32_t kTriangleGrowStep = 20;
    static constexpr int32_t kQuadPlaneCount = 6;
    static constexpr int32_t kSpherePlaneCount = 3;
    static constexpr float kDefaultLift = 5.0f;
    // The output model names its corners with 16-bit indices.
    static constexpr int32_t kMaxTriangles = 0xFFFF / 3;

    DecalBuilder();
    DecalBuilder(const DecalBuilder&) = delete;
    DecalBuilder& operator=(const DecalBuilder&) = delete;
    virtual ~DecalBuilder() = default;

    // The program's builder, made before main runs.
    static DecalBuilder& Instance();

    // The quad c0..c3 projected along the unit direction to the given depth onto the faces of
    // the room model that the grid lists near it. Every face visited gets the stamp, and a face
    // already carrying it is passed over.
    std::unique_ptr<LitModel> ProjectOntoRoom(const VoxelGrid& grid, KOBModel& model, uint32_t stamp,
                                              const Vector3& c0, const Vector3& c1, const Vector3& c2,
                                              const Vector3& c3, const Vector3& direction, float depth);
    // A square mark on every room face whose plane the sphere reaches and that the centre lies in
    // front of.
    std::unique_ptr<LitModel> SplatOntoRoom(const VoxelGrid& grid, KOBModel& model, uint32_t stamp,
                                            const Vector3& centre, float radius);
    std::unique_ptr<LitModel> ProjectOntoModel(const LitModel& model, const Vector3& c0, const Vector3& c1,
                                               const Vector3& c2, const Vector3& c3, const Vector3& direction,
                                               float depth);
    std::unique_ptr<LitModel> SplatOntoModel(const LitModel& model, const Vector3& centre, float radius);

    void BuildDebugQuadVolume(const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3,
                              const Vector3& direction, float depth);
    void BuildDebugTriangleVolume(const Vector3& a, const Vector3& b, const Vector3& c,
                                  const Vector3& direction);
    void DrawDebugVolume(Camera& camera);

    // The point's foot on the plane, moved by the lift along the normal.
    Vector3& LiftPointFromPlane(Vector3& out, const Vector3& point, const Vector3& normal, float d) const;

    int32_t GetTriangleCount() const { return mTriangleCount; }
    const DecalTriangle& GetTriangle(int32_t index) const { return mTriangles[index]; }
    const Plane& GetPlane(int32_t index) const { return mPlanes[index]; }
    int32_t GetPlaneCount() const { return mPlaneCount; }
    const LitModel& GetDebugVolume() const { return mDebugVolume; }
    bool IsDebugVolumeBuilt() const { return mDebugVolumeBuilt; }

    // Set by the model manager when it starts.
    float mLift = kDefaultLift;

private:
    // Planes, axes and projector centre of a quad build; false for a quad with a side of no
    // length, whose texture coordinates would divide by zero.
    bool BeginQuad(const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3,
                   const Vector3& direction, float depth);
    void BeginSphere();
    // A face turned toward the projector is cut to the quad's volume.
    void AddQuadFace(const Vector3& a, const Vector3& b, const Vector3& c, const Plane& plane);
    void AddFaceTriangle(const Vector3& a, const Vector3& b, const Vector3& c);
    // The sphere's square on the face's plane, cut to the face's edges.
    void AddSphereFace(const Vector3& a, const Vector3& b, const Vector3& c, const Plane& plane,
                       const Vector3& centre, float radius, bool roomBuild);
    void ClipTriangle(const DecalTriangle& triangle, int32_t planeIndex);
    void AddTriangle(const DecalTriangle& triangle);
    std::unique_ptr<LitModel> BuildModel();
    // Calls visit(a, b, c, plane) for every face of the room model listed in the cells of the
    // inclusive index ranges that the build has not visited yet and whose texture takes decals.
    template <typename Visit>
    void VisitRoomFaces(const VoxelGrid& grid, KOBModel& model, uint32_t stamp, const int32_t lo[3],
                        const int32_t hi[3], Visit visit);
    // Calls visit(a, b, c, plane) for every triangle of every part with a built plane list.
    template <typename Visit>
    void VisitModelTriangles(const LitModel& model, Visit visit);
    // Fills the debug model from vertices, their colours and triangles.
    void BuildDebugModel(const Vector3* positions, const Colour* colours, int32_t vertexCount,
                         const uint16_t* corners, int32_t triangleCount);

    GrowArray<Plane> mPlanes{kPlaneGrowStep};
    int32_t mTriangleCount = 0;
    int32_t mPlaneCount = 4;
    GrowArray<DecalTriangle> mTriangles{kTriangleGrowStep};
    LitModel mDebugVolume;
    bool mDebugVolumeBuilt = false;
    Vector3 mProjectorCentre{0.0f, 0.0f, 0.0f};
    // Quad axes and side lengths for the texture coordinates.
    Vector3 mAxisU{0.0f, 0.0f, 0.0f};
    Vector3 mAxisV{0.0f, 0.0f, 0.0f};
    float mLengthU = 0.0f;
    float mLengthV = 0.0f;
    Vector3 mCorner0{0.0f, 0.0f, 0.0f};
    Vector3 mDirection{0.0f, 0.0f, 0.0f};
    // More pieces than the output model can index were offered.
    bool mOverflow = false;
};
