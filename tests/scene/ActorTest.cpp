/*
 * Tests Actor's default state, its world transforms through parent chains, and its cache
 * invalidation and reparenting. They also cover the room and parent lists kept across destruction
 * and assignment, Dump's text, model placement, lights pushed while drawing, and the body's
 * Write/Read. Expected world matrices come from Eigen alone, in the row-vector convention the
 * engine's Matrix43 uses, and ExpectMatrix compares them with the engine's result. Place is the
 * only way the tests set a local placement, and it always invalidates right after, so the next
 * GetWorldTransform recomputes.
 */
#include "engine/scene/Actor.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/RenderObject.h"
#include "engine/scene/Room.h"
#include "renderer/Camera.h"
#include "renderer/Light.h"
#include "tests/scene/SceneRecorder.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace {

using RowMatrix = Eigen::Matrix4f;

// One uniform scale is kept here; Place copies it onto all three axes.
struct Placement {
    Vector3 position;
    Quaternion rotation;
    float scale;
};

// The placement as a 4x4 matrix for row vectors (p' = p·M), built with Eigen alone: the rows of
// the 3x3 part are the images of the axes, scaled; the last row is the translation.
RowMatrix ReferenceMatrix(const Placement& p) {
    // Eigen's quaternion constructor takes w first, while the engine's Quaternion is built x, y,
    // z, w (see RandomPlacement), so the fields are reordered here.
    const Eigen::Quaternionf q(p.rotation.w, p.rotation.x, p.rotation.y, p.rotation.z);
    const Eigen::Matrix3f columnRotation = q.normalized().toRotationMatrix();
    RowMatrix m = RowMatrix::Identity();
    // Eigen's rotation matrix is for column vectors; its transpose is the row-vector form, and
    // scaling each row scales each axis image.
    m.topLeftCorner<3, 3>() = p.scale * columnRotation.transpose();
    m(3, 0) = p.position.x;
    m(3, 1) = p.position.y;
    m(3, 2) = p.position.z;
    return m;
}

Placement RandomPlacement(std::mt19937& random) {
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    std::uniform_real_distribution<float> scale(0.5f, 2.0f);
    // Four uniform components, normalized, give a rotation; the first argument is w in Eigen's
    // order.
    Eigen::Quaternionf q(component(random), component(random), component(random), component(random));
    q.normalize();
    return {Vector3(coordinate(random), coordinate(random), coordinate(random)),
            Quaternion(q.x(), q.y(), q.z(), q.w()), scale(random)};
}

void Place(Actor& actor, const Placement& p) {
    // Writing through the reference leaves the cached world transform stale, so
    // InvalidateTransform must follow or a later query returns the old placement.
    actor.GetLocalTransform() = Transform(p.position, p.rotation, Vector3(p.scale, p.scale, p.scale));
    actor.InvalidateTransform();
}

void ExpectMatrix(const Transform& world, const RowMatrix& expected) {
    // GetMatrix is called on a copy, so the world transform handed in is left untouched.
    Transform copy(world);
    const Matrix43& m = copy.GetMatrix();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Relative tolerance with a floor: an expected 150 allows 0.015, an expected 0.3 still
            // allows 1e-4.
            const float tolerance = 1e-4f * std::max(1.0f, std::fabs(expected(r, c)));
            // Matrix43 holds four rows of three, row-major, so (r, c) is m[r*3+c]; for example,
            // world x translation (3, 0) is m[9]. The fourth column (0,0,0,1) is not compared.
            EXPECT_NEAR(m.m[r * 3 + c], expected(r, c), tolerance) << "row " << r << " column " << c;
        }
    }
}

TEST(Actor, ANewActorHasTheDefaults) {
    Actor actor;
    EXPECT_EQ(std::string(actor.GetName().Text()), "Unnamed");
    EXPECT_EQ(actor.mId, -1);
    EXPECT_EQ(actor.GetModel(), nullptr);
    EXPECT_EQ(actor.GetRoom(), nullptr);
    EXPECT_EQ(actor.GetParent(), nullptr);
    EXPECT_EQ(actor.mWorldDirty, 0);
    EXPECT_EQ(actor.mLit, 1);
    EXPECT_EQ(actor.mHidden, 0);
    EXPECT_EQ(actor.mDrawStamp, 0xFF000000u);
    EXPECT_EQ(actor.GetLightCount(), 0u);
    ExpectMatrix(actor.GetWorldTransform(), RowMatrix::Identity());
    EXPECT_EQ(std::string(Actor(String("Named")).GetName().Text()), "Named");
}

TEST(Actor, WorldTransformsOfRandomTreesAreTheProductsOfTheLocalMatrices) {
    // A fixed seed keeps every tree reproducible between runs.
    std::mt19937 random(20261214);
    for (int tree = 0; tree < 20; ++tree) {
        SCOPED_TRACE(tree);
        // A root, two children and two grandchildren under each child.
        std::vector<std::unique_ptr<Actor>> actors;
        // parents[i] is node i's parent, -1 for the root; each parent index is below its child's,
        // so expected[parents[i]] is ready when expected[i] is built.
        const std::vector<int> parents = {-1, 0, 0, 1, 1, 2, 2};
        std::vector<Placement> placements;
        for (int i = 0; i < 7; ++i) {
            actors.push_back(std::make_unique<Actor>());
            placements.push_back(RandomPlacement(random));
        }
        for (int i = 0; i < 7; ++i) {
            if (parents[i] >= 0)
                actors[parents[i]]->AddChild(actors[i].get());
            Place(*actors[i], placements[i]);
        }
        std::vector<RowMatrix> expected(7);
        for (int i = 0; i < 7; ++i)
            expected[i] = parents[i] < 0 ? ReferenceMatrix(placements[i])
                                         : RowMatrix(ReferenceMatrix(placements[i]) * expected[parents[i]]);
        // Leaves are queried first, so each grandchild's query must bring its ancestors up to date
        // itself.
        for (int i = 6; i >= 0; --i)
            ExpectMatrix(actors[i]->GetWorldTransform(), expected[i]);
    }
}

TEST(Actor, AParentMovedWithoutInvalidatingLeavesTheChildrensCachedPlacement) {
    Actor parent;
    Actor child;
    parent.AddChild(&child);
    Place(child, {Vector3(1.0f, 0.0f, 0.0f), Quaternion(), 1.0f});
    // m[9] is the world x translation: the child's 1 under an identity parent.
    EXPECT_FLOAT_EQ(Transform(child.GetWorldTransform()).GetMatrix().m[9], 1.0f);

    // The parent's local moves without any invalidation; the parent is then queried before the
    // child.
    parent.GetLocalTransform().SetPosition(10.0f, 0.0f, 0.0f);
    parent.GetWorldTransform();
    // The child's cache stands until the parent is invalidated.
    EXPECT_FLOAT_EQ(Transform(child.GetWorldTransform()).GetMatrix().m[9], 1.0f);
    parent.InvalidateTransform();
    // Once invalidated, the child recomputes: its 1 plus the parent's 10 gives 11.
    EXPECT_FLOAT_EQ(Transform(child.GetWorldTransform()).GetMatrix().m[9], 11.0f);
}

TEST(Actor, ReparentingKeepsTheWorldPlacementOnlyThroughDetach) {
    Actor first;
    Actor second;
    Actor child;
    Place(first, {Vector3(10.0f, 0.0f, 0.0f), Quaternion(), 1.0f});
    Place(second, {Vector3(0.0f, 5.0f, 0.0f), Quaternion(), 1.0f});
    first.AddChild(&child);
    Place(child, {Vector3(1.0f, 0.0f, 0.0f), Quaternion(), 1.0f});
    // Detach makes local the world placement (11, 0, 0); the new parent then adds its own.
    child.SetParent(&second);
    EXPECT_EQ(first.GetChildCount(), 0);
    ASSERT_EQ(second.GetChildCount(), 1);
    Transform world(child.GetWorldTransform());
    // x keeps the 11 taken from the first parent (10 + 1), and y gains the second parent's 5.
    EXPECT_FLOAT_EQ(world.GetMatrix().m[9], 11.0f);
    EXPECT_FLOAT_EQ(world.GetMatrix().m[10], 5.0f);
    // Detaching keeps the place in the world.
    child.SetParent(nullptr);
    Transform detached(child.GetWorldTransform());
    EXPECT_FLOAT_EQ(detached.GetMatrix().m[10], 5.0f);
    EXPECT_EQ(second.GetChildCount(), 0);
}

TEST(Actor, DestroyingAnActorLeavesNeitherItsRoomNorItsParentPointingAtIt) {
    Room room;
    Actor parent;
    Actor child;
    // Held on the heap so its destructor can run in mid-test through reset().
    auto marker = std::make_unique<Actor>(String("marker"));
    marker->SetRoom(&room);
    parent.AddChild(marker.get());
    marker->AddChild(&child);
    child.SetRoom(&room);
    // Both marker and child are registered in the room.
    ASSERT_EQ(room.mActors.Count(), 2u);

    marker.reset();
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(room.mActors.Count(), 1u);
    // The one actor left in the room list is the child.
    EXPECT_EQ(room.mActors.Head()->Item(), &child);
    // Its child is free and stands where it stood.
    EXPECT_EQ(child.GetParent(), nullptr);

    // A room that goes first leaves its actors without it.
    {
        Room shortLived;
        child.SetRoom(&shortLived);
        // Moving to another room takes the child out of the first room's list.
        EXPECT_EQ(room.mActors.Count(), 0u);
    }
    // The room went out of scope first, and the child's room pointer was cleared.
    EXPECT_EQ(child.GetRoom(), nullptr);
}

TEST(Actor, SettingTheSameRoomAgainMovesTheActorToTheEndOfTheList) {
    Room room;
    Actor a;
    Actor b;
    a.SetRoom(&room);
    b.SetRoom(&room);
    // Setting the room again moves a from the head to the back, so b ends up at the head.
    a.SetRoom(&room);
    ASSERT_EQ(room.mActors.Count(), 2u);
    EXPECT_EQ(room.mActors.Head()->Item(), &b);
    a.SetRoom(nullptr);
    b.SetRoom(nullptr);
    EXPECT_TRUE(room.mActors.IsEmpty());
}

TEST(Actor, AssignmentCopiesThePlacementButNotTheIdentity) {
    Room room;
    Actor parent;
    Actor source(String("source"));
    source.mId = 7;
    source.mUserValue = 9;
    source.mHidden = 1;
    source.SetRoom(&room);
    parent.AddChild(&source);
    Actor target;
    target.mId = 3;
    target.mLit = 0;
    // Name, room, parent, user value and hidden come over; id and lit stay the target's own.
    target = source;
    EXPECT_EQ(std::string(target.GetName().Text()), "source");
    EXPECT_EQ(target.GetRoom(), &room);
    // The target is added to the room list beside the source.
    EXPECT_EQ(room.mActors.Count(), 2u);
    EXPECT_EQ(target.GetParent(), &parent);
    // The parent's list still holds only the source, though the target names it as parent; the
    // last test builds on this.
    EXPECT_EQ(parent.GetChildCount(), 1);
    EXPECT_EQ(target.mId, 3);
    EXPECT_EQ(target.mLit, 0);
    EXPECT_EQ(target.mUserValue, 9u);
    EXPECT_EQ(target.mHidden, 1);
    Actor copy(source);
    // Copy construction, unlike assignment, takes the id and joins the room too.
    EXPECT_EQ(copy.mId, 7);
    EXPECT_EQ(room.mActors.Count(), 3u);
}

TEST(Actor, DumpWritesTheNameTheRoomsGeometryAndEveryChild) {
    Room room;
    room.mGeometry = std::make_unique<LitModel>();
    room.mGeometry->SetName("12");
    Actor actor(String("door"));
    Actor a;
    Actor b;
    actor.AddChild(&a);
    actor.AddChild(&b);
    std::ostringstream alone;
    actor.Dump(alone);
    std::ostringstream pointers;
    // Pointer text comes from the same stream formatting Dump uses, then is split at '|'.
    pointers << static_cast<const void*>(&a) << "|" << static_cast<const void*>(&b);
    const std::string pa = pointers.str().substr(0, pointers.str().find('|'));
    const std::string pb = pointers.str().substr(pointers.str().find('|') + 1);
    // With no room the room line ends after "= ". Each child line is "Child = ", the child's
    // index, then its pointer with no separator.
    EXPECT_EQ(alone.str(), "Actor [door]\n\tIn room  = \n\tChild = 0" + pa + "\n\tChild = 1" + pb + "\n");
    actor.DetachAllChildren();
    actor.SetRoom(&room);
    std::ostringstream inRoom;
    actor.Dump(inRoom);
    // In a room, the line names the room's geometry; with no children no Child lines follow.
    EXPECT_EQ(inRoom.str(), "Actor [door]\n\tIn room  = 12\n");
    actor.SetRoom(nullptr);
}

TEST(Actor, ModelPlacementFollowsTheWorldTransformBeyondTheTolerance) {
    RenderObject model;
    Actor actor;
    actor.SetModel(&model);
    Place(actor, {Vector3(1.0f, 2.0f, 3.0f), Quaternion(), 2.0f});
    actor.UpdateModelPlacement();
    EXPECT_EQ(model.mPosition.x, 1.0f);
    EXPECT_EQ(model.mScale, 2.0f);

    struct Case {
        const char* name;
        Vector3 position;
        bool moves;
    };
    // A z shift of 0.00005 is absorbed by the update's tolerance; 0.001 moves the model and
    // dirties its bounds.
    const Case cases[] = {
        {"unchanged", Vector3(1.0f, 2.0f, 3.0f), false},
        {"within the tolerance", Vector3(1.0f, 2.0f, 3.00005f), false},
        {"beyond it", Vector3(1.0f, 2.0f, 3.001f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same model position and clean bounds, so only that case's
        // placement decides.
        model.mPosition = Vector3(1.0f, 2.0f, 3.0f);
        model.mWorldBoundsDirty = 0;
        Place(actor, {c.position, Quaternion(), 2.0f});
        actor.UpdateModelPlacement();
        EXPECT_EQ(model.mWorldBoundsDirty, c.moves ? 1 : 0);
        EXPECT_EQ(model.mPosition.z, c.moves ? c.position.z : 3.0f);
    }

    // A quarter turn about y: the model's matrix is the transpose of the quaternion's.
    const float h = std::sqrt(0.5f);
    // With components x, y, z, w, (0, h, 0, h) is a quarter turn about y.
    Place(actor, {Vector3(1.0f, 2.0f, 3.0f), Quaternion(0.0f, h, 0.0f, h), 2.0f});
    actor.UpdateModelPlacement();
    Matrix3 rotation;
    rotation.FromQuaternion(Quaternion(0.0f, h, 0.0f, h));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(model.mRotationMatrix.m[r * 3 + c], rotation.m[c * 3 + r]);
    }

    // Placement by matrix: the matrix every time, and always stale bounds.
    model.mPlacementMode = RenderObject::kPlaceByMatrix;
    model.mWorldBoundsDirty = 0;
    actor.UpdateModelPlacement();
    EXPECT_EQ(model.mWorldBoundsDirty, 1);
    // m[12] and m[14] are the translation's x and z, from position (1, 2, 3).
    EXPECT_FLOAT_EQ(model.mMatrix.m[12], 1.0f);
    EXPECT_FLOAT_EQ(model.mMatrix.m[14], 3.0f);
}

// Notes what the light stack holds whenever it is drawn.
class StackModel : public RenderObject {
public:
    // Records the number of draws, the size of the light stack at draw time and the first light's
    // diffuse colour.
    void Draw(Camera& camera) override {
        ++mDraws;
        mLightsSeen = camera.LightCount();
        if (camera.LightCount() > 0)
            mDiffuseSeen = camera.GetLight(0)->mDiffuse;
    }
    int mDraws = 0;
    uint32_t mLightsSeen = 0;
    Colour mDiffuseSeen;
};

TEST(Actor, DrawingPushesTheAttachedLightsScaledAndGivesThemTheirColoursBack) {
    scenetest::RecordingRenderer renderer;
    // Start comes before any drawing through the recording renderer.
    renderer.Start();
    Camera camera;
    StackModel model;
    Actor actor;
    actor.SetModel(&model);
    actor.Draw(camera, 0);
    EXPECT_EQ(model.mDraws, 1);
    EXPECT_EQ(model.mLightsSeen, 0u);

    Light light;
    light.mDiffuse = Colour(0.5f, 0.25f, 1.0f, 1.0f);
    light.mAmbient = Colour(0.2f, 0.2f, 0.2f, 1.0f);
    // With scale 0.5 the diffuse seen is scaled: r 0.5 gives 0.25 and a 1.0 gives 0.5.
    actor.AddLight(&light, 0.5f, Colour(1.0f, 1.0f, 1.0f, 1.0f));
    actor.Draw(camera, 0);
    EXPECT_EQ(model.mLightsSeen, 1u);
    EXPECT_EQ(model.mDiffuseSeen.r, 0.25f);
    EXPECT_EQ(model.mDiffuseSeen.a, 0.5f);
    // After the draw the lights are popped again, the diffuse is restored (g back to 0.25) and the
    // ambient is left at 0.2.
    EXPECT_EQ(camera.LightCount(), 0u);
    EXPECT_EQ(light.mDiffuse.g, 0.25f);
    EXPECT_EQ(light.mAmbient.r, 0.2f);

    // Hidden: the lights still come and go, the model is not drawn.
    actor.mHidden = 1;
    actor.Draw(camera, 0);
    // The count stays at 2 from the earlier draw: hidden, the model is skipped.
    EXPECT_EQ(model.mDraws, 2);
    EXPECT_EQ(camera.LightCount(), 0u);
    EXPECT_EQ(light.mDiffuse.r, 0.5f);
}

TEST(Actor, TheBodyCarriesThePlacementAndNothingElse) {
    Actor source(String("source"));
    Place(source, {Vector3(1.0f, 2.0f, 3.0f), Quaternion(), 1.5f});
    source.mHidden = 1;
    std::ostringstream out;
    ASSERT_TRUE(source.Write(out));
    Actor parent;
    Actor target(String("target"));
    target.mId = 5;
    parent.AddChild(&target);
    std::istringstream in(out.str());
    // Read keeps the target's name, id and parent, takes hidden and the placement, and marks the
    // world transform dirty.
    ASSERT_TRUE(target.Read(in));
    // Read consumes the body exactly, leaving nothing in the stream.
    EXPECT_EQ(in.peek(), EOF);
    EXPECT_EQ(std::string(target.GetName().Text()), "target");
    EXPECT_EQ(target.mId, 5);
    EXPECT_EQ(target.GetParent(), &parent);
    EXPECT_EQ(target.mHidden, 1);
    EXPECT_EQ(target.mWorldDirty, 1);
    EXPECT_EQ(target.GetLocalTransform().GetPosition().y, 2.0f);
    // The body ends with the two flag bytes.
    EXPECT_EQ(out.str().substr(out.str().size() - 2), std::string("\x01\x01", 2));
}

} // namespace

namespace {

TEST(Actor, DetachingAllChildrenEndsWhenAChildsParentPointerWasCopiedFromElsewhere) {
    Actor first;
    Actor second;
    Actor child;
    Actor stranger;
    first.AddChild(&child);
    second.AddChild(&stranger);
    // Assignment copies the parent pointer without touching either child list: the child still
    // stands in the first list but names the second parent.
    child = stranger;
    ASSERT_EQ(first.GetChildCount(), 1);
    // DetachAllChildren still ends although the listed child names another parent, and the second
    // parent's list is left as it was.
    first.DetachAllChildren();
    EXPECT_EQ(first.GetChildCount(), 0);
    EXPECT_EQ(second.GetChildCount(), 1);
    EXPECT_EQ(second.GetChild(0), &stranger);
}

} // namespace
