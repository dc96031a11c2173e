#pragma once

#include "editor/planmap/PlanMapCamera.h"
#include "editor/planmap/PlanMapLevelSet.h"
#include "editor/planmap/PlanMapPlanningLevel.h"
#include "engine/scene/MeshObject.h"
#include "foundation/maths/Transform.h"
#include "mission/MEPlanMap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Actor;
class PathFinder;
class Camera;
class LitModel;
class PlanMapClock;
class Colour;
class PathPlan;
class PlanMapHost;
class SimPortal;
class TransitionLine;
struct Ray;
class SceneManager;
class SimLevel;
class SimRoom;

// The plan map's editing core without its window: it loads the map into its level set, makes
// the points of the mission's elements with their markers and connectors on the rooms' planning
// levels, links waypoints through the path finder, and keeps the current path, the selected
// point and the selected waypoint's action. The camera, drawing and mouse come with the editor;
// here the view only records where it was asked to go.
class MEPlanMapWidget : public MEPlanMap {
public:
    enum PathKind : int32_t { NoPath = 0, SinglePoint = 1, WaypointPath = 2, PointSet = 3, ZonePath = 4 };
    // The connector copies, in the order of the widget's table.
    enum PathColour : int32_t { NoPathColour = -1, BluePath = 0, GreenPath = 1, GoldPath = 2 };
    // The marker models, in the order of the widget's table.
    static const char* const kMarkerModels[9];
    static constexpr const char* kConnectorModel = "waypointConnect.qob";
    static constexpr const char* kZoneModel = "zone.dob";
    // Points stand this far above the floor point they were made for.
    static constexpr float kPointHeight = 10.0f;
    static constexpr float kConnectorHeight = 6.0f;
    static constexpr float kMinConnectorLength = 1.0f;
    static constexpr float kArcDepth = 20.0f;
    static constexpr float kFocusHeight = 30.0f;

    // Loads the map into the context's scene manager; a map that does not load leaves no levels.
    MEPlanMapWidget(PlanMapContext& context, const String& mapDirectory, const String& mapFile);
    MEPlanMapWidget(const MEPlanMapWidget&) = delete;
    MEPlanMapWidget& operator=(const MEPlanMapWidget&) = delete;
    // The points of the mission's elements must be gone first: their destructors leave the
    // planning levels that go with the widget.
    ~MEPlanMapWidget() override;

    // The mission model's side.
    void SetPointMode(int32_t mode) override { mPathKind = mode; }
    void SetCurrentPath(MEPlanMapPath* path) override;
    void UseGreenPathIcons() override;
    void UseGoldPathIcons() override;
    void UseBluePathIcons() override;
    void UseStartLocationIcon() override;
    void UseSpawnPointIcon() override;
    void UseLandmarkIcon() override;
    void UseZoneIcon(int32_t zoneKind) override;
    void UseNoIcon();
    MEPlanMapPoint* InsertPoint(const Vector3& position, float heading, bool keepHidden) override;
    void CreateZone(const Vector3& position, SimLevel* level) override;
    void EndZoneCreation() override { mDraggingPoint = false; }
    void MoveSelectedPoint(const Vector3& position, SimLevel* level) override;
    void MoveViewTo(const Vector3& position, float height) override;
    int32_t GetSelectedPointAction() override;
    void SetSelectedPointAction(int32_t action) override;
    void SetSelectedPointFacing(const Vector3& target) override;

    // The left click on a floor point of a level: the point after the selected waypoint, routed
    // through the path finder while it is on. Null when no route joins it (nothing is added).
    MEPlanMapPoint* AddPoint(const Vector3& position, SimLevel* level);
    MEPlanMapPoint* CreatePoint(const Vector3& position, bool keepHidden, SimLevel* level, float levelNumber);
    void LinkPoints(MEPlanMapPoint* a, MEPlanMapPoint* b);
    void AimConnectors(MEPlanMapPoint* p, const Vector3& target);
    bool FindPath(MEPlanMapPoint* a, MEPlanMapPoint* b);
    SimLevel* FindLevelForPoint(const Vector3& position);
    MEPlanMapPoint* AddRoutePoints(const PathPlan& plan, MEPlanMapPoint* previous, bool skipFirst,
                                   bool stopBeforeLast);
    void BuildRoutePoints(MEPlanMapPoint* a, MEPlanMapPoint* b, const PathPlan* start, const PathPlan* route,
                          const PathPlan* goal);
    void RemovePointsBetween(MEPlanMapPoint* from, MEPlanMapPoint* to, bool forward, bool relink);
    void DeletePathPoint(MEPlanMapPoint* p, bool relink);

    void SelectPoint(MEPlanMapPoint* p);
    void ShowPathMarkers();
    void ShowSelectedPoint();
    void HideSelectedPoint();
    void SelectNextPoint();
    void SelectPreviousPoint();
    void SelectFirstPoint();
    void SelectLastPoint();
    void DeleteSelectedPoint(bool forward);
    void UpdateSelectedMarkerModel();
    void UpdateActionIcon(MEPlanMapPoint* p);
    void ShowFocusMarker(MEPlanMapPoint* p);
    void SetPointFocus(MEPlanMapPoint* p, const Vector3& target, SimLevel* level);
    // Whether the selected point can take the action: a room action needs a portal of the
    // point's room within 125 units, a door breach a portal with a door within 100.
    bool CanSelectedPointHaveAction(int32_t action) const;
    // The door portal of the point's room within 100 units: its centre and the direction out of
    // the point's room through it. False when there is none.
    bool FindBreachDoor(const MEPlanMapPoint& p, Vector3& position, Vector3& direction) const;

    // ---- Mouse: the handlers read the position last given, in the view's pixels ----
    static constexpr float kPickDistanceSquared = 3025.0f;
    static constexpr float kLadderReach = 50.0f;
    void SetMousePosition(int32_t x, int32_t y) {
        mMouseX = x;
        mMouseY = y;
    }
    void OnLButtonDown();
    void OnLButtonUp();
    void OnRButtonDown();
    void OnRButtonUp();
    // True when the move was handled.
    bool OnMouseMove();
    // The floor under the mouse on the current level; with followTransitions a click on a stair
    // or near a ladder goes to the floor it leads to, and the view glides to that floor's level.
    bool PickPlanPoint(Vector3& position, Vector3& rayDirection, SimLevel*& level, bool followTransitions);
    // The pickable point of the current path whose marker lies nearest the ray, within 55 units.
    MEPlanMapPoint* PickPathPoint(const Vector3& position, const Vector3& rayDirection) const;
    // The line by which a stair level leads to an ordinary floor of another planning level, with
    // the stair level it leaves from; null when there is none.
    TransitionLine* FindStairExit(SimLevel* level, SimLevel*& from) const;
    // The mouse's ray from the eye, of unit length; false when the view has no direction there.
    bool MouseRay(Vector3& origin, Vector3& direction) const;

    // ---- Scene objects in the 3D view ----
    static constexpr float kSnapRotation = 1.570796326795f;
    static constexpr float kSelectDistance = 2000.0f;
    // The scene object the pages edit (a placed objective, emitter or touchplate), or null; the
    // view turns or glides to it.
    void SelectObject(Actor* object);
    void TranslateObject(int32_t dx, int32_t dy);
    void RotateObject(int32_t dx, int32_t dy);
    void ScaleObject(int32_t dx, int32_t dy);
    void ResetObjectTransform();
    void DropObjectToFloor();
    void LiftObject();
    void PlaceObject();
    bool PickObject(const Ray& ray, SimRoom*& room, Actor*& object);
    bool PickScenePoint(Vector3& point, Vector3& direction, SimLevel*& level);
    // Set when the widget moved the cursor itself: the next move is not the user's.
    bool mIgnoreNextMouseMove = false;
    bool IsDraggingObject() const { return mDraggingObject; }

    // The window that shows the plan map; null for none.
    void SetHost(PlanMapHost* host) { mHost = host; }
    PlanMapHost* GetHost() const { return mHost; }
    Actor* GetSelectedObject() const { return mSelectedObject; }

    // The level number a new point on the level takes: its first planning level, or on a stair
    // the first that differs from the reference level's first one.
    static float LevelNumberFor(const SimLevel* level, const SimLevel* reference);
    // The draw list of the room on the level of that number, or null.
    PlanMapPlanningLevel* GetPlanningLevel(const SimRoom* room, float levelNumber) const;
    // The height of the plan-map level of that number; the fallback when there is none.
    float LevelHeight(float levelNumber, float fallback) const;

    PlanMapLevelSet& GetLevelSet() { return mLevelSet; }
    SceneManager* GetSceneManager() const { return mLevelSet.GetSceneManager(); }
    MEPlanMapPath* GetCurrentPath() const { return mCurrentPath; }
    MEPlanMapPoint* GetSelectedPoint() const { return mSelectedPoint; }
    int32_t GetSelectedIndex() const { return mSelectedIndex; }
    int32_t GetPathKind() const { return mPathKind; }
    int32_t GetZoneKind() const { return mZoneKind; }
    bool IsDraggingPoint() const { return mDraggingPoint; }
    const String& GetCurrentMarker() const { return mCurrentMarker; }
    const String& GetCurrentConnector() const { return mCurrentConnector; }
    const std::vector<std::unique_ptr<PlanMapPlanningLevel>>& GetPlanningLevels() const {
        return mPlanningLevels;
    }

    // ---- Drawing ----
    // One frame: the blink of the selected point, the camera step, then the plan or the 3D view
    // through the renderer, presented at the end. Nothing without a renderer.
    void Render();
    void RenderPlan();
    void Render3D();
    // The plan map's models from the model manager: lit once, or coloured copies. Null when the
    // model does not load.
    LitModel* LoadMarkerModel(const String& name);
    LitModel* LoadIconModel(const String& name);
    LitModel* LoadConnectorModel(const Colour& colour);
    LitModel* LoadZoneModel(const Colour& colour);
    // The blue outline box drawn around the selected object in the 3D view, made on first use.
    void BuildSelectionBox();
    const MeshObject& GetSelectionBox() const { return mSelectionBox; }
    bool IsSelectionBoxBuilt() const { return mBoxBuilt; }

    // ---- The view (camera, keys and glides) ----
    void SetSize(int32_t width, int32_t height);
    void SetOrigin(int32_t x, int32_t y);
    // The viewport and projection from the size and origin; screenX and screenY are where the
    // plan window's client area lies on the screen. Drops the selected point.
    void SetupCamera(int32_t screenX = 0, int32_t screenY = 0);
    void ResetCamera();
    // The camera step of one frame, of the clock's frame time.
    void UpdateCamera();
    void PlaceCamera();
    // Between the plan view and the 3D view; back in the plan view a frame is drawn at once.
    void ToggleView();
    void OnForwardKey(bool pressed) { mView->OnKey(PlanMapCamera::ForwardKey, pressed); }
    void OnBackKey(bool pressed) { mView->OnKey(PlanMapCamera::BackKey, pressed); }
    void OnLeftKey(bool pressed) { mView->OnKey(PlanMapCamera::LeftKey, pressed); }
    void OnRightKey(bool pressed) { mView->OnKey(PlanMapCamera::RightKey, pressed); }
    void OnTurnRightKey(bool pressed) { mView->OnKey(PlanMapCamera::TurnRightKey, pressed); }
    void OnTurnLeftKey(bool pressed) { mView->OnKey(PlanMapCamera::TurnLeftKey, pressed); }
    void OnZoomInKey(bool pressed) { mView->OnKey(PlanMapCamera::ZoomInKey, pressed); }
    void OnZoomOutKey(bool pressed) { mView->OnKey(PlanMapCamera::ZoomOutKey, pressed); }
    void OnTiltDownKey(bool pressed) { mView->OnKey(PlanMapCamera::TiltDownKey, pressed); }
    void OnTiltUpKey(bool pressed) { mView->OnKey(PlanMapCamera::TiltUpKey, pressed); }
    void LevelUp() { mView->LevelUp(); }
    void LevelDown() { mView->LevelDown(); }
    void GoToLevel(float levelNumber) { mView->GoToLevel(levelNumber); }
    void GlideTo(const Vector3& position);
    void GlideToSelectedPoint();
    void ScaleWaypointModels();
    void ScaleIconModels();
    // The mouse look of the 3D view: (dx, dy) pixels from the view's centre.
    void MouseLook(int32_t dx, int32_t dy, bool fast) { mView->MouseLook(dx, dy, fast); }
    PlanMapCamera& GetView() { return *mView; }
    const PlanMapCamera& GetView() const { return *mView; }
    bool Is3D() const { return mView->mIs3D; }
    // Tick count and frame time; without a clock both stand at 0.
    void SetClock(PlanMapClock* clock) { mClock = clock; }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    int32_t GetOriginX() const { return mOriginX; }
    int32_t GetOriginY() const { return mOriginY; }

    // Where the click that places the pending object landed: the selected object takes the
    // point and the room of the level, and is no longer pending.
    void PlaceObjectAt(const Vector3& point, SimLevel* level);
    // Set by the pages that make a new object: the next left click in a room places it.
    bool resetObjectPending = false;

    // Where the view was last sent, and on which level height.
    Vector3 mViewTarget{0.0f, 0.0f, 0.0f};
    bool mFollowSelected = false;
    bool mUsePathFinder = true;
    Vector3 mWaypointScale{1.0f, 1.0f, 1.0f};
    float mConnectorScale = 2.5f;
    Vector3 mIconScale{1.0f, 1.0f, 1.0f};
    bool mShowAllRooms = false;
    bool mShowStatus = true;
    uint32_t mNextBlinkTick = 0;

private:
    // The position of the point's index in the current path, or -1.
    int32_t IndexOf(const MEPlanMapPoint* p) const;
    void InsertAfterSelected(MEPlanMapPoint* p);
    // Takes the point out of the current path, off its planning levels, and deletes it.
    void DestroyPoint(MEPlanMapPoint* p);
    void MoveViewToLevel(const Vector3& position, float levelNumber);
    // The camera with the mission's view settings.
    void CreateView();
    void LoadPlanMapModels();
    LitModel* LoadColouredCopy(const char* fileName, const Colour& colour);
    LitModel* ModelFor(const MEPlanMapModel& placed);
    void DrawPlanMapModel(const MEPlanMapModel& placed, Camera& camera);
    void DrawSelectionBox(Camera& camera);
    float PlanningHeight(const MEPlanMapPoint& p) const;

    PlanMapLevelSet mLevelSet;
    PlanMapContext& mContext;
    std::unique_ptr<PlanMapCamera> mView;
    PlanMapClock* mClock = nullptr;
    std::array<LitModel*, 9> mMarkerModels{};
    std::array<LitModel*, 3> mConnectorModels{};
    std::array<LitModel*, 4> mZoneModels{};
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mOriginX = 0;
    int32_t mOriginY = 0;
    std::unique_ptr<PathFinder> mPathFinder;
    std::vector<std::unique_ptr<PlanMapPlanningLevel>> mPlanningLevels;
    int32_t mPathKind = NoPath;
    int32_t mZoneKind = -1;
    String mCurrentMarker{""};
    String mCurrentConnector{""};
    // The coloured copy the next connectors are drawn with (0 blue, 1 green, 2 gold), -1 for none.
    int32_t mCurrentConnectorColour = NoPathColour;
    MEPlanMapPath* mCurrentPath = nullptr;
    MEPlanMapPoint* mSelectedPoint = nullptr;
    int32_t mSelectedIndex = 0;
    bool mDraggingPoint = false;
    PlanMapHost* mHost = nullptr;
    int32_t mMouseX = 0;
    int32_t mMouseY = 0;
    bool mDraggingObject = false;
    int32_t mDragStartX = 0;
    int32_t mDragStartY = 0;
    // The scene object the 3D view edits, or null.
    Actor* mSelectedObject = nullptr;
    Transform mBoxPlacement;
    MeshObject mSelectionBox;
    bool mBoxBuilt = false;
};
