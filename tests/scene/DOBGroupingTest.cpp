#include "engine/scene/DOBLoader.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileBytes.h"
#include "foundation/FileName.h"
#include "tests/scene/ModelFiles.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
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

// Materials in long runs, so that the faces come in group order for a while (or throughout)
// before a material comes back; and attribute tables longer than 16 bits can index, which the
// loader groups without its 16-bit flat tables (the corners name only the first 65,535).
TEST(DOBGrouping, PartsFollowTheGroupingRuleWithMaterialRunsAndLongAttributeTables) {
    struct Case {
        uint32_t run;
        uint32_t attributes;
        uint32_t usedAttributes;
        std::vector<uint32_t> materials;
    };
    const Case cases[] = {
        {500, 30, 30, {0}},     {400, 30, 30, {0, 1, kNone}},       {300, 30, 30, {1, 0, 1, kNone, 0}},
        {1, 30, 30, {0, 0, 1}}, {250, 70000, 65535, {0, kNone, 0}},
    };
    std::mt19937 random(23);
    qvtest::TempDir dir;
    DOBLoader loader;
    for (const Case& c : cases) {
        SCOPED_TRACE("runs of " + std::to_string(c.run) + ", " + std::to_string(c.attributes) +
                     " attributes");
        std::vector<Face> faces;
        for (const uint32_t material : c.materials) {
            for (uint32_t f = 0; f < c.run; ++f) {
                Face face{};
                const uint32_t base = static_cast<uint32_t>(random() % 40);
                for (int k = 0; k < 3; ++k) {
                    const uint32_t step = static_cast<uint32_t>(random() % 4);
                    face.positions[k] = base + step;
                    face.attributes[k] = static_cast<uint32_t>(random() % c.usedAttributes);
                }
                face.material = material;
                faces.push_back(face);
            }
        }
        const auto file = dir.Path() / "runs.dob";
        qvtest::WriteFileBytes(file, DobFile(2, 50, c.attributes, faces));
        LitModel model;
        ASSERT_TRUE(loader.Load(FileName(file.c_str()), model, false));
        ExpectPartsOfRule(model, faces);
        EXPECT_EQ(model.mBuilt, 1);
    }
}

// Faces whose positions each come with one attribute for a long while (over several of the
// loader's pieces of about 6,000 faces), until one position comes with a second attribute: the
// faces before must hold their groups' positions as if grouped one by one. Materials in runs
// (faces in group order) or mixed face by face; 60,000 positions leave the later groups to the
// pair table. The second attribute comes in another face, or in the same face (a position named
// twice); a new position named twice that comes back later with its second attribute alone must
// not join its first group.
TEST(DOBGrouping, PartsFollowTheGroupingRuleWhenAPositionComesWithASecondAttributeLate) {
    enum class Clash { BetweenFaces, WithinAFace, NewPositionWithinAFace };
    struct Case {
        const char* name;
        uint32_t positions;
        uint32_t faces;
        uint32_t clashAt;
        // Attributes at random from here on.
        uint32_t randomFrom;
        bool materialRuns;
        Clash clash;
    };
    const Case cases[] = {
        {"runs", 900, 14000, 12500, 12500, true, Clash::BetweenFaces},
        {"mixed", 900, 14000, 12500, 12500, false, Clash::BetweenFaces},
        {"pair table", 60000, 8000, 7000, 7000, false, Clash::BetweenFaces},
        {"within a face", 900, 14000, 6100, 6100, true, Clash::WithinAFace},
        {"new position within a face", 900, 14000, 100, 14000, true, Clash::NewPositionWithinAFace},
        {"first face", 900, 300, 0, 0, false, Clash::WithinAFace},
        {"never", 900, 14000, 14000, 14000, false, Clash::BetweenFaces},
    };
    std::mt19937 random(37);
    qvtest::TempDir dir;
    DOBLoader loader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t attributes = 700;
        // Not named by any face but the ones below.
        const uint32_t newPosition = c.positions - 1;
        std::vector<Face> faces;
        for (uint32_t f = 0; f < c.faces; ++f) {
            Face face{};
            const uint32_t base = static_cast<uint32_t>(random() % 40) * (c.positions / 40);
            for (int k = 0; k < 3; ++k) {
                face.positions[k] = base + static_cast<uint32_t>(random() % 30);
                // Before, one attribute per position (several positions may share one).
                face.attributes[k] = f < c.randomFrom ? face.positions[k] % attributes
                                                      : static_cast<uint32_t>(random() % attributes);
            }
            if (f == c.clashAt && c.clash == Clash::BetweenFaces) {
                face.positions[0] = faces[f / 2].positions[0];
                face.attributes[0] = (face.positions[0] + 1) % attributes;
            } else if (f == c.clashAt) {
                const uint32_t named = c.clash == Clash::WithinAFace ? face.positions[0] : newPosition;
                face.positions = {named, named, face.positions[2]};
                face.attributes = {named % attributes, (named + 1) % attributes, face.attributes[2]};
            } else if (f > c.clashAt && f % 500 == 0 && c.clash == Clash::NewPositionWithinAFace) {
                face.positions[0] = newPosition;
                face.attributes[0] = (newPosition + 1) % attributes;
            }
            const uint32_t m = c.materialRuns ? f * 3 / c.faces : static_cast<uint32_t>(random() % 4);
            face.material = m >= 2 ? kNone : m;
            faces.push_back(face);
        }
        const auto file = dir.Path() / "late.dob";
        qvtest::WriteFileBytes(file, DobFile(2, c.positions, attributes, faces));
        LitModel model;
        ASSERT_TRUE(loader.Load(FileName(file.c_str()), model, false));
        ExpectPartsOfRule(model, faces);
        EXPECT_EQ(model.mBuilt, 1);
    }
}

// Every index of a face is checked against its table, whatever its value (at and past the
// limit, 16 bits and past, with the top bit set), in the first face, the first of the loader's
// second piece and the last; a value just within each limit loads.
TEST(DOBGrouping, EachIndexOfAFaceIsCheckedAgainstItsTable) {
    constexpr uint32_t kPositions = 50, kAttributes = 40, kMaterials = 2, kFaces = 6000;
    std::mt19937 random(41);
    std::vector<Face> faces;
    for (uint32_t f = 0; f < kFaces; ++f) {
        Face face{};
        for (int k = 0; k < 3; ++k) {
            face.positions[k] = static_cast<uint32_t>(random() % kPositions);
            face.attributes[k] = static_cast<uint32_t>(random() % kAttributes);
        }
        face.material = f % 3 == 2 ? kNone : f % 3;
        faces.push_back(face);
    }
    const std::string good = DobFile(kMaterials, kPositions, kAttributes, faces);
    // The face records (44 bytes each) end before the trailer's count.
    const size_t records = good.size() - 4 - size_t{kFaces} * 44;
    const auto loads = [](const std::string& bytes) {
        std::istringstream stream(bytes);
        LitModel model;
        DOBLoader loader;
        return loader.LoadStream(stream, model);
    };
    ASSERT_TRUE(loads(good));
    struct Field {
        const char* name;
        size_t at;
        uint32_t limit;
    };
    const Field fields[] = {
        {"position 0", 0, kPositions},    {"position 1", 4, kPositions},    {"position 2", 8, kPositions},
        {"attribute 0", 12, kAttributes}, {"attribute 1", 16, kAttributes}, {"attribute 2", 20, kAttributes},
        {"material", 40, kMaterials},
    };
    for (const Field& field : fields) {
        for (const uint32_t face : {0u, 5957u, kFaces - 1}) {
            SCOPED_TRACE(std::string(field.name) + " of face " + std::to_string(face));
            const auto patched = [&](uint32_t value) {
                std::string bytes = good;
                for (int b = 0; b < 4; ++b)
                    bytes[records + size_t{face} * 44 + field.at + b] = static_cast<char>(value >> (8 * b));
                return bytes;
            };
            EXPECT_TRUE(loads(patched(field.limit - 1)));
            for (const uint32_t value :
                 {field.limit, field.limit + 1, 0x10000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu}) {
                SCOPED_TRACE(value);
                EXPECT_FALSE(loads(patched(value)));
            }
        }
    }
}

namespace {

// FNV-1a over the bytes of everything the DOB loader puts into a model: the position records,
// each part's counts, flags, attribute types and tables, the state-change flags, and the vertex
// and corner lists built from the part's corners. Two loads with the same structures to the bit
// have the same digest.
class ModelDigest {
public:
    template <typename T>
    void Add(const T* items, size_t count) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(items);
        for (size_t i = 0; i < count * sizeof(T); ++i)
            mHash = (mHash ^ bytes[i]) * 0x100000001B3ull;
    }
    template <typename T>
    void Add(const T& value) {
        Add(&value, 1);
    }
    template <typename T>
    void Add(const GrowArray<T>& items, size_t count) {
        Add(count);
        Add(items.Items(), count);
    }
    uint64_t Value() const { return mHash; }

private:
    uint64_t mHash = 0xCBF29CE484222325ull;
};

uint64_t DigestOf(const LitModel& model) {
    ModelDigest digest;
    const TransformedVertex* records = model.mVertexRecords.Items();
    digest.Add(model.mVertexRecords, static_cast<size_t>(model.mVertexRecords.Count()));
    digest.Add(model.GetPartCount());
    for (uint32_t p = 0; p < model.GetPartCount(); ++p) {
        const ModelMesh& part = *model.GetPart(p);
        const size_t faces = part.mTriangleCount;
        const size_t vertices = part.mPartVertexCount;
        digest.Add(part.mVertexCount);
        digest.Add(part.mLayerCount);
        digest.Add(part.mDeferred);
        digest.Add(part.mBuilt);
        for (const uint32_t type : scenetest::AttributeTypes(part))
            digest.Add(type);
        digest.Add(part.mPlanes, faces);
        digest.Add(part.mModelIndices, faces * 3);
        digest.Add(part.mPartIndices, faces * 3);
        digest.Add(part.mNormals, vertices);
        digest.Add(part.mTexCoords, vertices);
        digest.Add(part.mColours, vertices);
        const RenderBatchContainer& batch = part.mBatch;
        digest.Add(batch.mVertexCount);
        for (uint32_t v = 0; v < batch.mVertexCount; ++v) {
            const RenderVertex& vertex = batch.mVertices[static_cast<int32_t>(v)];
            digest.Add(vertex.mTransformed - records);
            digest.Add(vertex.mSourceIndex);
        }
        for (size_t k = 0; k < faces * 3; ++k)
            digest.Add(batch.mFaceVertices[static_cast<int32_t>(k)] - batch.mVertices.Items());
    }
    digest.Add(model.mStateChanges, model.GetPartCount());
    return digest.Value();
}

class DOBLoadDigest : public scenetest::ModelFileTest {};

} // namespace

// Loads must build the same structures to the bit as the loader did when these digests were
// taken, whatever way it finds them: every generated DOB file, and random files over few and
// over many positions (flat tables and the pair table, several groups per material).
TEST_F(DOBLoadDigest, LoadedModelsKeepTheirStructuresToTheBit) {
    struct Case {
        const char* name;
        uint64_t digest;
    };
    const Case generated[] = {
        {"big_50k.dob", 0x952b01cac0e859f2ull},      {"ladderDownIcon.dob", 0x9f99865e25c31c96ull},
        {"ladderUpIcon.dob", 0x34157cefc8878d06ull}, {"plain.dob", 0x6fb3aa237d7c4510ull},
        {"plain_v1.dob", 0x6fb3aa237d7c4510ull},     {"stairDownIcon.dob", 0xe534fe8b89c93116ull},
        {"stairUpIcon.dob", 0xc3281c134893e866ull},  {"table.dob", 0x69c50188c5f725dfull},
        {"unitbox.dob", 0xed5186547c286b24ull},      {"zone.dob", 0x2a46f48cd7ed1324ull},
    };
    DOBLoader loader;
    for (const Case& c : generated) {
        SCOPED_TRACE(c.name);
        LitModel model;
        ASSERT_TRUE(loader.Load(FileName((scenetest::ModelDir() / c.name).c_str()), model, false));
        EXPECT_EQ(DigestOf(model), c.digest);
    }

    // Few attributes: each part's vertices are found by marking; 60,000 attributes: by sorting.
    struct RandomCase {
        uint32_t positions;
        uint32_t usedPositions;
        uint32_t attributes;
        uint32_t faces;
        uint64_t digest;
    };
    const RandomCase cases[] = {
        {6, 6, 4, 40, 0x0644d4da541b8b37ull},
        {20, 20, 12, 300, 0x20875edbb0bcceebull},
        {300, 300, 300, 2000, 0xe42cf7cb114c6078ull},
        {60000, 12, 8, 300, 0x8ec8f49748d9aeedull},
        {60000, 60000, 50, 200, 0x0ef17fba0b31eb28ull},
        {5000, 5000, 5000, 20000, 0xdd3d69dc684c7f1bull},
        {30000, 3000, 3000, 20000, 0x0c03dd2d8e7c388eull},
        {200, 200, 60000, 3000, 0x294615252979016cull},
    };
    std::mt19937 random(29);
    qvtest::TempDir dir;
    for (const RandomCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.positions) + " positions, " + std::to_string(c.attributes) +
                     " attributes");
        std::vector<Face> faces;
        for (uint32_t f = 0; f < c.faces; ++f) {
            Face face{};
            const uint32_t base = static_cast<uint32_t>(random() % c.usedPositions);
            for (int k = 0; k < 3; ++k) {
                const uint32_t twice = static_cast<uint32_t>(random() % 9);
                const uint32_t step = static_cast<uint32_t>(random() % 5);
                face.positions[k] = twice == 0 && k > 0 ? face.positions[0] : (base + step) % c.positions;
                face.attributes[k] = static_cast<uint32_t>(random() % c.attributes);
            }
            const uint32_t m = static_cast<uint32_t>(random() % 4);
            face.material = m == 3 ? kNone : m;
            faces.push_back(face);
        }
        const auto file = dir.Path() / "random.dob";
        qvtest::WriteFileBytes(file, DobFile(3, c.positions, c.attributes, faces));
        LitModel model;
        ASSERT_TRUE(loader.Load(FileName(file.c_str()), model, false));
        EXPECT_EQ(DigestOf(model), c.digest);
    }
}

// A load reads its tables a piece at a time, from the file, from bytes in memory or from any
// other stream: each gives the same structures, also for tables of many pieces (the random
// file's faces come out of group order and end within a piece).
TEST_F(DOBLoadDigest, LoadsFromTheFileFromMemoryAndFromAStreamAgree) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(scenetest::ModelDir())) {
        if (entry.path().extension() == ".dob")
            files.push_back(entry.path());
    }
    std::mt19937 random(31);
    std::vector<Face> faces;
    for (uint32_t f = 0; f < 9001; ++f) {
        Face face{};
        for (int k = 0; k < 3; ++k) {
            face.positions[k] = static_cast<uint32_t>(random() % 4000);
            face.attributes[k] = static_cast<uint32_t>(random() % 3000);
        }
        face.material = f % 5 == 4 ? kNone : f % 3;
        faces.push_back(face);
    }
    qvtest::TempDir dir;
    files.push_back(dir.Path() / "pieces.dob");
    qvtest::WriteFileBytes(files.back(), DobFile(3, 4000, 3000, faces));
    ASSERT_GE(files.size(), 10u);

    DOBLoader loader;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        LitModel fromFile;
        const bool loaded = loader.Load(FileName(file.c_str()), fromFile, false);
        FileBytes bytes;
        std::istream* memory = bytes.Open(FileName(file.c_str()));
        ASSERT_NE(memory, nullptr);
        LitModel fromMemory;
        EXPECT_EQ(loader.LoadStream(*memory, fromMemory), loaded);
        std::istringstream stream(qvtest::ReadFileBytes(file));
        LitModel fromStream;
        EXPECT_EQ(loader.LoadStream(stream, fromStream), loaded);
        if (!loaded)
            continue;
        EXPECT_GT(fromFile.GetPartCount(), 0u);
        EXPECT_EQ(DigestOf(fromMemory), DigestOf(fromFile));
        EXPECT_EQ(DigestOf(fromStream), DigestOf(fromFile));
    }
}
