/*
 * Tests a floor-plan level. The level holds wall, window and locked or unlocked door line meshes,
 * a floor model with a dimmed copy, marker actors and icon actors. The tests cover building it,
 * drawing it through a recording renderer and writing and reading its binary form. The fixture
 * writes kColours into a colour table file and loads it into the ColorTable singleton. It also
 * indexes the sample model directory, installs its ModelManager as the static icon model source
 * and aims a camera straight down at the centre of a 100 by 100 square. TearDown clears these
 * shared globals again. Because every named colour is distinct, a drawn mesh's first vertex colour
 * tells which kind of line it was. The binary tests round-trip levels and also cut and damage the
 * sample file byte by byte to check partial and refused reads.
 */
#include "engine/sim/PlanningLevel.h"

#include "engine/scene/Actor.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelManager.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/BoundedReader.h"
#include "foundation/ColorTable.h"
#include "foundation/DataFile.h"
#include "foundation/FastSqrt.h"
#include "foundation/MemoryStreamBuffer.h"
#include "foundation/maths/Transform.h"
#include "renderer/Camera.h"
#include "renderer/RenderAttribute.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/render/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The expected values for the sample are looked up from this same path.
fs::path SampleFile() {
    return qvtest::SampleDataDir() / "data" / "levels" / "sample_planning.bin";
}

// Lines are joined with no separator, so the substring searches below see the whole log as one
// text.
std::string Joined(const qvtest::LogCapture& log) {
    std::string out;
    for (const std::string& line : log.Lines())
        out += line;
    return out;
}

// A refused Write fails the calling test through EXPECT but still returns whatever bytes were
// written.
std::string Written(PlanningLevel& level) {
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(level.Write(out));
    return out.str();
}

// A renderer that notes the line count and first vertex colour of every line mesh it is handed.
class LineRenderer : public recording::RecordingRenderer {
public:
    struct Drawn {
        uint32_t lines;
        Colour colour;
    };

    // Notes the first vertex colour only when a colour array and at least one vertex exist;
    // otherwise it notes a default Colour. The call is then passed on so the base still logs it.
    bool DrawMesh(const LineMeshView& mesh, RenderBatchContainer& batch,
                  const BoundingSphere& sphere) override {
        Colour first;
        if (mesh.mColours != nullptr && mesh.mVertexCount > 0)
            first = mesh.mColours[0];
        mDrawn.push_back({mesh.mLineCount, first});
        return recording::RecordingRenderer::DrawMesh(mesh, batch, sphere);
    }

    std::vector<Drawn> mDrawn;
};

// Every named colour of the plan-map levels, each its own value, read from a colour table file.
struct NamedColour {
    const char* name;
    int32_t r, g, b;
};
// The values are distinct per name, so a drawn colour identifies the mesh kind or floor state that
// used it.
const NamedColour kColours[] = {
    {"QVC_PMAP_NAV_FLOOR", 10, 20, 30},
    {"QVC_PMAP_DIMMED_NAV_FLOOR", 5, 10, 15},
    {"QVC_PMAP_SELECTED_NAV_FLOOR", 200, 210, 220},
    {"QVC_PMAP_SELECTED_DIMMED_NAV_FLOOR", 100, 105, 110},
    {"QVC_PMAP_WALL_COLOR", 250, 0, 0},
    {"QVC_PMAP_WINDOW_COLOR", 0, 250, 0},
    {"QVC_PMAP_UNLOCKED_DOOR_COLOR", 0, 0, 250},
    {"QVC_PMAP_LOCKED_DOOR_COLOR", 128, 64, 32},
};

// Linear search by name. An unknown name fails the test and returns a default Colour with full
// alpha 255.
Colour ColourOf(const char* name) {
    for (const NamedColour& c : kColours) {
        if (std::string(c.name) == name)
            return Colour(c.r, c.g, c.b, 255);
    }
    ADD_FAILURE() << name;
    return Colour();
}

// Compares all four channels within float rounding, and labels any failure with the given text.
void ExpectColour(const Colour& actual, const Colour& expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.r, expected.r) << what;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << what;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << what;
    EXPECT_FLOAT_EQ(actual.a, expected.a) << what;
}

// A square floor of two triangles at the height.
std::unique_ptr<LitModel> SquareFloor(float height, const char* name = "roomFloor") {
    // Corners (0, 0) to (100, 100) in x and z, split into triangles (0, 1, 2) and (0, 2, 3). Their
    // centre is (50, height, 50).
    const std::vector<Vector3> vertices = {
        {0.0f, height, 0.0f}, {100.0f, height, 0.0f}, {100.0f, height, 100.0f}, {0.0f, height, 100.0f}};
    return PlanningLevel::MakeFloorModel(String(name), vertices, {0, 1, 2, 0, 2, 3},
                                         ColourOf("QVC_PMAP_NAV_FLOOR"));
}

// The colour-mode attribute of a drawable: unlit, in the vertex colours.
bool HasUnlitColourMode(const Drawable& drawable) {
    // Holds only when the mode is LayerColour with intensity 1 and its own colour has alpha 1 and
    // red 0.
    const auto* mode =
        static_cast<const ColorModeAttribute*>(drawable.GetAttributes().Find(ColorModeAttribute::kType));
    return mode != nullptr && mode->mMode == ColourMode::LayerColour && mode->mIntensity == 1.0f &&
           mode->mColour.a == 1.0f && mode->mColour.r == 0.0f;
}

class PlanningLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The square root tables are filled before any code that uses FastSqrt runs.
        InitSqrtTables();
        mRenderer.Start();
        // One line per colour, "name r g b", with COLOR_TABLE_END closing the table.
        std::string table;
        for (const NamedColour& c : kColours)
            table += std::string(c.name) + " " + std::to_string(c.r) + " " + std::to_string(c.g) + " " +
                     std::to_string(c.b) + "\n";
        table += "COLOR_TABLE_END\n";
        qvtest::WriteFileBytes(mDir / "colours.txt", table);
        // The table is a process-wide singleton, so earlier tests' entries are cleared before this
        // read.
        ColorTable::Instance().Clear();
        ASSERT_TRUE(ColorTable::Instance().Read(String((mDir / "colours.txt").c_str())));

        // Icon models come from the sample tree's models, found by their bare names.
        DataFile::IndexPaths paths;
        paths.installation = qvtest::SampleDataDir().c_str();
        paths.dataDirectory = "\\data";
        paths.main = {String((qvtest::SampleDataDir() / "data" / "models").c_str())};
        DataFile::BuildIndex(String(), paths);
        mRenderer.AddSearchPath(String((qvtest::SampleDataDir() / "data" / "models").c_str()));
        // The icon model source is a static pointer to this fixture's member, so TearDown must
        // reset it before mModels is destroyed.
        PlanningLevel::SetIconModelManager(&mModels);

        mCamera.mPosition = Vector3(50.0f, 5000.0f, 50.0f);
        mCamera.mTarget = Vector3(50.0f, 0.0f, 50.0f);
        // The camera looks straight down -y, so up is taken along +z; an up along y would be
        // parallel to the view direction.
        mCamera.mUp = Vector3(0.0f, 0.0f, 1.0f);
        mCamera.mLookAt = 1;
        mCamera.mNear = 1.0f;
        mCamera.mFar = 20000.0f;
        mCamera.Update();
    }

    void TearDown() override {
        // Resets the shared state set in SetUp so that no later test sees this fixture's manager,
        // index or colours.
        PlanningLevel::SetIconModelManager(nullptr);
        DataFile::ClearIndex();
        ColorTable::Instance().Clear();
    }

    qvtest::TempDir mDir;
    LineRenderer mRenderer;
    ModelManager mModels;
    Camera mCamera;
};

// --- Lines ---------------------------------------------------------------------------------

TEST_F(PlanningLevelTest, EveryLineHasItsOwnPairOfVerticesAtTheGivenHeight) {
    PlanningLevel level;
    // The given y values 7 and 8 are dropped, and every vertex takes the height argument 2.5.
    ASSERT_TRUE(level.AddWallLine({0, 7, 0}, {10, 8, 0}, 2.5f));
    ASSERT_TRUE(level.AddWallLine({10, 0, 0}, {10, 0, 20}, 2.5f));
    ASSERT_TRUE(level.AddWallLine({10, 0, 20}, {0, 0, 0}, 2.5f));
    const MeshObject& walls = level.GetWallLines();
    ASSERT_EQ(walls.mLineCount, 3u);
    // Each line gets a fresh pair of vertices, even where one line starts at the point where the
    // previous one ended, as at (10, 0, 20).
    const uint16_t pairs[] = {0, 1, 2, 3, 4, 5};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(walls.mLineIndices[i], pairs[i]);
    // The y of the given points is ignored.
    for (const Vector3& p : walls.mPositions)
        EXPECT_EQ(p.y, 2.5f);

    EXPECT_EQ(level.GetWallLineCount(), 3);
    // Each row holds the ends as (a.x, a.z, b.x, b.z); GetWallLine returns them as Vector2 with
    // the z in y.
    const float ends[3][4] = {{0, 0, 10, 0}, {10, 0, 10, 20}, {10, 20, 0, 0}};
    for (int32_t i = 0; i < 3; ++i) {
        Vector2 a, b;
        level.GetWallLine(i, a, b);
        EXPECT_EQ(a.x, ends[i][0]);
        EXPECT_EQ(a.y, ends[i][1]);
        EXPECT_EQ(b.x, ends[i][2]);
        EXPECT_EQ(b.y, ends[i][3]);
    }
    // No line: the outputs stay as they were.
    Vector2 a(-1, -1), b(-1, -1);
    // Index 3 is one past the last line and -1 is negative; both leave the outputs as they were.
    level.GetWallLine(3, a, b);
    level.GetWallLine(-1, a, b);
    EXPECT_EQ(a.x, -1.0f);
    EXPECT_EQ(b.y, -1.0f);

    // Door lines go to the mesh of their kind; clearing empties both.
    ASSERT_TRUE(level.AddDoorLine({1, 2}, {3, 4}, 9.0f, true));
    ASSERT_TRUE(level.AddDoorLine({5, 6}, {7, 8}, 9.0f, false));
    ASSERT_TRUE(level.AddDoorLine({5, 6}, {7, 8}, 9.0f, false));
    EXPECT_EQ(level.GetLockedDoorLines().mLineCount, 1u);
    EXPECT_EQ(level.GetUnlockedDoorLines().mLineCount, 2u);
    // The locked door's second vertex carries z = 4 from its end (3, 4).
    EXPECT_EQ(level.GetLockedDoorLines().mPositions[1].z, 4.0f);
    // Clearing empties both door meshes down to their position arrays.
    level.ClearDoorLines();
    EXPECT_EQ(level.GetLockedDoorLines().mLineCount, 0u);
    EXPECT_EQ(level.GetUnlockedDoorLines().mLineCount, 0u);
    EXPECT_EQ(level.GetUnlockedDoorLines().mPositions.Count(), 0);
}

TEST_F(PlanningLevelTest, ALineWhoseVerticesWouldPassSixteenBitIndicesIsRefusedNotWrapped) {
    // Each case pairs a line kind's add call with the mesh it fills, so one loop covers walls,
    // windows and doors.
    struct Case {
        const char* kind;
        bool (*add)(PlanningLevel&);
        MeshObject& (*mesh)(PlanningLevel&);
    };
    const Case cases[] = {
        {"wall",
         [](PlanningLevel& l) {
             return l.AddWallLine({1, 0, 2}, {3, 0, 4}, 0.0f);
         },
         [](PlanningLevel& l) -> MeshObject& { return l.GetWallLines(); }},
        {"window",
         [](PlanningLevel& l) {
             return l.AddWindowLine({1, 2}, {3, 4}, 0.0f);
         },
         [](PlanningLevel& l) -> MeshObject& { return l.GetWindowLines(); }},
        {"door",
         [](PlanningLevel& l) {
             return l.AddDoorLine({1, 2}, {3, 4}, 0.0f, true);
         },
         [](PlanningLevel& l) -> MeshObject& { return l.GetLockedDoorLines(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PlanningLevel level;
        // 32768 lines use vertices 0 to 65535, the last that a 16-bit index names.
        for (int i = 0; i < 32768; ++i)
            ASSERT_TRUE(c.add(level)) << i;
        MeshObject& mesh = c.mesh(level);
        EXPECT_EQ(mesh.mLineIndices[65535], 65535);
        qvtest::LogCapture log;
        // One more line would need vertices 65536 and 65537, which would wrap to 0 and 1. The add
        // is refused and logged with the kind's name, for example "another wall line".
        EXPECT_FALSE(c.add(level));
        // After the refusal the counts are still 32768 lines over 65536 vertices, so nothing was
        // half added.
        EXPECT_EQ(mesh.mLineCount, 32768u);
        EXPECT_EQ(mesh.mVertexCount, 65536u);
        EXPECT_EQ(mesh.mLineIndices.Count(), 65536);
        EXPECT_NE(Joined(log).find(std::string("another ") + c.kind + " line"), std::string::npos)
            << Joined(log);
        // Every index still names its own vertex.
        level.FinishLines();
        // Finishing builds the full mesh with one draw pair per line.
        EXPECT_EQ(mesh.mBuilt, 1);
        EXPECT_EQ(mesh.mDrawPairCount, 32768u);
    }
}

// --- Drawing -------------------------------------------------------------------------------

TEST_F(PlanningLevelTest, WindowLinesAddedAfterTheLinesWereFinishedAreDrawn) {
    // The order in which a room builds its floor plan: walls, FinishLines, floors, then windows.
    PlanningLevel level;
    // Two walls before FinishLines, then the floor, then two windows added after the lines were
    // finished.
    level.AddWallLine({0, 0, 0}, {100, 0, 0}, 0.0f);
    level.AddWallLine({100, 0, 0}, {100, 0, 100}, 0.0f);
    level.FinishLines();
    level.BuildFloors(SquareFloor(0.0f));
    level.AddWindowLine({20, 0}, {60, 0}, 0.0f);
    level.AddWindowLine({0, 20}, {0, 60}, 0.0f);

    // Only the draws made by this call are kept, so the counts below belong to one call.
    mRenderer.mDrawn.clear();
    level.DrawOpenings(mCamera);
    // Both late windows are in the one window mesh drawn, in the window colour.
    ASSERT_EQ(mRenderer.mDrawn.size(), 1u);
    EXPECT_EQ(mRenderer.mDrawn[0].lines, 2u);
    ExpectColour(mRenderer.mDrawn[0].colour, ColourOf("QVC_PMAP_WINDOW_COLOR"), "window");

    // A wall line added after that is drawn too.
    level.AddWallLine({0, 0, 100}, {0, 0, 0}, 0.0f);
    mRenderer.mDrawn.clear();
    // The wall mesh, grown after finishing, draws with all three lines.
    level.DrawWalls(mCamera);
    ASSERT_EQ(mRenderer.mDrawn.size(), 1u);
    EXPECT_EQ(mRenderer.mDrawn[0].lines, 3u);
}

TEST_F(PlanningLevelTest, OpeningsDrawOnlyMeshesWithLinesAndWallsAlwaysDraw) {
    PlanningLevel level;
    // With no lines at all, the opening draws issue no mesh, but walls still issue one mesh of
    // zero lines.
    level.FinishLines();
    mRenderer.mDrawn.clear();
    level.DrawOpenings(mCamera);
    level.DrawDimmedOpenings(mCamera);
    EXPECT_TRUE(mRenderer.mDrawn.empty());
    level.DrawWalls(mCamera);
    ASSERT_EQ(mRenderer.mDrawn.size(), 1u);
    EXPECT_EQ(mRenderer.mDrawn[0].lines, 0u);

    // Windows, unlocked doors, locked doors, in that order, in their colours; dimmed is half of
    // every channel, alpha included.
    level.AddWallLine({0, 0, 0}, {0, 0, 9}, 0.0f);
    level.AddWindowLine({0, 0}, {1, 0}, 0.0f);
    level.AddDoorLine({0, 1}, {1, 1}, 0.0f, true);
    level.AddDoorLine({0, 2}, {1, 2}, 0.0f, false);
    level.AddDoorLine({0, 3}, {1, 3}, 0.0f, false);
    level.FinishLines();
    const char* names[] = {"QVC_PMAP_WINDOW_COLOR", "QVC_PMAP_UNLOCKED_DOOR_COLOR",
                           "QVC_PMAP_LOCKED_DOOR_COLOR"};
    // One window, then unlocked doors (two were added with false), then the one locked door.
    const uint32_t lines[] = {1, 2, 1};
    for (bool dimmed : {false, true}) {
        SCOPED_TRACE(dimmed ? "dimmed" : "full");
        mRenderer.mDrawn.clear();
        if (dimmed)
            level.DrawDimmedOpenings(mCamera);
        else
            level.DrawOpenings(mCamera);
        ASSERT_EQ(mRenderer.mDrawn.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(mRenderer.mDrawn[i].lines, lines[i]);
            const Colour full = ColourOf(names[i]);
            // Dimmed means half of each colour channel with alpha 0.5. For the wall colour, that
            // is half its red, with green and blue staying 0.
            const Colour want = dimmed ? Colour(full.r / 2, full.g / 2, full.b / 2, 0.5f) : full;
            ExpectColour(mRenderer.mDrawn[i].colour, want, names[i]);
        }
        mRenderer.mDrawn.clear();
        if (dimmed)
            level.DrawDimmedWalls(mCamera);
        else
            level.DrawWalls(mCamera);
        ASSERT_EQ(mRenderer.mDrawn.size(), 1u);
        const Colour wall = ColourOf("QVC_PMAP_WALL_COLOR");
        ExpectColour(mRenderer.mDrawn[0].colour,
                     dimmed ? Colour(wall.r / 2, wall.g / 2, wall.b / 2, 0.5f) : wall, "wall");
    }
}

// --- Floors --------------------------------------------------------------------------------

TEST_F(PlanningLevelTest, FloorsAreTheModelAndADimmedCopyNamedDark) {
    PlanningLevel level;
    EXPECT_EQ(level.GetFloor(), nullptr);
    EXPECT_EQ(level.GetDimmedFloor(), nullptr);
    // The level takes ownership of the model, and the copy is named with DARK added: hallFloor
    // becomes hallFloorDARK.
    level.BuildFloors(SquareFloor(40.0f, "hallFloor"));
    ASSERT_NE(level.GetFloor(), nullptr);
    ASSERT_NE(level.GetDimmedFloor(), nullptr);
    LitModel* floor = level.GetFloorModel();
    LitModel* dimmed = level.GetDimmedFloorModel();
    EXPECT_EQ(level.GetFloor()->GetModel(), floor);
    EXPECT_EQ(level.GetDimmedFloor()->GetModel(), dimmed);
    EXPECT_EQ(std::string(dimmed->GetName().Text()), "hallFloorDARK");
    ASSERT_EQ(dimmed->GetPartCount(), 1u);
    ExpectColour(floor->GetPart(0)->mColours[0], ColourOf("QVC_PMAP_NAV_FLOOR"), "floor keeps its colour");
    // The copy has its own part, coloured with the dimmed floor colour, while the floor keeps the
    // colour it was built with.
    ExpectColour(dimmed->GetPart(0)->mColours[0], ColourOf("QVC_PMAP_DIMMED_NAV_FLOOR"), "dimmed");
    EXPECT_EQ(dimmed->GetPart(0)->mTriangleCount, 2u);
    // Both floors and all four line meshes carry the unlit vertex-colour mode.
    for (Drawable* d :
         std::initializer_list<Drawable*>{floor, dimmed, &level.GetWallLines(), &level.GetWindowLines(),
                                          &level.GetLockedDoorLines(), &level.GetUnlockedDoorLines()})
        EXPECT_TRUE(HasUnlitColourMode(*d));

    // The centre of the square, found by hand.
    const Vector3 centre = level.GetFloorCentre();
    // The corners (0, 0) and (100, 100) at height 40 give (50, 40, 50).
    EXPECT_FLOAT_EQ(centre.x, 50.0f);
    EXPECT_FLOAT_EQ(centre.y, 40.0f);
    EXPECT_FLOAT_EQ(centre.z, 50.0f);

    mRenderer.mLog.clear();
    level.DrawFloor(mCamera);
    level.DrawDimmedFloor(mCamera);
    // The full and the dimmed floor each issue one model draw.
    EXPECT_EQ(recording::Filter(mRenderer.mLog, "Renderer.DrawModel").size(), 2u);

    // A level without floors draws nothing and answers the origin.
    PlanningLevel empty;
    mRenderer.mLog.clear();
    empty.DrawFloor(mCamera);
    empty.DrawDimmedFloor(mCamera);
    EXPECT_TRUE(recording::Filter(mRenderer.mLog, "Renderer.DrawModel").empty());
    // With no floor, the centre is the origin.
    EXPECT_EQ(empty.GetFloorCentre().x, 0.0f);
}

TEST_F(PlanningLevelTest, SelectionRecoloursBothFloorsOnlyWhenItChanges) {
    PlanningLevel level;
    level.BuildFloors(SquareFloor(0.0f));
    ModelMesh& floor = *level.GetFloorModel()->GetPart(0);
    ModelMesh& dimmed = *level.GetDimmedFloorModel()->GetPart(0);

    struct Step {
        bool select;
        bool changes;
        const char* floor;
        const char* dimmed;
    };
    // Deselecting an unselected level recolours nothing, and a repeated select changes nothing the
    // second time.
    const Step steps[] = {
        {false, false, "QVC_PMAP_NAV_FLOOR", "QVC_PMAP_DIMMED_NAV_FLOOR"},
        {true, true, "QVC_PMAP_SELECTED_NAV_FLOOR", "QVC_PMAP_SELECTED_DIMMED_NAV_FLOOR"},
        {true, false, "QVC_PMAP_SELECTED_NAV_FLOOR", "QVC_PMAP_SELECTED_DIMMED_NAV_FLOOR"},
        {false, true, "QVC_PMAP_NAV_FLOOR", "QVC_PMAP_DIMMED_NAV_FLOOR"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.select ? "select" : "deselect") + (s.changes ? " (change)" : " (same)"));
        // A rise in the colour version shows that the colours were rewritten; the versions are
        // read before each step.
        const uint32_t floorVersion = floor.mColourVersion;
        const uint32_t dimmedVersion = dimmed.mColourVersion;
        level.SetSelected(s.select);
        EXPECT_EQ(level.mSelected, s.select);
        ExpectColour(floor.mColours[0], ColourOf(s.floor), "floor");
        ExpectColour(dimmed.mColours[0], ColourOf(s.dimmed), "dimmed");
        EXPECT_EQ(floor.mColourVersion > floorVersion, s.changes);
        EXPECT_EQ(dimmed.mColourVersion > dimmedVersion, s.changes);
    }

    // Without floors only the state is kept.
    PlanningLevel bare;
    // With no floors, the flag is still stored.
    bare.SetSelected(true);
    EXPECT_TRUE(bare.mSelected);
}

TEST_F(PlanningLevelTest, FloorModelHoldsEachTriangleOnceInTheHorizontalPlaneOfItsFirstVertex) {
    // All five vertices lie at y = 12, and the third triangle (1, 4, 2) uses vertex 4.
    const std::vector<Vector3> vertices = {{0, 12, 0}, {50, 12, 0}, {50, 12, 50}, {0, 12, 50}, {100, 12, 0}};
    const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3, 1, 4, 2};
    const Colour colour = ColourOf("QVC_PMAP_NAV_FLOOR");
    std::unique_ptr<LitModel> model = PlanningLevel::MakeFloorModel("officeFloor", vertices, indices, colour);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(std::string(model->GetName().Text()), "officeFloor");
    ASSERT_EQ(model->mVertexRecords.Count(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(model->mVertexRecords[i].mPosition.x, vertices[static_cast<std::size_t>(i)].x);
    ASSERT_EQ(model->GetPartCount(), 1u);
    const ModelMesh& part = *model->GetPart(0);
    // The indices are copied unchanged, and every corner names part vertex 0: one shared colour,
    // normal and texture coordinate.
    ASSERT_EQ(part.mTriangleCount, 3u);
    for (int32_t c = 0; c < 9; ++c) {
        EXPECT_EQ(part.mModelIndices[c], indices[static_cast<std::size_t>(c)]);
        EXPECT_EQ(part.mPartIndices[c], 0);
    }
    ASSERT_EQ(part.mPartVertexCount, 1u);
    ExpectColour(part.mColours[0], colour, "colour");
    EXPECT_EQ(part.mNormals[0].y, 1.0f);
    EXPECT_EQ(part.mTexCoords[0].u, 0.0f);
    for (int32_t t = 0; t < 3; ++t) {
        // The plane of each triangle is y - 12 = 0. With normal (0, 1, 0), that gives d = -12.
        EXPECT_EQ(part.mPlanes[t].normal.y, 1.0f);
        EXPECT_EQ(part.mPlanes[t].d, -12.0f);
    }
    // Drawn without a texture.
    const auto* texture =
        static_cast<const TextureAttribute*>(model->GetAttributes().Find(TextureAttribute::kType));
    // A texture attribute is present, but it holds no texture.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mTexture, nullptr);

    struct Bad {
        const char* what;
        std::size_t vertexCount;
        std::vector<uint32_t> indices;
        const char* log;
    };
    // An index equal to the vertex count is past the table. 65537 vertices are more than 16-bit
    // indices name, even though each index there is in range.
    const Bad bad[] = {
        {"an index past the vertices", 3, {0, 1, 3}, "names vertex 3 of 3"},
        {"more vertices than 16 bits reach", 65537, {0, 1, 65536}, "has 65537 vertices"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        qvtest::LogCapture log;
        EXPECT_EQ(PlanningLevel::MakeFloorModel("f", std::vector<Vector3>(b.vertexCount), b.indices, colour),
                  nullptr);
        EXPECT_NE(Joined(log).find(b.log), std::string::npos) << Joined(log);
    }
    // 65536 vertices are the most that 16-bit indices name.
    EXPECT_NE(PlanningLevel::MakeFloorModel("f", std::vector<Vector3>(65536), {0, 1, 65535}, colour),
              nullptr);
}

// --- Markers and icons ---------------------------------------------------------------------

TEST_F(PlanningLevelTest, MarkerModelsAreListedOnceNewestFirstAndRemovedQuietly) {
    PlanningLevel level;
    Actor a, b, c;
    // Adding a again is ignored, so the list stays b, a with the newest at the head.
    level.AddModel(&a);
    level.AddModel(&b);
    level.AddModel(&a);
    ASSERT_EQ(level.GetModels().Count(), 2u);
    EXPECT_EQ(level.GetModels().Head()->Item(), &b);
    // Removing an actor that is not listed changes nothing.
    level.RemoveModel(&c);
    EXPECT_EQ(level.GetModels().Count(), 2u);
    level.RemoveModel(&b);
    ASSERT_EQ(level.GetModels().Count(), 1u);
    EXPECT_EQ(level.GetModels().Head()->Item(), &a);
    // With one actor left, head and tail are the same.
    EXPECT_EQ(level.GetModels().Tail()->Item(), &a);
}

TEST_F(PlanningLevelTest, StoredIconNamesChooseTheirModelByTheFirstTestNameTheyContain) {
    struct Case {
        const char* stored;
        const char* actor;
    };
    // Matching ignores case and finds the name anywhere in the stored text, as "XXSTAIRUPICON07"
    // shows. Text that matches none of the stair up, stair down and ladder up names, empty text
    // included, gets the ladder down model.
    const Case cases[] = {
        {"stairUpIcon", "stairUpIcon"},
        {"XXSTAIRUPICON07", "stairUpIcon"},
        {"stairdownicon", "stairDownIcon"},
        {"LadderUpIcon", "ladderUpIcon"},
        {"ladderDownIcon", "ladderDownIcon"},
        {"crate", "ladderDownIcon"},
        {"", "ladderDownIcon"},
        // Both names: the stair test comes first.
        {"ladderupicon_stairupicon", "stairUpIcon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        qvtest::ByteBuilder icons;
        // Icon record: count 1, name text, position (1, 2, 3), identity rotation (0, 0, 0, 1) and
        // scale (1, 1, 1).
        icons.U32(1).Text(c.stored).F32s({1, 2, 3}).F32s({0, 0, 0, 1}).F32s({1, 1, 1});
        PlanningLevel source;
        source.FinishLines();
        std::string bytes = Written(source);
        // Replace the empty icon section (size 4, count 0) with one icon.
        bytes.resize(bytes.size() - 8);
        bytes += qvtest::ByteBuilder().U32(static_cast<uint32_t>(icons.Size())).Str() + icons.Str();
        std::istringstream in(bytes, std::ios::binary);
        PlanningLevel level;
        ASSERT_TRUE(level.Read(in));
        ASSERT_EQ(level.GetIconCount(), 1u);
        EXPECT_EQ(std::string(level.GetIcon(0)->GetName().Text()), c.actor);
        // Icons read from a file have mLit at 0.
        EXPECT_EQ(level.GetIcon(0)->mLit, 0);
    }
    // One model is shared by every icon of a file.
    PlanningLevel level;
    ASSERT_TRUE(level.AddIcon("stairUpIcon.dob", {0, 0, 0}, Quaternion(), {1, 1, 1}));
    ASSERT_TRUE(level.AddIcon("stairUpIcon.dob", {5, 0, 0}, Quaternion(), {1, 1, 1}));
    // Both icons come from the same model file, and the manager gives them one shared model.
    EXPECT_EQ(level.GetIcon(0)->GetModel(), level.GetIcon(1)->GetModel());

    // Without a model no icon is added.
    EXPECT_FALSE(level.AddIcon("noSuchIcon.dob", {0, 0, 0}, Quaternion(), {1, 1, 1}));
    PlanningLevel::SetIconModelManager(nullptr);
    qvtest::LogCapture log;
    EXPECT_FALSE(level.AddIcon("stairUpIcon.dob", {0, 0, 0}, Quaternion(), {1, 1, 1}));
    EXPECT_EQ(Joined(log), "PlanningLevel: No model manager for icon stairUpIcon.dob\n");
    EXPECT_EQ(level.GetIconCount(), 2u);
}

TEST_F(PlanningLevelTest, IconsAreDrawnBeforeMarkerModelsAndHiddenMarkersNotAtAll) {
    PlanningLevel level;
    ASSERT_TRUE(level.AddIcon("stairUpIcon.dob", {50, 0, 50}, Quaternion(), {1, 1, 1}));
    // Markers told apart by their triangle counts: 3 and 5.
    std::vector<std::unique_ptr<LitModel>> models;
    std::vector<std::unique_ptr<Actor>> markers;
    // Marker models of 3 and 5 copies of one triangle. Their log entries start with different
    // numbers, which tells them apart.
    for (uint32_t triangles : {3u, 5u}) {
        std::vector<uint32_t> indices;
        for (uint32_t t = 0; t < triangles; ++t)
            indices.insert(indices.end(), {0, 1, 2});
        models.push_back(PlanningLevel::MakeFloorModel("marker", {{40, 0, 40}, {60, 0, 40}, {60, 0, 60}},
                                                       indices, ColourOf("QVC_PMAP_NAV_FLOOR")));
        markers.push_back(std::make_unique<Actor>());
        markers.back()->SetModel(models.back().get());
        level.AddModel(markers.back().get());
    }
    mRenderer.mLog.clear();
    level.DrawIconsAndModels(mCamera);
    const recording::CallLog drawn = recording::Filter(mRenderer.mLog, "Renderer.DrawModel");
    // At least the icon's draws plus the two markers.
    ASSERT_GE(drawn.size(), 3u);
    // The icon's parts first, then the markers newest first.
    EXPECT_EQ(drawn[drawn.size() - 2].rfind("Renderer.DrawModel 5", 0), 0u) << drawn[drawn.size() - 2];
    EXPECT_EQ(drawn.back().rfind("Renderer.DrawModel 3", 0), 0u) << drawn.back();
    // None of the earlier entries is a marker 3 draw, so the icon draws come before the markers.
    for (std::size_t i = 0; i + 2 < drawn.size(); ++i)
        EXPECT_EQ(drawn[i].find("Renderer.DrawModel 3"), std::string::npos);

    // Hiding the newest marker drops exactly its one draw, and marker 3 still comes last.
    markers[1]->mHidden = 1;
    mRenderer.mLog.clear();
    level.DrawIconsAndModels(mCamera);
    const recording::CallLog again = recording::Filter(mRenderer.mLog, "Renderer.DrawModel");
    ASSERT_EQ(again.size(), drawn.size() - 1);
    EXPECT_EQ(again.back().rfind("Renderer.DrawModel 3", 0), 0u) << again.back();
}

// --- Binary form ---------------------------------------------------------------------------

TEST_F(PlanningLevelTest, AnEmptyLevelWritesNoFloorSizeAndAnIconSectionOfFourBytes) {
    PlanningLevel level;
    level.mLevelNumber = 2.0f;
    level.mHeight = -150.5f;
    // Lines are finished so that both line meshes are built before they are written.
    level.FinishLines();
    // An empty line mesh: no name, user value 0, the flags 0 1 0, two empty spheres, no
    // attributes, both has-flags set, no colours, no layers, no positions, no lines.
    qvtest::ByteBuilder mesh;
    // Per the comment above: name length, user value, three flag bytes, eight sphere floats and an
    // attribute count, then two has-flags and four zero counts.
    mesh.U32(0).U32(0).U8(0).U8(1).U8(0).F32s({0, 0, 0, 0, 0, 0, 0, 0}).U32(0);
    mesh.U8(1).U8(1).U32(0).U32(0).U32(0).U32(0);
    qvtest::ByteBuilder expected;
    // Level number, height, a floor byte of 0 with no size after it, two line meshes, then an icon
    // section of size 4 holding count 0.
    expected.F32(2.0f).F32(-150.5f).U8(0).Append(mesh).Append(mesh).U32(4).U32(0);
    EXPECT_EQ(Written(level), expected.Str());
}

TEST_F(PlanningLevelTest, WrittenLevelsReadBackAndWriteTheSameBytes) {
    struct Case {
        const char* name;
        bool floor;
        int walls;
        int windows;
        int icons;
    };
    const Case cases[] = {
        {"bare", false, 0, 0, 0},
        {"lines only", false, 4, 2, 0},
        {"floor and icons", true, 3, 1, 2},
        {"floor, no lines", true, 0, 0, 1},
    };
    // A quarter turn about y: (0, sin 45°, 0, cos 45°).
    const Quaternion turn(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanningLevel level;
        level.mLevelNumber = 3.0f;
        level.mHeight = 250.0f;
        for (int i = 0; i < c.walls; ++i)
            level.AddWallLine({float(i), 0, 0}, {float(i), 0, 10}, 250.0f);
        level.FinishLines();
        if (c.floor)
            level.BuildFloors(SquareFloor(250.0f));
        for (int i = 0; i < c.windows; ++i)
            level.AddWindowLine({0, float(i)}, {5, float(i)}, 250.0f);
        for (int i = 0; i < c.icons; ++i)
            ASSERT_TRUE(level.AddIcon(i % 2 ? "ladderUpIcon.dob" : "stairDownIcon.dob", {float(i), 250, 7},
                                      turn, {2, 1, 0.5f}));
        const std::string first = Written(level);

        std::istringstream in(first, std::ios::binary);
        PlanningLevel copy;
        ASSERT_TRUE(copy.Read(in));
        // The read stops exactly at the end of the written bytes.
        EXPECT_EQ(in.tellg(), std::streampos(static_cast<std::streamoff>(first.size())));
        EXPECT_EQ(copy.mLevelNumber, 3.0f);
        EXPECT_EQ(copy.mHeight, 250.0f);
        EXPECT_EQ(copy.GetFloor() != nullptr, c.floor);
        EXPECT_EQ(copy.GetDimmedFloor() != nullptr, c.floor);
        EXPECT_EQ(copy.GetWallLineCount(), c.walls);
        EXPECT_EQ(copy.GetWindowLines().mLineCount, static_cast<uint32_t>(c.windows));
        ASSERT_EQ(copy.GetIconCount(), static_cast<uint32_t>(c.icons));
        for (int i = 0; i < c.icons; ++i) {
            Transform world = copy.GetIcon(static_cast<uint32_t>(i))->GetWorldTransform();
            EXPECT_EQ(world.GetPosition().x, float(i));
            EXPECT_EQ(world.GetRotation().y, turn.y);
            EXPECT_EQ(world.GetScale().z, 0.5f);
        }
        // Rewriting the copy gives the first bytes again, so nothing is lost or added on the round
        // trip.
        EXPECT_EQ(Written(copy), first);
    }
}

TEST_F(PlanningLevelTest, InGameModeOneFloorsAndIconsAreSkippedAndTheStreamEndsBehindTheLevel) {
    PlanningLevel level;
    level.mLevelNumber = 1.0f;
    level.mHeight = 10.0f;
    level.AddWallLine({0, 0, 0}, {10, 0, 0}, 10.0f);
    level.AddWallLine({10, 0, 0}, {10, 0, 10}, 10.0f);
    level.FinishLines();
    level.BuildFloors(SquareFloor(10.0f));
    level.AddWindowLine({1, 0}, {2, 0}, 10.0f);
    ASSERT_TRUE(level.AddIcon("stairUpIcon.dob", {1, 10, 1}, Quaternion(), {1, 1, 1}));
    // Four bytes after the level mark where the next record would begin.
    const std::string bytes = Written(level) + "next";

    std::istringstream in(bytes, std::ios::binary);
    PlanningLevel copy;
    // In this mode, the floors and icons are stepped over, while number, height and lines are
    // still read.
    ASSERT_TRUE(copy.Read(in, PlanningLevel::kGameModeWithoutPlanMap));
    EXPECT_EQ(copy.mLevelNumber, 1.0f);
    EXPECT_EQ(copy.mHeight, 10.0f);
    EXPECT_EQ(copy.GetWallLineCount(), 2);
    EXPECT_EQ(copy.GetWindowLines().mLineCount, 1u);
    EXPECT_EQ(copy.GetFloor(), nullptr);
    EXPECT_EQ(copy.GetDimmedFloor(), nullptr);
    EXPECT_EQ(copy.GetIconCount(), 0u);
    // The stream is left at the first byte after the level, just before the trailing four bytes.
    EXPECT_EQ(in.tellg(), std::streampos(static_cast<std::streamoff>(bytes.size() - 4)));
}

// The sample's levels as a room's cache stores them: a count, then the records.
struct SampleRead {
    // The count as stored, even when fewer levels were read.
    uint32_t count = 0;
    std::vector<std::unique_ptr<PlanningLevel>> levels;
    // True only when the count and every level read.
    bool whole = false;
};

// Stops at the first refused level, which is still kept, so callers can see what a partial read
// left in it.
SampleRead ReadLevels(const std::string& bytes) {
    SampleRead out;
    std::istringstream in(bytes, std::ios::binary);
    BoundedReader reader(in);
    if (!reader.Read(out.count))
        return out;
    for (uint32_t i = 0; i < out.count; ++i) {
        out.levels.push_back(std::make_unique<PlanningLevel>());
        if (!out.levels.back()->Read(in))
            return out;
    }
    out.whole = true;
    return out;
}

// Each expected line is [a.x, a.z, b.x, b.z], looked up through the index pair (2k, 2k + 1). Both
// ends must sit at the level's height.
void ExpectLines(MeshObject& mesh, const qvtest::JsonValue& expected, float height, const std::string& what) {
    const auto lines = expected.Items();
    ASSERT_EQ(mesh.mLineCount, lines.size()) << what;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::vector<double> ends = lines[k].Numbers();
        const Vector3& a = mesh.mPositions[mesh.mLineIndices[static_cast<int32_t>(2 * k)]];
        const Vector3& b = mesh.mPositions[mesh.mLineIndices[static_cast<int32_t>(2 * k + 1)]];
        EXPECT_EQ(a.x, ends[0]) << what << k;
        EXPECT_EQ(a.z, ends[1]) << what << k;
        EXPECT_EQ(b.x, ends[2]) << what << k;
        EXPECT_EQ(b.z, ends[3]) << what << k;
        EXPECT_EQ(a.y, height) << what << k;
        EXPECT_EQ(b.y, height) << what << k;
    }
}

TEST_F(PlanningLevelTest, SampleLevelsReadToTheGeneratorsValues) {
    const std::string bytes = qvtest::ReadFileBytes(SampleFile());
    const qvtest::JsonValue expected = qvtest::ExpectedValues(SampleFile());
    // The sample's length must match the one recorded with its expected values before any field is
    // compared.
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(expected["size"].Integer()));
    SampleRead read = ReadLevels(bytes);
    ASSERT_TRUE(read.whole);
    const auto levels = expected["levels"].Items();
    ASSERT_EQ(read.levels.size(), levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        const qvtest::JsonValue& e = levels[i];
        PlanningLevel& level = *read.levels[i];
        const float height = static_cast<float>(e["height"].Number());
        EXPECT_EQ(level.mLevelNumber, e["level_number"].Number());
        EXPECT_EQ(level.mHeight, height);
        ASSERT_EQ(level.GetFloor() != nullptr, e["has_floor"].Bool());
        if (level.GetFloor() != nullptr) {
            LitModel& floor = *level.GetFloorModel();
            EXPECT_EQ(std::string(floor.GetName().Text()), e["floor_name"].Text());
            EXPECT_EQ(std::string(level.GetDimmedFloorModel()->GetName().Text()),
                      e["dimmed_floor_name"].Text());
            const std::vector<double> positions = e["floor_positions"].Numbers();
            ASSERT_EQ(static_cast<std::size_t>(floor.mVertexRecords.Count()) * 3, positions.size());
            for (int32_t v = 0; v < floor.mVertexRecords.Count(); ++v) {
                EXPECT_EQ(floor.mVertexRecords[v].mPosition.x, positions[3 * v]);
                EXPECT_EQ(floor.mVertexRecords[v].mPosition.y, positions[3 * v + 1]);
                EXPECT_EQ(floor.mVertexRecords[v].mPosition.z, positions[3 * v + 2]);
            }
            ASSERT_EQ(floor.GetPartCount(), 1u);
            const ModelMesh& part = *floor.GetPart(0);
            const std::vector<int64_t> indices = e["floor_indices"].Integers();
            ASSERT_EQ(part.mTriangleCount * 3, indices.size());
            for (std::size_t c = 0; c < indices.size(); ++c)
                EXPECT_EQ(part.mModelIndices[static_cast<int32_t>(c)], indices[c]);
            const std::vector<double> colour = e["floor_colour"].Numbers();
            ExpectColour(part.mColours[0],
                         Colour(float(colour[0]), float(colour[1]), float(colour[2]), float(colour[3])),
                         "floor");
            // Whatever colour the floor holds, its dimmed copy takes the dimmed floor colour from
            // the table.
            ExpectColour(level.GetDimmedFloorModel()->GetPart(0)->mColours[0],
                         ColourOf("QVC_PMAP_DIMMED_NAV_FLOOR"), "dimmed floor");
            const std::vector<double> centre = e["floor_centre"].Numbers();
            EXPECT_FLOAT_EQ(level.GetFloorCentre().x, centre[0]);
            EXPECT_FLOAT_EQ(level.GetFloorCentre().y, centre[1]);
            EXPECT_FLOAT_EQ(level.GetFloorCentre().z, centre[2]);
        }
        ExpectLines(level.GetWallLines(), e["wall_lines"], height, "wall ");
        ExpectLines(level.GetWindowLines(), e["window_lines"], height, "window ");

        const auto icons = e["icons"].Items();
        ASSERT_EQ(level.GetIconCount(), icons.size());
        for (std::size_t k = 0; k < icons.size(); ++k) {
            Actor& icon = *level.GetIcon(static_cast<uint32_t>(k));
            EXPECT_EQ(std::string(icon.GetName().Text()), icons[k]["actor_name"].Text());
            Transform world = icon.GetWorldTransform();
            const std::vector<double> p = icons[k]["position"].Numbers();
            const std::vector<double> r = icons[k]["rotation"].Numbers();
            const std::vector<double> s = icons[k]["scale"].Numbers();
            EXPECT_EQ(world.GetPosition().x, float(p[0]));
            EXPECT_EQ(world.GetPosition().y, float(p[1]));
            EXPECT_EQ(world.GetPosition().z, float(p[2]));
            const Quaternion& q = world.GetRotation();
            EXPECT_EQ(q.x, float(r[0]));
            EXPECT_EQ(q.y, float(r[1]));
            EXPECT_EQ(q.z, float(r[2]));
            EXPECT_EQ(q.w, float(r[3]));
            EXPECT_EQ(world.GetScale().x, float(s[0]));
            EXPECT_EQ(world.GetScale().y, float(s[1]));
            EXPECT_EQ(world.GetScale().z, float(s[2]));
        }
    }

    // Written again and read once more, the levels give the same bytes.
    std::string again;
    // The written levels carry no count, so the count is put back in front before reading them
    // again.
    std::string twice;
    for (auto& level : read.levels)
        again += Written(*level);
    SampleRead reread = ReadLevels(qvtest::ByteBuilder().U32(read.count).Str() + again);
    ASSERT_TRUE(reread.whole);
    for (auto& level : reread.levels)
        twice += Written(*level);
    // The second write is compared with the first write, not with the sample bytes.
    EXPECT_EQ(twice, again);
}

TEST_F(PlanningLevelTest, ACutSampleKeepsEveryPartReadBeforeTheCut) {
    const std::string bytes = qvtest::ReadFileBytes(SampleFile());
    const qvtest::JsonValue expected = qvtest::ExpectedValues(SampleFile());
    const auto levels = expected["levels"].Items();
    ASSERT_EQ(levels.size(), 3u);
    mModels.GetModel(FileName("stairUpIcon.dob"), true);
    // Every length from empty up to one byte short of the file.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        qvtest::LogCapture quiet;
        SampleRead read = ReadLevels(bytes.substr(0, cut));
        ASSERT_FALSE(read.whole);
        for (std::size_t i = 0; i < read.levels.size(); ++i) {
            const qvtest::JsonValue& e = levels[i];
            PlanningLevel& level = *read.levels[i];
            // True once the cut reaches the byte offset the expected values give for that key,
            // meaning that part of the level lies wholly before the cut.
            const auto at = [&](const char* key) {
                return cut >= static_cast<std::size_t>(e[key].Integer());
            };
            // A level that ended before the cut was read whole, icons included.
            if (at("end")) {
                EXPECT_EQ(level.GetIconCount(), e["icons"].Items().size());
                continue;
            }
            // The level being read when the bytes ran out.
            ASSERT_EQ(i + 1, read.levels.size());
            // The level number is expected only once both leading floats, 8 bytes, lie before the
            // cut.
            const bool numbers = cut >= static_cast<std::size_t>(e["start"].Integer()) + 8;
            EXPECT_EQ(level.mLevelNumber, numbers ? e["level_number"].Number() : 0.0);
            EXPECT_EQ(level.GetFloor() != nullptr, e["has_floor"].Bool() && at("floor_end"));
            EXPECT_EQ(level.GetWallLineCount(), at("walls_end") ? int(e["wall_lines"].Items().size()) : 0);
            EXPECT_EQ(level.GetWindowLines().mLineCount,
                      at("windows_end") ? e["window_lines"].Items().size() : 0u);
            // The icon section comes last, so a partial level has no icons.
            EXPECT_EQ(level.GetIconCount(), 0u);
        }
    }
}

// The sample's levels read over memory (whose fields are decoded where they lie) or over a
// string stream (field by field): whether each level read, where the bytes stopped, the stream's
// state and everything kept, as the level writes it back.
struct RoadRead {
    std::vector<bool> read;
    std::vector<std::string> written;
    std::streamoff stoppedAt = 0;
    std::ios::iostate state = std::ios::goodbit;
};

// The same bytes are read either through a MemoryStreamBuffer or a stringbuf. The count is read
// first, then levels while the stream stays good. Each result is noted with the level's written
// bytes, prefixed "(refused) " when Write fails.
RoadRead ReadOverRoad(const std::string& bytes, bool overMemory) {
    MemoryStreamBuffer memory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::stringbuf text(bytes, std::ios::in | std::ios::binary);
    std::istream in(overMemory ? static_cast<std::streambuf*>(&memory) : &text);
    RoadRead out;
    BoundedReader reader(in);
    uint32_t count = 0;
    if (reader.Read(count)) {
        for (uint32_t i = 0; i < count && in.good(); ++i) {
            PlanningLevel level;
            out.read.push_back(level.Read(in));
            std::ostringstream written(std::ios::binary);
            const bool wrote = level.Write(written);
            out.written.push_back((wrote ? "" : "(refused) ") + written.str());
        }
    }
    // The position is asked of the buffer, since tellg gives -1 once the stream has failed.
    out.stoppedAt = static_cast<std::streamoff>(in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in));
    out.state = in.rdstate();
    return out;
}

TEST_F(PlanningLevelTest, OverMemoryAndOverAStreamEveryCutAndEveryDamagedByteReadsAlike) {
    const std::string bytes = qvtest::ReadFileBytes(SampleFile());
    ASSERT_FALSE(bytes.empty());
    mModels.GetModel(FileName("stairUpIcon.dob"), true);
    qvtest::LogCapture quiet;
    const auto expectAlike = [](const std::string& input) {
        const RoadRead stream = ReadOverRoad(input, false);
        const RoadRead memory = ReadOverRoad(input, true);
        EXPECT_EQ(memory.read, stream.read);
        EXPECT_EQ(memory.written, stream.written);
        EXPECT_EQ(memory.stoppedAt, stream.stoppedAt);
        EXPECT_EQ(memory.state, stream.state);
        return memory.read;
    };
    const std::vector<bool> whole = expectAlike(bytes);
    // The whole sample reads as three good levels.
    EXPECT_EQ(whole, std::vector<bool>(3, true));
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        expectAlike(bytes.substr(0, cut));
    }
    // A byte set to 0xFF or 0x7F: counts past the end, indices past their tables, lying sizes.
    for (const char value : {'\xFF', '\x7F'}) {
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            SCOPED_TRACE("byte " + std::to_string(at) + " set to " + std::to_string(int(value)));
            std::string damaged = bytes;
            damaged[at] = value;
            expectAlike(damaged);
        }
    }
}

// Compared bit for bit, so -0 against 0 or different NaN bits count as a difference.
bool SameBits(const BoundingSphere& a, const BoundingSphere& b) {
    return std::memcmp(&a, &b, sizeof(BoundingSphere)) == 0;
}

// The corners only: a box begins with its class's table pointer.
bool SameBits(const BoundingBox& a, const BoundingBox& b) {
    return std::memcmp(&a.min, &b.min, sizeof(Vector3)) == 0 &&
           std::memcmp(&a.max, &b.max, sizeof(Vector3)) == 0;
}

// A floor read from the cache leaves its part vertex lists to its first use: its bounds are the
// ones of the same bytes read with the lists, to the bit, and the lists its first use makes are
// the same lists.
TEST_F(PlanningLevelTest, AFloorReadLeavesItsListsToItsFirstUseWithTheBoundsOfOneReadWithThem) {
    const std::string bytes = qvtest::ReadFileBytes(SampleFile());
    SampleRead read = ReadLevels(bytes);
    ASSERT_TRUE(read.whole);
    int floors = 0;
    for (std::unique_ptr<PlanningLevel>& level : read.levels) {
        LitModel* floor = level->GetFloorModel();
        if (floor == nullptr)
            continue;
        ++floors;
        // Right after the read, the part vertex lists are not yet built.
        EXPECT_EQ(floor->mBuilt, 0);
        // The floor model's bytes follow the number, the height, the floor byte and the size.
        const std::string written = Written(*level);
        uint32_t size = 0;
        // Level number (4), height (4) and floor byte (1) give offset 9 for the size, and the
        // model bytes start at 13.
        std::memcpy(&size, written.data() + 9, sizeof(size));
        std::istringstream in(written.substr(13, size), std::ios::binary);
        // Read with bounds, this model builds its lists at once and is the reference.
        LitModel eager(RenderBatchContainer::WithoutRecords{});
        ASSERT_TRUE(eager.ReadWithBounds(in));
        ASSERT_EQ(eager.mBuilt, 1);
        EXPECT_TRUE(SameBits(floor->mLocalSphere, eager.mLocalSphere));
        EXPECT_TRUE(SameBits(floor->mVertexBox, eager.mVertexBox));
        ASSERT_EQ(floor->GetPartCount(), eager.GetPartCount());
        for (uint32_t p = 0; p < eager.GetPartCount(); ++p)
            EXPECT_TRUE(SameBits(floor->GetPart(p)->mLocalSphere, eager.GetPart(p)->mLocalSphere));

        // Asking for the floor is its first use, and that builds the lists.
        ASSERT_NE(level->GetFloor(), nullptr);
        EXPECT_EQ(floor->mBuilt, 1);
        for (uint32_t p = 0; p < eager.GetPartCount(); ++p) {
            SCOPED_TRACE("part " + std::to_string(p));
            const RenderBatchContainer& made = floor->GetPart(p)->mBatch;
            const RenderBatchContainer& expected = eager.GetPart(p)->mBatch;
            ASSERT_EQ(made.mVertexCount, expected.mVertexCount);
            for (uint32_t v = 0; v < expected.mVertexCount; ++v) {
                const RenderVertex& a = made.mVertices[static_cast<int32_t>(v)];
                const RenderVertex& b = expected.mVertices[static_cast<int32_t>(v)];
                EXPECT_EQ(a.mSourceIndex, b.mSourceIndex);
                // The two models hold different arrays, so offsets from each array's start are
                // compared, not pointers.
                EXPECT_EQ(a.mTransformed - floor->mVertexRecords.Items(),
                          b.mTransformed - eager.mVertexRecords.Items());
            }
            const uint32_t corners = eager.GetPart(p)->mTriangleCount * 3;
            for (uint32_t k = 0; k < corners; ++k)
                EXPECT_EQ(made.mFaceVertices[static_cast<int32_t>(k)] - made.mVertices.Items(),
                          expected.mFaceVertices[static_cast<int32_t>(k)] - expected.mVertices.Items());
        }
    }
    // The sample holds at least two levels with floors.
    EXPECT_GE(floors, 2);
}

TEST_F(PlanningLevelTest, LyingSizesAndCountsAreRefusedBeforeAnythingIsAllocated) {
    PlanningLevel source;
    source.mLevelNumber = 5.0f;
    source.AddWallLine({0, 0, 0}, {1, 0, 1}, 0.0f);
    source.FinishLines();
    source.BuildFloors(SquareFloor(0.0f));
    ASSERT_TRUE(source.AddIcon("stairUpIcon.dob", {1, 2, 3}, Quaternion(), {1, 1, 1}));
    const std::string good = Written(source);
    const std::size_t floorSizeAt = 9;
    // The icon section counted back from the end: section size, count and name length, 12 name
    // bytes, then 10 floats for position, rotation and scale.
    const std::size_t iconSectionAt = good.size() - (4 + 4 + 4 + 12 + 10 * 4);
    const std::size_t iconCountAt = iconSectionAt + 4;
    const std::size_t nameCountAt = iconCountAt + 4;

    struct Case {
        const char* what;
        std::size_t at;
        uint32_t value;
        bool floor;
        int walls;
    };
    // A bad floor size loses the floor and everything after it, but the level number read earlier
    // stays. A bad icon section keeps the floor and wall but refuses the read with no icons.
    const Case cases[] = {
        {"good control", 0, 0, true, 1},
        {"floor size past the end", floorSizeAt, 0x7FFFFFF0u, false, 0},
        {"floor size short of the model", floorSizeAt, 100, false, 0},
        {"icon section past the end", iconSectionAt, 0xFFFFFFF0u, true, 1},
        {"icon section too small for its count", iconSectionAt, 3, true, 1},
        {"icon count past the section", iconCountAt, 0x40000000u, true, 1},
        {"icon name past the end", nameCountAt, 0xFFFFFF00u, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        // The value is written little-endian over four bytes at its offset, and offset 0 leaves
        // the control untouched.
        if (c.at != 0)
            for (int b = 0; b < 4; ++b)
                bytes[c.at + b] = static_cast<char>((c.value >> (8 * b)) & 0xFF);
        std::istringstream in(bytes, std::ios::binary);
        PlanningLevel level;
        qvtest::LogCapture quiet;
        EXPECT_EQ(level.Read(in), c.at == 0);
        EXPECT_EQ(level.mLevelNumber, 5.0f);
        EXPECT_EQ(level.GetFloor() != nullptr, c.floor);
        EXPECT_EQ(level.GetWallLineCount(), c.walls);
        EXPECT_EQ(level.GetIconCount(), c.at == 0 ? 1u : 0u);
    }

    // A negative icon count reads as no icons.
    std::string bytes = good.substr(0, iconSectionAt);
    // A section of size 4 holding the count -3.
    bytes += qvtest::ByteBuilder().U32(4).I32(-3).Str();
    std::istringstream in(bytes, std::ios::binary);
    PlanningLevel level;
    EXPECT_TRUE(level.Read(in));
    EXPECT_EQ(level.GetIconCount(), 0u);
}

} // namespace
