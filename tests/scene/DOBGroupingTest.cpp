#include "engine/scene/DOBLoader.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileName.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

struct Face {
    std::array<uint32_t, 3> positions;
    std::array<uint32_t, 3> attributes;
    uint32_t material;
};

Vector3 PositionOf(uint32_t p) {
    return Vector3(static_cast<float>(p % 97), static_cast<float>(p / 97), static_cast<float>(p % 13));
}

// The face's plane one face at a time: the normal of (p1 - p0) x (p2 - p1) through the fast
// reciprocal root, zero for a degenerate face.
Plane ScalarPlane(const Face& face) {
    const Vector3 p0 = PositionOf(face.positions[0]);
    const Vector3 p1 = PositionOf(face.positions[1]);
    const Vector3 p2 = PositionOf(face.positions[2]);
    const Vector3 a = p1 - p0;
    const Vector3 b = p2 - p1;
    Vector3 n(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    const float lengthSquared = n.x * n.x + n.y * n.y + n.z * n.z;
    n = lengthSquared > 0.0f ? n * FastInvSqrt(lengthSquared) : Vector3(0.0f, 0.0f, 0.0f);
    return Plane(n, -(n.x * p0.x + n.y * p0.y + n.z * p0.z));
}

// A version-0 DOB file: materials without texture, positions, attributes whose normal's x is
// the attribute's own index (so a part vertex tells which attribute it came from), faces.
std::string DobFile(uint32_t materials, uint32_t positions, uint32_t attributes,
                    const std::vector<Face>& faces) {
    qvtest::ByteBuilder b;
    b.Text("xxBeginModelxx");
    b.U32(100).U32(8).Text("Materials").U32(materials);
    for (uint32_t m = 0; m < materials; ++m) {
        b.U32(100).U32(2).Text("Material").Text("none");
        b.F32(1.0f).F32(0.0f).U32(0);
        for (int k = 0; k < 9; ++k)
            b.U32(10 * m + k);
        b.F32(2.0f).U8(0);
    }
    b.U32(100).U32(7).Text("Geometry").U32(0);
    b.U32(100).U32(3).Text("Version").U32(0).Text("DobBody");
    b.U32(positions);
    for (uint32_t p = 0; p < positions; ++p)
        b.F32(PositionOf(p).x).F32(PositionOf(p).y).F32(PositionOf(p).z);
    b.U32(attributes);
    for (uint32_t a = 0; a < attributes; ++a)
        b.F32(static_cast<float>(a))
            .F32(0.0f)
            .F32(1.0f)
            .F32(0.5f)
            .F32(0.25f)
            .F32(0.0f)
            .U32(a % 256)
            .U32(1)
            .U32(2);
    b.U32(static_cast<uint32_t>(faces.size()));
    for (const Face& f : faces) {
        for (uint32_t p : f.positions)
            b.U32(p);
        for (uint32_t a : f.attributes)
            b.U32(a);
        b.F32(0.0f).F32(1.0f).F32(0.0f).U32(0).U32(f.material);
    }
    b.U32(0);
    return b.Str();
}

// The grouping rule, written plainly: each face joins the first group of its material that
// holds each of its positions with the corner's attribute or not at all (a group keeps the
// first attribute it is given for a position); parts follow the groups, those without material
// first, then by material, in the order the groups were made.
struct Group {
    uint32_t material;
    std::map<uint32_t, uint32_t> held;
    std::vector<uint32_t> faces;
};

std::vector<Group> ReferenceParts(const std::vector<Face>& faces) {
    std::vector<Group> groups;
    for (uint32_t f = 0; f < faces.size(); ++f) {
        const Face& face = faces[f];
        size_t g = 0;
        for (; g < groups.size(); ++g) {
            bool fits = groups[g].material == face.material;
            for (int k = 0; k < 3 && fits; ++k) {
                const auto held = groups[g].held.find(face.positions[k]);
                fits = held == groups[g].held.end() || held->second == face.attributes[k];
            }
            if (fits)
                break;
        }
        if (g == groups.size())
            groups.push_back(Group{face.material, {}, {}});
        for (int k = 0; k < 3; ++k)
            groups[g].held.emplace(face.positions[k], face.attributes[k]);
        groups[g].faces.push_back(f);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return (a.material == kNone ? 0 : a.material + 1ull) < (b.material == kNone ? 0 : b.material + 1ull);
    });
    return groups;
}

void ExpectPartsOfRule(const LitModel& model, const std::vector<Face>& faces) {
    const std::vector<Group> groups = ReferenceParts(faces);
    ASSERT_EQ(model.GetPartCount(), groups.size());
    for (uint32_t p = 0; p < groups.size(); ++p) {
        SCOPED_TRACE("part " + std::to_string(p));
        const ModelMesh& part = *model.GetPart(p);
        const Group& group = groups[p];
        ASSERT_EQ(part.mTriangleCount, group.faces.size());
        // The part's vertices: every attribute its corners use, in increasing order.
        std::vector<uint32_t> used;
        for (uint32_t f : group.faces)
            used.insert(used.end(), faces[f].attributes.begin(), faces[f].attributes.end());
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        ASSERT_EQ(part.mPartVertexCount, used.size());
        for (uint32_t v = 0; v < used.size(); ++v)
            EXPECT_EQ(part.mNormals[static_cast<int32_t>(v)].x, static_cast<float>(used[v]));
        int wrongCorners = 0;
        for (uint32_t t = 0; t < group.faces.size(); ++t) {
            const Face& face = faces[group.faces[t]];
            for (int k = 0; k < 3; ++k) {
                const int32_t corner = static_cast<int32_t>(t * 3 + k);
                const uint32_t vertex = static_cast<uint32_t>(
                    std::lower_bound(used.begin(), used.end(), face.attributes[k]) - used.begin());
                wrongCorners +=
                    part.mModelIndices[corner] != face.positions[k] || part.mPartIndices[corner] != vertex;
            }
        }
        EXPECT_EQ(wrongCorners, 0);
        // The loader works out four faces' planes side by side; they must be the bits of one
        // face at a time.
        int wrongPlanes = 0;
        for (uint32_t t = 0; t < group.faces.size(); ++t) {
            const Plane expected = ScalarPlane(faces[group.faces[t]]);
            wrongPlanes += std::memcmp(&part.mPlanes[static_cast<int32_t>(t)], &expected, sizeof(Plane)) != 0;
        }
        EXPECT_EQ(wrongPlanes, 0);
    }
}

} // namespace

// Random faces over few positions and attributes, so that positions come with several
// attributes and faces split into many groups per material. With 60,000 positions only the
// first group's pairs fit the loader's flat tables, and the later groups' go through its pair
// table.
TEST(DOBGrouping, PartsFollowTheGroupingRuleWithFlatTablesAndThePairTable) {
    struct Case {
        uint32_t positions;
        uint32_t usedPositions;
        uint32_t attributes;
        uint32_t faces;
    };
    const Case cases[] = {{6, 6, 4, 40}, {20, 20, 12, 300}, {60000, 12, 8, 300}, {60000, 60000, 50, 200}};
    std::mt19937 random(17);
    qvtest::TempDir dir;
    DOBLoader loader;
    for (const Case& c : cases) {
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(std::to_string(c.positions) + " positions, round " + std::to_string(round));
            std::vector<Face> faces;
            for (uint32_t f = 0; f < c.faces; ++f) {
                Face face{};
                const uint32_t base = static_cast<uint32_t>(random() % c.usedPositions);
                for (int k = 0; k < 3; ++k) {
                    // Now and then a face names one position twice, with two attributes.
                    face.positions[k] =
                        random() % 9 == 0 && k > 0 ? face.positions[0] : (base + random() % 5) % c.positions;
                    face.attributes[k] = static_cast<uint32_t>(random() % c.attributes);
                }
                const uint32_t m = static_cast<uint32_t>(random() % 3);
                face.material = m == 2 ? kNone : m;
                faces.push_back(face);
            }
            const auto file = dir.Path() / "random.dob";
            qvtest::WriteFileBytes(file, DobFile(2, c.positions, c.attributes, faces));
            LitModel model;
            ASSERT_TRUE(loader.Load(FileName(file.c_str()), model, false));
            ExpectPartsOfRule(model, faces);
            EXPECT_EQ(model.mBuilt, 1);
        }
    }
}
