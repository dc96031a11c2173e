#pragma once

#include "engine/scene/Scene.h"
#include "engine/sim/NameTable.h"
#include "foundation/String.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

class BoundedReader;
class FileName;
class FileBytes;
class FoundFile;
class Portal;
class SceneManager;
class LineConnectionList;
class SimLevel;
class SimObject;
class SimPortal;
class SimRoom;
class TransitionLine;
class VarnekMAPLoader;
class WallSegment;

// A transition line as the map stores it: a name and two ends, handed to the scene while the
// map's room data is read.
struct MapTransitionLine {
    String mName;
    Vector3 mEndA;
    Vector3 mEndB;
};

// The simulation side of a loaded level: the scene's rooms and portals found by name, the
// running number the map loader gives each room and portal, and the build that turns a freshly
// loaded map into the simulation world. It owns its rooms, portals and actors.
class SimScene : public Scene {
public:
    static constexpr int32_t kRoomSlots = 300;
    static constexpr int32_t kPortalSlots = 500;
    // The version float that leads the cache file beside the map.
    static constexpr float kCacheVersion = 1.84f;
    // Version float and the word after it.
    static constexpr uint64_t kCacheHeaderSize = 8;

    // Set by the command-line switch "-buildbinary". The cache is checked the same way either
    // way: a cache that is missing, unreadable, of another version or older than the map is
    // never read, and the rooms are built from the map.
    static bool sBuildBinary;

    explicit SimScene(const String& name);
    ~SimScene() override;

    SimRoom* FindRoom(const String& name) const { return mRoomTable.Find(name); }
    // FindRoom for a name given as its text (no zero byte inside), as a cache read holds it.
    SimRoom* FindRoomByText(std::string_view name) const { return mRoomTable.FindText(name); }
    // FindRoomByText for a name that is likely the one the room entered `order`-th was entered
    // under (a cache names the rooms in the order the map made them): while no name is held
    // twice, that room's slot answers for its own name without the index.
    SimRoom* FindRoomByText(std::string_view name, uint32_t order) const;
    // FindRoom for a walk that names rooms mostly in the order they were entered: the room
    // entered order-th, then the one after it, are tried first; order moves to the one that held
    // the name.
    SimRoom* FindRoomFrom(const String& name, uint32_t& order) const;
    // The same for a name given as its non-empty text, no zero byte inside.
    SimRoom* FindRoomByTextFrom(std::string_view name, uint32_t& order) const;
    // FindRoomByText while ReadCache reads the records after the room blocks: the block order-th,
    // then the one after it, are tried first (a block's text found the block's room); order moves
    // to the block that held the name.
    SimRoom* FindBlockRoom(std::string_view name, uint32_t& order) const;
    Portal* FindPortal(const String& name) const { return mPortalTable.Find(name); }
    // False, with a log line, when the table is full.
    bool EnterRoom(const String& name, SimRoom* room);
    bool EnterPortal(const String& name, Portal* portal) { return mPortalTable.Insert(name, portal); }

    // The number for the next room or portal the map loader creates.
    uint32_t TakeObjectId() { return mNextObjectId++; }

    // A transition line stored in the map: kept as read, and, while Build runs with a scene
    // manager, made into a line between the levels found 50 units to each side of its middle.
    // A line that finds no level on a side, the same level on both, or no floor is logged and
    // not made.
    void CreateTransitionLine(const String& name, const Vector3& endA, const Vector3& endB);
    const std::vector<MapTransitionLine>& GetMapTransitionLines() const { return mMapLines; }

    // The manager through which the map's lines find their levels; Build sets it while it reads
    // the map, and clears it after.
    void SetBuildManager(SceneManager* manager) { mBuildManager = manager; }
    // The lines of every portal whose name has no lower-case 't', in portal order.
    void CreatePortalTransitionLines();
    // The portal's line, when it has one, named after it and linked into its two levels and the
    // scene.
    void CreatePortalTransitionLine(SimPortal& portal);
    // The line through a portal that is not flat, with the levels found beside it in its first
    // and second room (handed out even when no line is made); null when a level or a floor is
    // missing. The line is not linked into anything.
    static std::unique_ptr<TransitionLine> MakePortalLine(const SimPortal& portal, SimLevel*& first,
                                                          SimLevel*& second);
    // Stair icons where a line joins a stair or ramp level to another level, ladder icons at both
    // ends of every ladder line, on the planning levels of the rooms.
    void AddLevelChangeIcons();
    // The lines that are not windows, in id order.
    void CollectWalkableLines();

    // Null for an index outside the list.
    TransitionLine* GetTransitionLine(int32_t index) const;
    TransitionLine* GetWalkableLine(int32_t index) const;
    int32_t GetTransitionLineCount() const { return static_cast<int32_t>(mLines.size()); }
    int32_t GetWalkableLineCount() const { return static_cast<int32_t>(mWalkableLines.size()); }
    // Takes the line and gives it its id, the index it gets; -1, with nothing taken, when the ids
    // would pass the largest int32.
    int32_t AddTransitionLine(std::unique_ptr<TransitionLine> line);
    // Deletes every line; the levels must be emptied of them by the caller.
    void ClearTransitionLines();

    // Completes the simulation world of a map the loader has just loaded: the rooms' boxes, their
    // simulation data from the cache beside the map when it is current and whole, otherwise from
    // the map (then also the transition lines, floor plans, icons, navigation graph and a new
    // cache), the objects placed into their rooms and cells, the doors onto their portals, the
    // light dump and every voxel cell's two main lights. The texture directory, when given, joins
    // the renderer's search paths first.
    void Build(SceneManager* manager, VarnekMAPLoader* loader, const FileName& mapPath, bool placeObjects,
               const String* texturePath = nullptr);

    // The body of the cache file (rooms, portals, transition lines, level links); the header is
    // written and read by Build. ReadCache checks every count, name and index and stops, with a
    // log line, at the first that does not fit, or when bytes are left over.
    bool WriteCache(SceneManager* manager, std::ostream& out);
    bool ReadCache(SceneManager* manager, BoundedReader& in);
    // Header and body into a new file renamed over the old one; false, with a log line, when it
    // cannot be written.
    bool WriteCacheFile(SceneManager* manager, const FileName& cacheName);
    // Opens the cache and reads its header when it is present, not older than the map, at least
    // a header long and of this version; the reason it is not used is logged otherwise (except
    // when there is no cache at all). The stream is positioned after the header; null when the
    // cache is not used. The file is read whole into `file`.
    static std::istream* OpenCache(const FileName& cacheName, const FileName& mapPath, FileBytes& file);
    // What a cache read half-way may have left in the rooms and portals is dropped.
    void ClearCacheData();

    // Each object the scene manager placed in a room by name goes into that room.
    void PlaceObjectsInRooms(SceneManager& manager);
    // Door objects within 10 units of a door portal are attached to it.
    void AttachDoorsToPortals();
    // The light dump beside the map: the ambient colour and each room's lights; then the
    // scene's vertex lighting.
    void ReadLightDump(const FileName& mapPath);
    // The same, given the dump as Build found it once.
    void ReadLightDump(const FoundFile& dump);
    // Every voxel cell's two strongest lights: read from the room light file beside the map when
    // the rooms came from the cache and the file is not older than the light dump; otherwise, or
    // when the file does not match the rooms and their cells, computed and the file rewritten.
    void LoadRoomLightPairs(const FileName& mapPath, bool rebuild, const FoundFile& dump);
    // False, with a log line, unless the file names every room once with its whole cell count.
    bool ReadRoomLightFile(const FoundFile& lightFile);
    bool WriteRoomLightFile(const FileName& lightName);

    // The navigation graph of every walkable level, in five passes over all rooms in room order
    // and their levels in order: nodes, connections, compaction, line connections, wall points.
    void GenerateNavigationGraph(SceneManager* manager);
    void GeneratePathNodes(SceneManager* manager);
    void ConnectPathNodes();
    void CompactPathNodes();
    void BuildLineConnections();
    void GenerateWallPoints();
    // The passes over one level.
    void GenerateLevelPathNodes(SimLevel& level, SimRoom* room, SceneManager* manager);
    // A node 60 in front of the line's middle on the level's side, pushed clear of walls.
    void AddLineNode(TransitionLine& line, SimLevel& level);
    void AddWallEndNodes(const WallSegment& wall, SimLevel& level, SimRoom* room);
    void AddObjectCornerNodes(const SimObject& object, SimLevel& level, SimRoom* room);
    bool IsValidNodePosition(SimLevel& level, SimRoom* room, const Vector3& point);
    void ConnectLevelNodes(SimLevel& level);
    void CompactLevelNodes(SimLevel& level);
    // The stored walks between each pair of the level's passable lines.
    void BuildLevelLineConnections(SimLevel& level);
    // The shortest walk over the level's nodes from start to goal, stored in the list as the
    // connection of lines first and second with its length. False when none exists.
    bool FindLineConnection(int32_t start, int32_t goal, SimLevel& level, LineConnectionList& list,
                            int32_t first, int32_t second);
    void GenerateLevelWallPoints(SimLevel& level, SimRoom* room);
    bool AddWallPoint(SimLevel& level, SimRoom* room, const WallSegment& wall, const Vector3& point);

    const String& GetName() const { return mName; }
    const NameTable<SimRoom>& GetRoomTable() const { return mRoomTable; }
    const NameTable<Portal>& GetPortalTable() const { return mPortalTable; }

    // The word that follows the map's tag.
    uint32_t mHeaderWord = 0;
    uint32_t mSearchCounter = 0;
    uint32_t mCellMarkCounter = 0;

private:
    NameTable<SimRoom> mRoomTable{kRoomSlots};
    // The slot of each room entered, in the order entered (-1 for an empty name), and whether a
    // name was entered twice.
    std::vector<int32_t> mRoomSlots;
    bool mRoomNameHeldTwice = false;
    NameTable<Portal> mPortalTable{kPortalSlots};
    String mName;
    std::vector<MapTransitionLine> mMapLines;
    // A line's id is its index here.
    std::vector<std::unique_ptr<TransitionLine>> mLines;
    std::vector<TransitionLine*> mWalkableLines;
    // Set while Build runs: the levels of the map's lines are found through it.
    SceneManager* mBuildManager = nullptr;
    // While Build runs after a cache read: the name each room block was read under and the room it
    // found, in block order. The room light file names the rooms in the same order, and a name with
    // the same text finds the same room. The texts lie in the cache's bytes, which Build keeps until
    // it ends (in mCacheRoomNameStorage when the cache was not read over memory).
    std::vector<std::string_view> mCacheRoomNames;
    std::vector<String> mCacheRoomNameStorage;
    std::vector<SimRoom*> mCacheRooms;
    uint32_t mNextObjectId = 0;
};
