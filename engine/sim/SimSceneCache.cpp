#include "engine/scene/LitModel.h"
#include "engine/scene/Portal.h"
#include "engine/sim/CacheFields.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/TransitionLine.h"
#include "foundation/ExactCast.h"
#include "foundation/FileBytes.h"
#include "foundation/FileName.h"
#include "foundation/FoundFile.h"
#include "foundation/ReplacingFile.h"
#include "foundation/TableSlab.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

using simcache::Refuse;

namespace {

// The shortest room block: an empty name's count, the three flag bytes, the point-pair byte,
// the floor, wall, level and hidden counts, the planning-level count and an empty voxel grid.
constexpr uint64_t kMinRoomBlock = 4 + 3 + 1 + 4 * 4 + 4 + (12 + 24 + 1);
// The first slab chunk of the portals' cell lists, per portal: two lists of two cells.
constexpr size_t kPortalCellBytes = 2 * 32;
// The shortest transition-line record.
constexpr uint64_t kMinLineRecord = 4 + 4 + 4 + 4 + 1 + 16 + 4 * 4 + 12 + 8 + 24 + 8;

void LogCacheRefused(const FileName& cacheName, const char* why) {
    Log() << "SimScene::Build() - Cache " << cacheName << ' ' << why << ", building from .MAP\n";
    Log().Emit();
}

// The rooms one pass over the room blocks has taken: open addressing over a table made once, at
// least twice the size of the pass, so that taking a room allocates nothing. Beside each room its
// voxel-cell counts and the reach of its box may be noted while it is at hand, for the portals and
// lines that ask after them later.
class TakenRooms {
public:
    explicit TakenRooms(uint32_t count) {
        size_t size = 16;
        while (size < 2 * size_t{count})
            size *= 2;
        mSlots.assign(size, nullptr);
        mCounts.resize(size);
        mReaches.reserve(count);
    }
    // False when the room was taken before.
    bool Take(const SimRoom* simRoom) {
        const Room* room = simRoom;
        size_t slot = SlotOf(room);
        while (mSlots[slot] != nullptr) {
            if (mSlots[slot] == room)
                return false;
            slot = (slot + 1) & (mSlots.size() - 1);
        }
        mSlots[slot] = room;
        mCounts[slot].noted = false;
        mLast = slot;
        return true;
    }
    // The counts and reach of the room taken last.
    void Note(const int32_t counts[3], const simcache::RoomReach& reach) {
        std::copy(counts, counts + 3, mCounts[mLast].cells);
        mCounts[mLast].reach = mReaches.size();
        mReaches.push_back(reach);
        mCounts[mLast].noted = true;
    }
    // The reach noted for the room, else the reach of its box.
    simcache::RoomReach ReachOf(const SimRoom* simRoom) const {
        const size_t slot = NotedSlot(simRoom);
        return slot != kNone ? mReaches[mCounts[slot].reach] : simcache::RoomReach(simRoom->mBounds);
    }
    // The counts noted for the room; false when none were.
    bool NotedCounts(const Room* room, int32_t counts[3]) const {
        const size_t slot = NotedSlot(room);
        if (slot == kNone)
            return false;
        std::copy(mCounts[slot].cells, mCounts[slot].cells + 3, counts);
        return true;
    }
    void Clear() { std::fill(mSlots.begin(), mSlots.end(), nullptr); }

private:
    static constexpr size_t kNone = SIZE_MAX;

    // The slot of the room when something was noted for it, else kNone.
    size_t NotedSlot(const Room* room) const {
        if (room == nullptr)
            return kNone;
        for (size_t slot = SlotOf(room); mSlots[slot] != nullptr; slot = (slot + 1) & (mSlots.size() - 1)) {
            if (mSlots[slot] == room)
                return mCounts[slot].noted ? slot : kNone;
        }
        return kNone;
    }
    size_t SlotOf(const Room* room) const {
        return ((reinterpret_cast<uintptr_t>(room) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (mSlots.size() - 1);
    }

    struct Counts {
        int32_t cells[3] = {0, 0, 0};
        // Its place in mReaches.
        size_t reach = 0;
        bool noted = false;
    };
    std::vector<const Room*> mSlots;
    std::vector<Counts> mCounts;
    std::vector<simcache::RoomReach> mReaches;
    size_t mLast = 0;
};

// The room of the name, once: a room named twice in a block, or a name the scene lacks, fails.
// The block is the order-th, which names as a rule the room entered order-th.
// The name's text is taken into `name`, where it lies in the cache's bytes (in `storage` when the
// stream is not over memory), unless it is `earlier`'s text. The level-link blocks name
// the rooms in the order the room blocks did: where the name has the text `earlier` had, its room
// is `earlierRoom` without a second lookup (the scene's rooms do not change while the cache is
// read).
SimRoom* TakeRoom(SimScene& scene, BoundedReader& in, uint32_t order, TakenRooms& seen,
                  std::string_view& name, String& storage, std::string_view earlier = {},
                  SimRoom* earlierRoom = nullptr) {
    SimRoom* room = nullptr;
    // A name with the earlier text is passed over where it lies.
    if (earlierRoom != nullptr && simcache::SkipNameOf(in, earlier)) {
        room = earlierRoom;
        name = earlier;
    } else {
        if (!simcache::ReadNameView(in, name, storage)) {
            Refuse(in, "Room name cut short");
            return nullptr;
        }
        if (earlierRoom != nullptr && !name.empty() && name == earlier)
            room = earlierRoom;
        else if (!name.empty())
            room = scene.FindRoomByText(name, order);
    }
    if (room == nullptr) {
        Refuse(in, "Room ", name, " is not in the map");
        return nullptr;
    }
    // A set, not a scan of the rooms taken: a level of many rooms would compare every pair.
    if (!seen.Take(room)) {
        Refuse(in, "Room ", name, " is named twice");
        return nullptr;
    }
    return room;
}

// The voxel-cell counts of the room's grid along x, y and z.
void VoxelCounts(const Room* room, int32_t counts[3]) {
    const auto* simRoom = ExactOrDynamicCast<const SimRoom>(room);
    counts[0] = simRoom ? simRoom->mVoxelGrid.GetXCells() : 0;
    counts[1] = simRoom ? simRoom->mVoxelGrid.GetYCells() : 0;
    counts[2] = simRoom ? simRoom->mVoxelGrid.GetZCells() : 0;
}

// VoxelCounts, from the counts noted when the room's block was read where there are some.
void VoxelCounts(const TakenRooms& taken, const Room* room, int32_t counts[3]) {
    if (!taken.NotedCounts(room, counts))
        VoxelCounts(room, counts);
}

} // namespace

bool SimScene::WriteCache(SceneManager* /*manager*/, std::ostream& out) {
    ByteWriter writer(out);
    writer.Write(static_cast<uint32_t>(mRooms.Count()));
    for (Room* room : mRooms) {
        auto* simRoom = dynamic_cast<SimRoom*>(room);
        if (simRoom == nullptr)
            return false;
        WriteString(out, simcache::RoomName(simRoom));
        if (!simRoom->WriteCache(out) || !simRoom->WritePlanningLevels(out) || !simRoom->WriteVoxelGrid(out))
            return false;
    }
    for (Portal* portal : mPortals) {
        auto* simPortal = dynamic_cast<SimPortal*>(portal);
        if (simPortal == nullptr || !simPortal->WriteCache(out))
            return false;
    }
    writer.Write(static_cast<uint32_t>(GetTransitionLineCount()));
    for (int32_t i = 0; i < GetTransitionLineCount(); ++i) {
        if (!GetTransitionLine(i)->Write(out))
            return false;
    }
    writer.Write(static_cast<uint32_t>(mRooms.Count()));
    for (Room* room : mRooms) {
        auto* simRoom = static_cast<SimRoom*>(room);
        WriteString(out, simcache::RoomName(simRoom));
        if (!simRoom->WriteLevelLinks(out))
            return false;
    }
    return writer.Ok();
}

SimRoom* SimScene::FindBlockRoom(std::string_view name, uint32_t& order) const {
    for (uint32_t next = order; next < order + 2 && next < mCacheRooms.size(); ++next) {
        if (mCacheRooms[next] != nullptr && mCacheRoomNames[next] == name) {
            order = next;
            return mCacheRooms[next];
        }
    }
    return FindRoomByText(name);
}

bool SimScene::ReadCache(SceneManager* manager, BoundedReader& in) {
    uint32_t count = 0;
    if (!in.Read(count))
        return Refuse(in, "Room count missing");
    if (count != static_cast<uint32_t>(mRooms.Count()) || !in.Fits(count, kMinRoomBlock))
        return Refuse(in, "Cache holds ", count, " rooms, the map ", mRooms.Count());
    TakenRooms seen(count);
    // The names the room blocks found their rooms by, for the records that name the rooms again.
    std::vector<std::string_view>& takenNames = mCacheRoomNames;
    std::vector<SimRoom*>& takenRooms = mCacheRooms;
    takenNames.assign(count, std::string_view());
    takenRooms.assign(count, nullptr);
    // Names without a buffer until a stream not over memory needs one.
    mCacheRoomNameStorage.assign(count, String());
    for (uint32_t i = 0; i < count; ++i) {
        SimRoom* room = TakeRoom(*this, in, i, seen, takenNames[i], mCacheRoomNameStorage[i]);
        if (room == nullptr || !room->ReadCache(*this, in, takenNames[i]) || !room->ReadPlanningLevels(in) ||
            !room->ReadVoxelGrid(in))
            return false;
        takenRooms[i] = room;
        int32_t counts[3];
        VoxelCounts(room, counts);
        seen.Note(counts, simcache::RoomReach(room->mBounds));
    }

    // The portals' cell lists, a few cells each, are carved from one slab.
    TableSlab portalCells(static_cast<size_t>(mPortals.Count()) * kPortalCellBytes);
    for (Portal* portal : mPortals) {
        int32_t first[3];
        int32_t second[3];
        VoxelCounts(seen, portal->mFirstRoom, first);
        VoxelCounts(seen, portal->mSecondRoom, second);
        auto* simPortal = ExactOrDynamicCast<SimPortal>(portal);
        if (simPortal == nullptr)
            return Refuse(in, "Portal ", portal->mName, " is not a simulation portal");
        if (!simPortal->ReadCache(in, first, second, &portalCells))
            return false;
    }

    if (!in.Read(count) || !in.Fits(count, kMinLineRecord))
        return Refuse(in, "Transition-line count does not fit");
    ClearTransitionLines();
    // The count fits the bytes left, a record each at least.
    mLines.reserve(count);
    TransitionLine::RecordNames lineNames;
    lineNames.blocksOf = this;
    for (uint32_t i = 0; i < count; ++i) {
        auto line = std::make_unique<TransitionLine>(TransitionLine::NameFromRecord{});
        if (!line->Read(manager, in, lineNames) || !in.Ok())
            return Refuse(in, "Transition line ", i, " damaged");
        if (!line->mName.HasBuffer())
            line->mName = "";
        if (line->mId != static_cast<int32_t>(i) || line->mLevelA == nullptr || line->mLevelB == nullptr)
            return Refuse(in, "Transition line ", line->mName, " is not line ", i, " between two levels");
        const simcache::RoomReach reachA = seen.ReachOf(line->mLevelA->mRoom);
        const simcache::RoomReach reachB = seen.ReachOf(line->mLevelB->mRoom);
        if (!simcache::Finite(line->mHeight) || !simcache::Finite(line->mLine) ||
            !simcache::Finite(line->mNormal) || !reachA.Holds(line->mFloorPointA) ||
            !reachB.Holds(line->mFloorPointB) || !reachA.HoldsPlan(line->mStart) ||
            !reachA.HoldsPlan(line->mEnd))
            return Refuse(in, "Transition line ", line->mName, " lies outside its rooms");
        if (line->mPathPointA < -1 || line->mPathPointA >= line->mLevelA->PathNodeCount() ||
            line->mPathPointB < -1 || line->mPathPointB >= line->mLevelB->PathNodeCount())
            return Refuse(in, "Transition line ", line->mName, " names a path node its levels do not have");
        if (AddTransitionLine(std::move(line)) != static_cast<int32_t>(i))
            return Refuse(in, "Transition line ", i, " cannot be added");
    }

    if (!in.Read(count))
        return Refuse(in, "Level-link room count missing");
    if (count != static_cast<uint32_t>(mRooms.Count()))
        return Refuse(in, "Level links of ", count, " rooms, the map has ", mRooms.Count());
    seen.Clear();
    std::string_view name;
    String storage;
    for (uint32_t i = 0; i < count; ++i) {
        SimRoom* room = TakeRoom(*this, in, i, seen, name, storage, takenNames[i], takenRooms[i]);
        if (room == nullptr || !room->ReadLevelLinks(*this, in))
            return false;
    }
    if (!in.Ok())
        return Refuse(in, "Cache cut short");
    if (in.BytesLeft() != 0)
        return Refuse(in, in.BytesLeft(), " bytes after the last record");
    return true;
}

bool SimScene::WriteCacheFile(SceneManager* manager, const FileName& cacheName) {
    ReplacingFile file;
    if (!file.Open(cacheName.Text())) {
        Log() << "SimScene::Build() - Cannot create cache " << cacheName << '\n';
        Log().Emit();
        return false;
    }
    ByteWriter writer(file.Stream());
    writer.Write(kCacheVersion);
    writer.Write<uint32_t>(0);
    if (!writer.Ok() || !WriteCache(manager, file.Stream()) || !file.Commit()) {
        Log() << "SimScene::Build() - Cannot write cache " << cacheName << '\n';
        Log().Emit();
        return false;
    }
    return true;
}

std::istream* SimScene::OpenCache(const FileName& cacheName, const FileName& mapPath, FileBytes& file) {
    // Found once: asking whether it is there, its age and its bytes would search for it each time.
    const FoundFile cache(cacheName);
    if (!cache.Exists())
        return nullptr;
    if (cache.IsOlderThan(FoundFile(mapPath))) {
        LogCacheRefused(cacheName, "is older than the map");
        return nullptr;
    }
    std::istream* stream = cache.Open(file);
    if (stream == nullptr) {
        LogCacheRefused(cacheName, "cannot be opened");
        return nullptr;
    }
    BoundedReader in(*stream);
    float version = 0.0f;
    uint32_t word = 0;
    if (!in.Fits(kCacheHeaderSize, 1) || !in.Read(version) || !in.Read(word)) {
        LogCacheRefused(cacheName, "is shorter than its header");
        return nullptr;
    }
    if (version != kCacheVersion) {
        LogCacheRefused(cacheName, "is of another version");
        return nullptr;
    }
    return stream;
}

void SimScene::ClearCacheData() {
    mCacheRoomNames.clear();
    mCacheRoomNameStorage.clear();
    mCacheRooms.clear();
    for (Room* room : mRooms) {
        if (auto* simRoom = dynamic_cast<SimRoom*>(room))
            simRoom->ClearSimData();
    }
    ClearTransitionLines();
    for (Portal* portal : mPortals) {
        auto* simPortal = dynamic_cast<SimPortal*>(portal);
        if (simPortal == nullptr)
            continue;
        simPortal->mFirstCells.SetSize(0);
        simPortal->mSecondCells.SetSize(0);
    }
}
