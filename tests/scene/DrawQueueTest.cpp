/*
 * Tests the queues that a camera defers drawables into and later flushes. Each test places
 * drawables along the camera's +z axis, defers them with a placement and flushes them, then
 * compares a filtered slice of the recording renderer's log with the lines it expects.
 * NotingDrawable writes its line at draw time, so the log shows which lights the queue restored
 * around each entry. The fixture points the camera at its own DrawQueue in SetUp, and the bucketed
 * tests swap in a BucketedDrawQueue. The log keeps growing across calls, so most tests clear it
 * just before flushing.
 */
#include "engine/scene/DrawQueue.h"
#include "engine/scene/BucketedDrawQueue.h"
#include "engine/scene/Drawable.h"
#include "renderer/Light.h"
#include "renderer/LightManager.h"
#include "renderer/RenderAttribute.h"
#include "tests/scene/SceneRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using scenetest::CallLog;
using scenetest::Line;
using scenetest::LookAlongZ;
using scenetest::RecordingRenderer;

namespace {

// A drawable that notes, when the queue draws it, the lights on the camera's stack and the
// lights the renderer's light manager has on: "draw far | stack 1 2 | on 1 2".
class NotingDrawable : public Drawable {
public:
    // The world sphere is fixed at radius 1 around the given centre, and the queue orders entries
    // by its centre.
    NotingDrawable(CallLog& log, const char* name, const Vector3& centre) : mLog(log) {
        SetName(name);
        mWorldSphere = BoundingSphere(centre, 1.0f);
    }

    // The "on" part is empty when the renderer has no light manager.
    void DrawImmediate(Camera& camera) override {
        std::string line = std::string("draw ") + GetName().Text() + " | stack";
        for (uint32_t i = 0; i < camera.LightCount(); ++i)
            line += std::string(" ") + camera.GetLight(i)->mName.Text();
        line += " | on";
        std::vector<std::string> on;
        if (const LightManager* manager = gRenderer->GetLightManager()) {
            for (const Light* copy = manager->ColouredList(); copy != nullptr; copy = copy->mNext)
                on.emplace_back(copy->mSource->mName.Text());
        }
        // The names are sorted so the line does not depend on the order in which the manager links
        // its coloured list.
        std::sort(on.begin(), on.end());
        for (const std::string& name : on)
            line += ' ' + name;
        mLog.push_back(line);
    }

private:
    CallLog& mLog;
};

// Sets only the position and leaves the rest of the placement at its defaults.
DrawPlacement At(float x) {
    DrawPlacement placement;
    placement.mPosition = Vector3(x, 0, 0);
    return placement;
}

// The logged tail that follows the three position values for a placement made by At.
const std::string kUnturned = " 1 0 0 0 1 0 0 0 1 1";

// The SetWorldTransform line expected when an entry was deferred with At(x).
std::string Placed(float x) {
    return Line("Renderer.SetWorldTransform", {x, 0, 0}) + kUnturned;
}

// A camera at the origin looking along +z, near 10 and far 330: the bands of the bucketed
// queue are 10 units deep.
class DrawQueueTest : public ::testing::Test {
protected:
    // The managers are created before anything is drawn, because NotingDrawable reads the light
    // manager from gRenderer.
    void SetUp() override {
        renderer.CreateManagers(nullptr, 640, 480);
        LookAlongZ(camera, Vector3(0, 0, 0), 10.0f, 330.0f);
        camera.mDrawQueue = &queue;
        // The lights are named "1" to "4" so that log lines can refer to them by name.
        for (int i = 0; i < 4; ++i)
            lights[i].mName = std::to_string(i + 1).c_str();
    }

    // Each drawable is held by unique_ptr, so the reference returned and kept by the queue stays
    // valid when the vector grows, until drawables is cleared.
    NotingDrawable& Make(const char* name, float distance) {
        drawables.push_back(std::make_unique<NotingDrawable>(renderer.mLog, name, Vector3(0, 0, distance)));
        return *drawables.back();
    }

    CallLog Draws() const { return scenetest::Only(renderer.mLog, {"draw"}); }

    RecordingRenderer renderer;
    Camera camera;
    DrawQueue queue;
    Light lights[4];
    std::vector<std::unique_ptr<NotingDrawable>> drawables;
};

} // namespace

// An empty flush sends nothing to the renderer and leaves the camera's light stack as it was.
TEST_F(DrawQueueTest, FlushingAnEmptyQueueChangesNothing) {
    camera.PushLight(&lights[0]);
    renderer.mLog.clear();
    queue.Flush(camera);
    EXPECT_TRUE(renderer.mLog.empty());
    ASSERT_EQ(camera.LightCount(), 1u);
    EXPECT_EQ(camera.GetLight(0), &lights[0]);
}

TEST_F(DrawQueueTest, EntriesAreDrawnFarthestFirstEachWithItsOwnPlacement) {
    struct Case {
        const char* what;
        std::vector<float> distances;
        std::vector<std::string> order;
    };
    // Keys are squared distances. With ties the exchange sort never swaps the two tied entries
    // with each other, but moves them past others: 4a 1 4b 9 becomes 9 4b 4a 1.
    const Case cases[] = {
        {"keys 1, 9, 4", {1, 3, 2}, {"e0", "e1", "e2"}},
        {"ties", {2, 1, 2, 3}, {"e0", "e1", "e2", "e3"}},
        {"only equal keys", {2, 2, 2}, {"e0", "e1", "e2"}},
    };
    // Tracing the first case: distances 1, 3 and 2 give keys 1, 9 and 4, so the draw order is e1
    // (9), e2 (4), e0 (1).
    const std::vector<std::vector<std::string>> expected = {
        {"e1", "e2", "e0"}, {"e3", "e2", "e0", "e1"}, {"e0", "e1", "e2"}};
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.distances.size(); ++i) {
            // Entry i is placed at x = i, so each name's digit also gives its expected placement.
            const DrawPlacement placement = At(static_cast<float>(i));
            ASSERT_TRUE(camera.DeferDraw(Make(c.order[i].c_str(), c.distances[i]), &placement));
        }
        renderer.mLog.clear();
        camera.FlushDeferred();
        CallLog wanted;
        for (const std::string& name : expected[n]) {
            // name[1] − '0' recovers the index from "e0" to "e3", which works only for
            // single-digit indices.
            wanted.push_back(Placed(static_cast<float>(name[1] - '0')));
            wanted.push_back("draw " + name + " | stack | on");
        }
        EXPECT_EQ(scenetest::Only(renderer.mLog, {"Renderer.SetWorldTransform", "draw"}), wanted);
        // The flush empties the queue, so the next case starts with no entries left.
        EXPECT_EQ(queue.EntryCount(), 0u);
        // Clearing is only safe after the flush, because the queue holds references to these
        // drawables until then.
        drawables.clear();
    }
}

// A matrix placement is sent as one SetWorldMatrix call with all 16 values in stored order.
TEST_F(DrawQueueTest, AMatrixPlacementIsRecordedWhole) {
    DrawPlacement placement;
    placement.mMode = DrawPlacement::kByMatrix;
    for (int i = 0; i < 16; ++i)
        placement.mMatrix[i] = static_cast<float>(i);
    ASSERT_TRUE(camera.DeferDraw(Make("m", 5), &placement));
    // A placement with this mode is refused: DeferDraw returns false and "none" is never drawn.
    placement.mMode = 2;
    EXPECT_FALSE(camera.DeferDraw(Make("none", 5), &placement));
    renderer.mLog.clear();
    camera.FlushDeferred();
    EXPECT_EQ(
        scenetest::Only(renderer.mLog, {"Renderer.SetWorld", "draw"}),
        (CallLog{"Renderer.SetWorldMatrix 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", "draw m | stack | on"}));
}

TEST_F(DrawQueueTest, AnEntryIsLitByExactlyTheLightsOfItsDeferral) {
    camera.PushLight(&lights[0]);
    camera.PushLight(&lights[1]);
    camera.PushLight(&lights[2]);
    const DrawPlacement placement = At(0);
    // "three" is keyed 400 and "none" 100, so "three" is drawn first even though it was deferred
    // first.
    camera.DeferDraw(Make("three", 20), &placement);
    camera.PopLight();
    camera.PopLight();
    camera.PopLight();
    camera.DeferDraw(Make("none", 10), &placement);
    // Light 4 is pushed only after both deferrals, so it must light neither entry and must be the
    // only light left after the flush.
    camera.PushLight(&lights[3]);

    camera.FlushDeferred();

    EXPECT_EQ(Draws(), (CallLog{"draw three | stack 1 2 3 | on 1 2 3", "draw none | stack | on"}));
    ASSERT_EQ(camera.LightCount(), 1u);
    EXPECT_EQ(camera.GetLight(0), &lights[3]);
    // After the flush the manager has only the camera's current light on, not the entries' lights.
    ASSERT_EQ(renderer.GetLightManager()->ColouredCount(), 1u);
    EXPECT_EQ(renderer.GetLightManager()->ColouredList()->mSource, &lights[3]);
}

// Four pushed lights must come back in push order, not reversed by the save and restore around the
// entry.
TEST_F(DrawQueueTest, TheCameraGetsItsLightsBackInTheirOrder) {
    for (Light& light : lights)
        camera.PushLight(&light);
    const DrawPlacement placement = At(0);
    camera.DeferDraw(Make("lit", 20), &placement);
    camera.FlushDeferred();
    EXPECT_EQ(Draws(), (CallLog{"draw lit | stack 1 2 3 4 | on 1 2 3 4"}));
    std::string order;
    for (uint32_t i = 0; i < camera.LightCount(); ++i)
        order += std::string(camera.GetLight(i)->mName.Text()) + ' ';
    EXPECT_EQ(order, "1 2 3 4 ");
}

TEST_F(DrawQueueTest, EntriesDrawWithTheirRecordedStateAndTheCameraGetsItsOwnBack) {
    RenderStateManager& states = camera.GetRenderState();
    // Sends the camera's own state first, so the states pushed later are measured against it.
    camera.Apply();
    auto* z = new ZBufferAttribute;
    z->mWrite = 0;
    auto* noDither = new DitherAttribute;
    noDither->mValue = StateSwitch::Off;
    AttributeRef noDepthWrites(z);
    AttributeRef dither(noDither);
    RenderAttributeList first;
    first.Append(noDepthWrites.Get());
    RenderAttributeList second;
    second.Append(dither.Get());
    const DrawPlacement placement = At(0);

    states.Push(first);
    states.Apply();
    camera.DeferDraw(Make("far", 50), &placement);
    states.Pop(first);
    states.Push(second);
    states.Apply();
    camera.DeferDraw(Make("near", 20), &placement);
    states.Pop(second);

    // A snapshot of every requested slot, used to show that the flush puts the camera's requests
    // back unchanged.
    RenderAttribute* before[RenderAttribute::kTypeCount];
    for (uint32_t slot = 0; slot < RenderAttribute::kTypeCount; ++slot)
        before[slot] = states.Requested(slot);
    renderer.mLog.clear();
    camera.FlushDeferred();

    // Each entry sends what differs from the state in force, dithering (slot 4) before the
    // z-buffer (slot 14): when the near one was deferred, the pop had put the default z-buffer
    // state back in force.
    const CallLog expected = {
        Line("Renderer.SetDitherState", {0}),
        Line("Renderer.SetZBufferState", {1, 3, 0, 0, 0}),
        "draw far | stack | on",
        Line("Renderer.SetDitherState", {1}),
        Line("Renderer.SetZBufferState", {1, 3, 1, 0, 0}),
        "draw near | stack | on",
    };
    EXPECT_EQ(scenetest::Only(renderer.mLog, {"Renderer.SetZBuffer", "Renderer.SetDither", "draw"}),
              expected);
    for (uint32_t slot = 0; slot < RenderAttribute::kTypeCount; ++slot)
        EXPECT_EQ(states.Requested(slot), before[slot]) << "slot " << slot;
    // The next Apply sends the camera's own state again.
    renderer.mLog.clear();
    states.Apply();
    EXPECT_EQ(scenetest::Only(renderer.mLog, {"Renderer.SetZBuffer", "Renderer.SetDither"}),
              (CallLog{Line("Renderer.SetDitherState", {0})}));
}

// The sort key is read from the world sphere at flush time, while the placement is the one given
// to DeferDraw.
TEST_F(DrawQueueTest, AMovedDrawableIsSortedWhereItIsButDrawnWhereItWas) {
    NotingDrawable& mover = Make("mover", 10);
    NotingDrawable& still = Make("still", 20);
    const DrawPlacement there = At(7);
    const DrawPlacement here = At(1);
    camera.DeferDraw(mover, &there);
    camera.DeferDraw(still, &here);
    // Moving mover from 10 to 30 puts it beyond still at 20, so it is drawn first, yet it keeps
    // its recorded x of 7.
    mover.mWorldSphere.centre = Vector3(0, 0, 30);
    renderer.mLog.clear();
    camera.FlushDeferred();
    EXPECT_EQ(scenetest::Only(renderer.mLog, {"Renderer.SetWorldTransform", "draw"}),
              (CallLog{Placed(7), "draw mover | stack | on", Placed(1), "draw still | stack | on"}));
}

TEST_F(DrawQueueTest, ClearDropsTheEntriesAndEntriesAreReused) {
    const DrawPlacement placement = At(0);
    camera.DeferDraw(Make("dropped", 10), &placement);
    // Clearing drops the entry without drawing it, so only "kept" reaches the log.
    camera.ClearDeferred();
    EXPECT_EQ(queue.EntryCount(), 0u);
    camera.DeferDraw(Make("kept", 10), &placement);
    camera.FlushDeferred();
    EXPECT_EQ(Draws(), (CallLog{"draw kept | stack | on"}));
}

// Band takes a squared distance, as the queue's keys are, and returns a band from 0 to 31.
TEST(BucketedDrawQueue, BandsAreTenthsOfTheRangeRoundedAndKeptWithinTheQueue) {
    struct Case {
        float distance;
        float nearDistance;
        float farDistance;
        uint32_t band;
    };
    // near 10, far 330: (distance − 10) × 32 / 320 = (distance − 10) / 10.
    const Case cases[] = {
        {5, 10, 330, 0},     {10, 10, 330, 0},   {24, 10, 330, 1},   {26, 10, 330, 2},
        {170, 10, 330, 16},  {314, 10, 330, 30}, {320, 10, 330, 31}, {330, 10, 330, 31},
        {5000, 10, 330, 31}, {0, 10, 330, 0},    {50, 40, 40, 0},    {10, 40, 40, 0},
    };
    // Traces: 24 gives 1.4 and rounds to 1, and 26 gives 1.6 and rounds to 2; 5 gives −0.5 and is
    // held at 0; 5000 is held at 31; when near equals far, every distance gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " in " << c.nearDistance << ".." << c.farDistance);
        EXPECT_EQ(BucketedDrawQueue::Band(c.distance * c.distance, c.nearDistance, c.farDistance), c.band);
    }
    // A NaN key lands in band 0 rather than outside the bands.
    EXPECT_EQ(BucketedDrawQueue::Band(std::nanf(""), 10, 330), 0u);
}

TEST_F(DrawQueueTest, TheBucketedQueueDrawsBandsFarToNearAndFartherFirstWithinABand) {
    BucketedDrawQueue bucketed;
    camera.mDrawQueue = &bucketed;
    const DrawPlacement placement = At(0);
    // Bands: 3 → 0 (nearer than near), 12 → 0, 101 and 104 → 9, 99 → 9, 900 → 31 (beyond far),
    // 250 → 24. Within band 9: 104, 101, 99; within band 0: 12, then 3.
    const std::pair<const char*, float> entries[] = {{"a3", 3},     {"b101", 101}, {"c900", 900}, {"d12", 12},
                                                     {"e104", 104}, {"f250", 250}, {"g99", 99}};
    // The second round shows that the queue, once flushed, orders a fresh batch in the same way.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const auto& [name, distance] : entries)
            camera.DeferDraw(Make(name, distance), &placement);
        renderer.mLog.clear();
        camera.FlushDeferred();
        EXPECT_EQ(Draws(),
                  (CallLog{"draw c900 | stack | on", "draw f250 | stack | on", "draw e104 | stack | on",
                           "draw b101 | stack | on", "draw g99 | stack | on", "draw d12 | stack | on",
                           "draw a3 | stack | on"}));
        drawables.clear();
    }
}

TEST_F(DrawQueueTest, TheBucketedQueueKeepsEqualKeysInTheOrderTheyCame) {
    BucketedDrawQueue bucketed;
    camera.mDrawQueue = &bucketed;
    // With near equal to far every entry falls in band 0, so only the order within a band decides
    // the draw order.
    camera.mNear = camera.mFar = 50.0f;
    const DrawPlacement placement = At(0);
    for (const char* name : {"first", "second", "third"})
        camera.DeferDraw(Make(name, 60), &placement);
    camera.DeferDraw(Make("farther", 70), &placement);
    // "farther" (key 4900) comes before the three keys of 3600, which keep the order they were
    // deferred in.
    camera.FlushDeferred();
    EXPECT_EQ(Draws(), (CallLog{"draw farther | stack | on", "draw first | stack | on",
                                "draw second | stack | on", "draw third | stack | on"}));
}

// Global returns the same object on every call, and a newly built camera points its mDrawQueue at
// it.
TEST(DrawQueueGlobal, TheProgramWideQueueIsTheDefaultOfNewCameras) {
    DrawQueue& global = DrawQueue::Global();
    EXPECT_EQ(&DrawQueue::Global(), &global);
    Camera camera;
    EXPECT_EQ(camera.mDrawQueue, &global);
}
