#pragma once

#include "engine/scene/FaceGroup.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/ModelFace.h"
#include "engine/sim/FloorTriangle.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/FileName.h"
#include "foundation/maths/BoundingBox.h"
#include "foundation/maths/Plane.h"
#include "foundation/maths/Vector3.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace simtest {

// The largest float, which unset heights and empty boxes hold.
inline constexpr float kBig = std::numeric_limits<float>::max();

using Triangle = std::array<Vector3, 3>;

// The plane through three corners, worked out in double precision, with its normal turned up
// (b > 0) as a floor's is.
inline Plane UpwardPlane(const Triangle& t) {
    const double ux = t[1].x - t[0].x, uy = t[1].y - t[0].y, uz = t[1].z - t[0].z;
    const double vx = t[2].x - t[0].x, vy = t[2].y - t[0].y, vz = t[2].z - t[0].z;
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double sign = ny < 0.0 ? -1.0 : 1.0;
    nx *= sign / length;
    ny *= sign / length;
    nz *= sign / length;
    const double d = -(nx * t[0].x + ny * t[0].y + nz * t[0].z);
    return Plane(Vector3(static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)),
                 static_cast<float>(d));
}

// A model whose faces are the given triangles, on the model's own vertex and plane lists.
inline std::unique_ptr<KOBModel> FaceModel(const std::vector<Triangle>& triangles) {
    auto model = std::make_unique<KOBModel>();
    const int32_t count = static_cast<int32_t>(triangles.size());
    model->mVectors.SetSize(3 * count);
    model->SetPlaneCount(static_cast<uint32_t>(count));
    model->SetFaceCount(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k)
            model->mVectors[3 * i + k] = triangles[static_cast<size_t>(i)][static_cast<size_t>(k)];
        model->mOwnPlanes[i] = UpwardPlane(triangles[static_cast<size_t>(i)]);
        ModelFace& face = *model->GetFace(static_cast<uint32_t>(i));
        for (int k = 0; k < 3; ++k)
            face.mVertexIndices[k] = static_cast<uint16_t>(3 * i + k);
        face.mPlaneIndex = static_cast<uint16_t>(i);
        face.mPartIndex = ModelFace::kNone;
        EXPECT_TRUE(model->ResolveFace(face));
    }
    return model;
}

// A flat triangle at height y.
inline Triangle Flat(float x0, float z0, float x1, float z1, float x2, float z2, float y = 0.0f) {
    return {Vector3(x0, y, z0), Vector3(x1, y, z1), Vector3(x2, y, z2)};
}

// A flat square at height y as two triangles.
inline std::vector<Triangle> Square(float x0, float z0, float x1, float z1, float y) {
    return {Flat(x0, z0, x1, z0, x1, z1, y), Flat(x0, z0, x1, z1, x0, z1, y)};
}

inline std::filesystem::path SampleMap() {
    return qvtest::SampleDataDir() / "data" / "map" / "sample.map";
}

// A file to put beside a level's map before the level is built: its name and bytes.
struct BesideFile {
    std::string name;
    std::string bytes;
};

// A map copied out of the data tree into a folder of its own, under its own file name (the build
// finds the files beside it by that name), loaded and built from the map with the given files
// beside it, with the build's log.
struct BuiltLevel {
    explicit BuiltLevel(const std::filesystem::path& source, const std::vector<BesideFile>& beside = {})
        : map(dir / source.filename().string()) {
        std::filesystem::copy_file(source, map);
        for (const BesideFile& file : beside)
            qvtest::WriteFileBytes(dir / file.name, file.bytes);
        auto loaded = loader.LoadScene(FileName(map.string().c_str()));
        if (loaded == nullptr)
            return;
        scene = loaded.get();
        manager.SetScene(std::move(loaded));
        qvtest::LogCapture capture;
        scene->Build(&manager, &loader, FileName(map.string().c_str()), true);
        log = capture.Lines();
    }

    // The build's lines on each room's walls.
    std::vector<std::string> SurfaceLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : log) {
            if (line.rfind("SIMROOM:", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    qvtest::TempDir dir;
    std::filesystem::path map;
    SceneManager manager;
    VarnekMAPLoader loader{&manager, nullptr};
    SimScene* scene = nullptr;
    std::vector<std::string> log;
};

// The geometry block of a model as a map record embeds it: a geometry chunk, a u32, the model
// chunk, and in it the nested model body (no vertices, no parts) and the extras holding the
// triangles on the model's own lists, one group of all faces.
inline qvtest::ByteBuilder OwnFloorGeometry(const std::vector<Triangle>& triangles) {
    qvtest::ByteBuilder body;
    body.U32(0).U32(0);
    qvtest::ByteBuilder inner;
    inner.U32(static_cast<uint32_t>(body.Size())).U32(3).Text("Model").Append(body);
    qvtest::ByteBuilder extras;
    extras.U32(static_cast<uint32_t>(3 * triangles.size()));
    for (const Triangle& t : triangles)
        for (const Vector3& v : t)
            extras.F32s({v.x, v.y, v.z});
    extras.U32(static_cast<uint32_t>(triangles.size()));
    for (const Triangle& t : triangles) {
        const Plane p = UpwardPlane(t);
        extras.F32s({p.normal.x, p.normal.y, p.normal.z, p.d});
    }
    extras.U32(static_cast<uint32_t>(triangles.size()));
    for (uint32_t i = 0; i < triangles.size(); ++i)
        extras.U16(3 * i).U16(3 * i + 1).U16(3 * i + 2).U16(i).U32(0).U32(0xFFFF);
    if (triangles.empty()) {
        extras.U32(0);
    } else {
        extras.U32(1).Text("floor").U32(0).U32(static_cast<uint32_t>(triangles.size()));
        for (uint32_t i = 0; i < triangles.size(); ++i)
            extras.U16(i);
    }
    qvtest::ByteBuilder model;
    model.Append(inner).Append(extras);
    qvtest::ByteBuilder geometry;
    geometry.U32(0).U32(static_cast<uint32_t>(model.Size())).U32(35).Text("KobModel").Append(model);
    qvtest::ByteBuilder block;
    block.U32(static_cast<uint32_t>(geometry.Size())).U32(7).Text("Geometry").Append(geometry);
    return block;
}

// One volume of a level record: the placement's twelve elements, then the local box.
struct VolumeRecord {
    std::array<float, 12> placement;
    Vector3 min;
    Vector3 max;
};

// A level's map record.
inline qvtest::ByteBuilder LevelRecord(const char* name, const std::vector<VolumeRecord>& volumes,
                                       const std::vector<float>& planning,
                                       const std::vector<Triangle>* ownFloor = nullptr) {
    qvtest::ByteBuilder b;
    b.Text(name).U32(static_cast<uint32_t>(volumes.size()));
    for (const VolumeRecord& v : volumes) {
        for (float f : v.placement)
            b.F32(f);
        b.F32s({v.min.x, v.min.y, v.min.z, v.max.x, v.max.y, v.max.z});
    }
    b.U32(static_cast<uint32_t>(planning.size()));
    for (float f : planning)
        b.F32(f);
    if (ownFloor == nullptr) {
        b.U8(0);
    } else {
        b.U8(1).Append(OwnFloorGeometry(*ownFloor));
    }
    return b;
}

// The identity placement moved by t.
inline std::array<float, 12> Translation(float x, float y, float z) {
    return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z};
}

inline std::istringstream Stream(const qvtest::ByteBuilder& bytes) {
    return std::istringstream(bytes.Str(), std::ios::binary);
}

// A face group of a grouped model: its name, flags word and triangles. Each triangle's plane
// faces along (b - c) x (a - c), as wall and floor faces of a room model are wound.
struct FaceGroupDescription {
    std::string name;
    uint32_t flags = 0;
    std::vector<Triangle> triangles;
};

// The plane through the corners taken c, b, a, in double precision.
inline Plane WoundPlane(const Triangle& t) {
    const double ux = t[1].x - t[2].x, uy = t[1].y - t[2].y, uz = t[1].z - t[2].z;
    const double vx = t[0].x - t[2].x, vy = t[0].y - t[2].y, vz = t[0].z - t[2].z;
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= length;
    ny /= length;
    nz /= length;
    const double d = -(nx * t[2].x + ny * t[2].y + nz * t[2].z);
    return Plane(Vector3(static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)),
                 static_cast<float>(d));
}

// A room model of named face groups on the model's own vertex and plane lists, faces numbered in
// group order, with its vertex box around every corner.
inline std::unique_ptr<KOBModel> GroupedModel(const std::vector<FaceGroupDescription>& groups,
                                              const char* name = "room") {
    std::vector<Triangle> triangles;
    for (const FaceGroupDescription& g : groups)
        triangles.insert(triangles.end(), g.triangles.begin(), g.triangles.end());
    // Stored c, b, a: a model's faces turn counter-clockwise about the normal, and the plane taken
    // through the stored corners in reverse order then faces as the group description above says.
    std::vector<Triangle> stored;
    for (const Triangle& t : triangles)
        stored.push_back(Triangle{t[2], t[1], t[0]});
    auto model = FaceModel(stored);
    model->SetName(name);
    model->mVertexBox = BoundingBox();
    for (int32_t i = 0; i < static_cast<int32_t>(triangles.size()); ++i) {
        model->mOwnPlanes[i] = WoundPlane(triangles[static_cast<size_t>(i)]);
        for (const Vector3& v : triangles[static_cast<size_t>(i)])
            model->mVertexBox.AddPoint(v);
    }
    model->SetGroupCount(static_cast<uint32_t>(groups.size()));
    uint16_t face = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        FaceGroup& group = *model->GetGroup(static_cast<uint32_t>(g));
        group.mName = groups[g].name.c_str();
        group.mId = groups[g].flags;
        for (size_t k = 0; k < groups[g].triangles.size(); ++k) {
            group.mFaces.Append(face);
            model->GetFace(face)->mGroupIndex = static_cast<uint16_t>(g);
            ++face;
        }
    }
    return model;
}

// The two triangles of a quad given in loop order, wound so that their planes face along the
// normal of (corners[1] - corners[2]) x (corners[0] - corners[2]).
inline std::vector<Triangle> Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    return {Triangle{a, b, c}, Triangle{a, c, d}};
}

} // namespace simtest
