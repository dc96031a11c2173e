/*
 * Decodes a simulation cache held in memory by moving a cursor, mAt, forward through the bytes up
 * to mEnd and appending every value to the caller's Cache. File fixes the order of sections: a
 * header, then each room (flags, floors, walls, levels, planning levels, voxel grid), then portal
 * cell lists, transition lines and level links. Each room's level count is kept by name while
 * rooms are read, so that the links at the end can be matched to their rooms. Every reader returns
 * false as soon as a field would run past mEnd, and that failure passes straight up to File. The
 * Cache's names are views into the bytes, so the buffer must outlive the Cache that holds them.
 */
#pragma once

// The plain decoding of a simulation cache file, the baseline of SimCacheBench: every field of
// every record decoded little-endian, each count checked against the bytes left, into flat arrays
// (one per kind of record); no objects, no names looked up, no validation beyond the bounds. It
// follows the file's layout on its own and refuses a level with an own floor model (the generated
// levels have none).
#include "foundation/BoundedReader.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plaincache {

// In the file a floor takes 2 + 4 + 4 + 4 + 36 + 3 = 53 bytes, the per-item minimum that Room
// passes to Count; the fields are read one by one, so the struct's padding plays no part.
struct Floor {
    uint16_t id;
    float top;
    float bottom;
    uint32_t flags;
    float edges[9];
    uint8_t inside[3];
};

// In the file a wall takes 2 + 60 + 16 + 12 + 8 = 98 bytes, the minimum that Room passes to Count.
struct Wall {
    uint16_t flags;
    float box[15]; // min, max, start, end, direction, normal
    float plane[4];
    float line[3];
    float normal2[2];
};

// The four names read between ends and line are skipped and not stored here.
struct Line {
    uint32_t kind;
    int32_t id;
    float height;
    uint8_t ladder;
    float ends[4];
    float line[3];
    float normal[2];
    float floorPoints[6];
    int32_t pathPoints[2];
};

// Every number of the file, in file order within each array.
struct Cache {
    // Each view stops at the name field's first zero byte and points into the decoded buffer.
    std::vector<std::string_view> names; // views into the bytes
    std::vector<uint8_t> flags;          // room flags, grid and voxel flags, point flags, ...
    std::vector<float> roomPoints;       // point pairs, level boxes, hidden levels, planning numbers
    std::vector<Floor> floors;
    std::vector<Wall> walls;
    std::vector<uint16_t> levelIndices; // levels' floor and wall indices
    std::vector<float> grids;           // grid fields and cell corners
    std::vector<int32_t> gridCounts;    // grid columns, rows and the cells' list counts
    std::vector<uint16_t> cellIndices;  // every grid cell's wall, floor and point lists
    std::vector<float> nodes;           // path-node positions
    std::vector<int32_t> neighbourNodes;
    std::vector<float> neighbourCosts;
    std::vector<float> points; // path points: position, two edges
    std::vector<int32_t> connectionPoints;
    std::vector<float> connectionLengths;
    std::vector<int32_t> connectionLines;
    std::vector<float> meshFloats; // planning levels' floor models and line meshes, icons
    std::vector<uint16_t> meshIndices;
    std::vector<uint32_t> meshWords;
    std::vector<int32_t> voxelCounts;
    std::vector<float> voxelBoxes;
    std::vector<uint16_t> voxelIndices;
    std::vector<int32_t> portalCells;
    std::vector<Line> lines;
    std::vector<uint32_t> lineIds; // level links
    // Only counts read through Count land here; grid list counts go to gridCounts, and the
    // neighbour, connection, voxel, layer and icon counts are not stored.
    std::vector<uint32_t> counts;  // every other count, in order
};

class Decoder {
public:
    // The bytes are read in place and out is only appended to, so decoding twice into one Cache
    // stacks both files.
    Decoder(const unsigned char* bytes, size_t size, Cache& out)
        : mAt(bytes), mEnd(bytes + size), mOut(out) {}

    // The whole file: header, rooms, the map's portal count of portal records, lines, level links;
    // false unless it reads whole and ends at the last byte.
    bool File(uint32_t portals) {
        float version = 0.0f;
        uint32_t word = 0;
        uint32_t rooms = 0;
        // The float and the word of the header are read without any check; each room must be at
        // least one byte.
        if (!Get(version) || !Get(word) || !Count(rooms, 1))
            return false;
        // If a room name repeats, the later room's level count replaces the earlier one.
        std::unordered_map<std::string_view, uint32_t> levelsOf;
        levelsOf.reserve(rooms);
        for (uint32_t i = 0; i < rooms; ++i) {
            std::string_view name;
            uint32_t levels = 0;
            if (!Room(name, levels))
                return false;
            levelsOf[name] = levels;
        }
        // The portal count comes from the caller, not the file, and each portal has two counted
        // lists of three-int groups.
        for (uint32_t i = 0; i < portals; ++i) {
            if (!Items(mOut.portalCells, 3) || !Items(mOut.portalCells, 3))
                return false;
        }
        uint32_t lines = 0;
        if (!Count(lines, 1))
            return false;
        mOut.lines.reserve(lines);
        for (uint32_t i = 0; i < lines; ++i) {
            if (!TransitionLine())
                return false;
        }
        // This second room count, for the level links, is independent of the first.
        if (!Count(rooms, 1))
            return false;
        for (uint32_t i = 0; i < rooms; ++i) {
            std::string_view name;
            if (!Name(name))
                return false;
            const auto found = levelsOf.find(name);
            if (found == levelsOf.end())
                return false;
            // Each level of the named room has one counted list of line ids; a name that matches
            // no room fails the file.
            for (uint32_t k = 0; k < found->second; ++k) {
                if (!Items(mOut.lineIds, 1))
                    return false;
            }
        }
        // Any bytes left over make the whole decode fail.
        return mAt == mEnd;
    }

private:
    template <typename T>
    bool Get(T& value) {
        // When the check fails, mAt stays where it was.
        if (static_cast<size_t>(mEnd - mAt) < sizeof(T))
            return false;
        value = LittleEndianAt<T>(mAt);
        mAt += sizeof(T);
        return true;
    }

    template <typename T, size_t N>
    bool All(T (&values)[N]) {
        for (T& value : values) {
            if (!Get(value))
                return false;
        }
        return true;
    }

    template <typename T>
    bool Put(std::vector<T>& out) {
        T value;
        if (!Get(value))
            return false;
        out.push_back(value);
        return true;
    }

    // n fields of T appended to out.
    template <typename T>
    bool Array(std::vector<T>& out, uint64_t n) {
        // Array copies raw bytes into the vector, which holds only on a little-endian host; the
        // assertion stops the build anywhere else.
        static_assert(std::endian::native == std::endian::little, "fields are copied as they lie");
        // Dividing the bytes left, rather than multiplying n, keeps the test from overflowing; for
        // example, 10 bytes left allow at most 2 floats.
        if (n > static_cast<size_t>(mEnd - mAt) / sizeof(T))
            return false;
        const size_t have = out.size();
        out.resize(have + n);
        std::memcpy(out.data() + have, mAt, n * sizeof(T));
        mAt += n * sizeof(T);
        return true;
    }

    // A u32 count of items of at least itemSize bytes each.
    bool Count(uint32_t& count, uint64_t itemSize) {
        // A count is refused when even items of minimum size could not fit; for example, 100 bytes
        // left with itemSize 53 allow at most 1 floor.
        if (!Get(count) || count > static_cast<size_t>(mEnd - mAt) / itemSize)
            return false;
        mOut.counts.push_back(count);
        return true;
    }

    // A u32 count, then that many groups of `per` fields of T.
    template <typename T>
    bool Items(std::vector<T>& out, uint64_t per) {
        uint32_t count = 0;
        // Example: Items(portalCells, 3) with a count of 2 reads 6 int32 values, 24 bytes.
        return Count(count, sizeof(T) * per) && Array(out, uint64_t{count} * per);
    }

    bool Name(std::string_view& name) {
        uint32_t size = 0;
        // size covers the whole field, which is skipped in full even when its zero byte comes
        // early.
        if (!Get(size) || size > static_cast<size_t>(mEnd - mAt))
            return false;
        // The text ends at the first zero byte.
        const auto* text = reinterpret_cast<const char*>(mAt);
        name = std::string_view(text, strnlen(text, size));
        mOut.names.push_back(name);
        mAt += size;
        return true;
    }

    bool Room(std::string_view& name, uint32_t& levels) {
        uint8_t flag = 0;
        if (!Name(name) || !Get(flag))
            return false;
        mOut.flags.push_back(flag);
        // A first flag of zero is followed by two more stored bytes, any other value by one; the
        // next byte says whether 6 room points follow.
        if ((flag == 0 && !Put(mOut.flags)) || !Put(mOut.flags) || !Get(flag))
            return false;
        mOut.flags.push_back(flag);
        if (flag != 0 && !Array(mOut.roomPoints, 6))
            return false;
        uint32_t count = 0;
        if (!Count(count, 53))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            Floor floor;
            if (!Get(floor.id) || !Get(floor.top) || !Get(floor.bottom) || !Get(floor.flags))
                return false;
            if (!All(floor.edges))
                return false;
            if (!All(floor.inside))
                return false;
            mOut.floors.push_back(floor);
        }
        if (!Count(count, 98))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            Wall wall;
            if (!Get(wall.flags))
                return false;
            if (!All(wall.box))
                return false;
            if (!All(wall.plane))
                return false;
            if (!All(wall.line))
                return false;
            if (!All(wall.normal2))
                return false;
            mOut.walls.push_back(wall);
        }
        // levels also goes back to File for the level links.
        if (!Count(levels, 1))
            return false;
        for (uint32_t i = 0; i < levels; ++i) {
            if (!Level())
                return false;
        }
        // A planning level is at least 9 bytes: 2 floats and the hasFloor byte.
        if (!Items(mOut.roomPoints, 1) || !Count(count, 9))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            if (!PlanningLevel())
                return false;
        }
        return VoxelGrid();
    }

    bool Level() {
        std::string_view name;
        // The second name overwrites the first view, though both stay in names; the two u16 lists
        // are the level's floor and wall indices.
        if (!Name(name) || !Name(name) || !Array(mOut.roomPoints, 6) || !Items(mOut.roomPoints, 1) ||
            !Items(mOut.levelIndices, 1) || !Items(mOut.levelIndices, 1))
            return false;
        uint32_t own = 0;
        if (!Get(own) || own != 0)
            return false;
        int32_t columns = 0;
        int32_t rows = 0;
        if (!Array(mOut.grids, 6) || !Get(columns) || !Get(rows) || !Put(mOut.flags))
            return false;
        // Limiting the grid to 16 by 16 keeps columns * rows at 256 or fewer.
        if (columns < 0 || rows < 0 || columns > 16 || rows > 16)
            return false;
        mOut.gridCounts.push_back(columns);
        mOut.gridCounts.push_back(rows);
        // Each cell has three int32-counted u16 lists, walls, floors and points, then 4 floats.
        for (int32_t cell = 0; cell < columns * rows; ++cell) {
            for (int list = 0; list < 3; ++list) {
                int32_t count = 0;
                if (!Get(count) || count < 0 || !Array(mOut.cellIndices, static_cast<uint64_t>(count)))
                    return false;
                mOut.gridCounts.push_back(count);
            }
            if (!Array(mOut.grids, 4))
                return false;
        }
        uint32_t count = 0;
        // A path node is at least 16 bytes: 3 floats and its neighbour count.
        if (!Count(count, 16))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            int32_t neighbours = 0;
            // Each neighbour is 8 bytes, an int32 node and a float cost, checked against the bytes
            // left before the loop.
            if (!Array(mOut.nodes, 3) || !Get(neighbours) || neighbours < 0 ||
                static_cast<uint64_t>(neighbours) > static_cast<size_t>(mEnd - mAt) / 8)
                return false;
            for (int32_t k = 0; k < neighbours; ++k) {
                if (!Put(mOut.neighbourNodes) || !Put(mOut.neighbourCosts))
                    return false;
            }
        }
        // A path point is 7 floats and a flag byte, 29 bytes.
        if (!Count(count, 29))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            if (!Array(mOut.points, 7) || !Put(mOut.flags))
                return false;
        }
        // A connection is at least 16 bytes: its point count, a length and two line ints.
        if (!Count(count, 16))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            int32_t n = 0;
            if (!Get(n) || n < 0 || !Array(mOut.connectionPoints, static_cast<uint64_t>(n)) ||
                !Put(mOut.connectionLengths) || !Put(mOut.connectionLines) || !Put(mOut.connectionLines))
                return false;
        }
        return true;
    }

    // A drawable's name, user value, flags, spheres and render attributes, then the coloured
    // mesh's flags and colour layers.
    bool ColouredMesh() {
        std::string_view name;
        uint32_t count = 0;
        // Each attribute is at least 8 bytes, a kind word and one value word.
        if (!Name(name) || !Put(mOut.meshWords) || !Array(mOut.flags, 3) || !Array(mOut.meshFloats, 8) ||
            !Count(count, 8))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t kind = 0;
            if (!Get(kind))
                return false;
            mOut.meshWords.push_back(kind);
            // Kinds 1, 4, 5, 9, 10 and 11 carry one word, 12 a name and 12 bytes, and 13 a word
            // and 5 floats; any other kind has no known size and fails.
            if (kind == 1 || kind == 4 || kind == 5 || kind == 9 || kind == 10 || kind == 11) {
                if (!Put(mOut.meshWords))
                    return false;
            } else if (kind == 12) {
                if (!Name(name) || !Array(mOut.flags, 12))
                    return false;
            } else if (kind == 13) {
                if (!Put(mOut.meshWords) || !Array(mOut.meshFloats, 5))
                    return false;
            } else {
                return false;
            }
        }
        return Array(mOut.flags, 2) && ColourLayers();
    }

    bool ColourLayers() {
        uint32_t vertices = 0;
        uint32_t layers = 0;
        // Example: 10 vertices and 2 layers give 40 floats of vertex data and 40 of colour layers;
        // Array checks each product against the bytes left.
        return Count(vertices, 16) && Array(mOut.meshFloats, uint64_t{vertices} * 4) && Get(layers) &&
               Array(mOut.meshFloats, uint64_t{vertices} * layers * 2);
    }

    bool LineMesh() {
        uint32_t lines = 0;
        // After the coloured mesh come counted float triples, then a count of lines, each two u16
        // indices, 4 bytes.
        return ColouredMesh() && Items(mOut.meshFloats, 3) && Count(lines, 4) &&
               Array(mOut.meshIndices, uint64_t{lines} * 2);
    }

    bool FloorModel() {
        uint32_t count = 0;
        // Each record is one word and 7 floats, 32 bytes; a part's triangle is 4 floats and 6 u16
        // indices, 28 bytes.
        if (!ColouredMesh() || !Count(count, 32))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            if (!Put(mOut.meshWords) || !Array(mOut.meshFloats, 7))
                return false;
        }
        uint32_t parts = 0;
        if (!Count(parts, 1))
            return false;
        for (uint32_t i = 0; i < parts; ++i) {
            uint32_t vertices = 0;
            uint32_t layers = 0;
            uint32_t triangles = 0;
            if (!ColouredMesh() || !Count(vertices, 16) || !Array(mOut.meshFloats, uint64_t{vertices} * 4) ||
                !Get(layers) || !Array(mOut.meshFloats, uint64_t{vertices} * layers * 2) ||
                !Array(mOut.meshFloats, uint64_t{vertices} * 3) || !Count(triangles, 28) ||
                !Array(mOut.meshFloats, uint64_t{triangles} * 4) ||
                !Array(mOut.meshIndices, uint64_t{triangles} * 6))
                return false;
        }
        // Each part ends up with one trailing flag byte.
        return Array(mOut.flags, parts);
    }

    bool PlanningLevel() {
        uint8_t hasFloor = 0;
        if (!Array(mOut.roomPoints, 2) || !Get(hasFloor))
            return false;
        mOut.flags.push_back(hasFloor);
        // Only the value 1 means that a floor model follows; any other value is treated as none.
        if (hasFloor == 1) {
            uint32_t size = 0;
            if (!Count(size, 1))
                return false;
            // Count has bounded size by the bytes left, so end stays inside the buffer; a model
            // that reads past end fails.
            const unsigned char* end = mAt + size;
            // The section's size bounds the model; what it leaves unread is passed over.
            if (!FloorModel() || mAt > end)
                return false;
            mAt = end;
        }
        uint32_t size = 0;
        if (!LineMesh() || !LineMesh() || !Count(size, 1))
            return false;
        const unsigned char* end = mAt + size;
        uint32_t icons = 0;
        // A section under 4 bytes cannot hold its icon count.
        if (size < 4 || !Get(icons))
            return false;
        // Each icon is a name and 10 floats; whatever the section leaves after them is skipped at
        // the end.
        for (uint32_t i = 0; i < icons; ++i) {
            std::string_view name;
            if (!Name(name) || !Array(mOut.meshFloats, 10))
                return false;
        }
        if (mAt > end)
            return false;
        mAt = end;
        return true;
    }

    bool VoxelGrid() {
        int32_t counts[3] = {0, 0, 0};
        if (!Get(counts[0]) || !Get(counts[1]) || !Get(counts[2]) || !Array(mOut.voxelBoxes, 6))
            return false;
        mOut.voxelCounts.insert(mOut.voxelCounts.end(), counts, counts + 3);
        if (counts[0] < 0 || counts[1] < 0 || counts[2] < 0)
            return false;
        // Each cell needs at least 4 bytes for its two u16 counts; for example, 4 by 4 by 2 gives
        // 32 cells and needs 128 bytes or more.
        const uint64_t cells = uint64_t(counts[0]) * uint64_t(counts[1]) * uint64_t(counts[2]);
        if (cells > static_cast<size_t>(mEnd - mAt) / 4)
            return false;
        for (uint64_t i = 0; i < cells; ++i) {
            for (int list = 0; list < 2; ++list) {
                uint16_t count = 0;
                if (!Get(count) || !Array(mOut.voxelIndices, count))
                    return false;
            }
        }
        return Put(mOut.flags);
    }

    bool TransitionLine() {
        Line line;
        std::string_view name;
        // The name read here and the four below are skipped; only the numbers go into the Line.
        if (!Get(line.kind) || !Name(name) || !Get(line.id) || !Get(line.height) || !Get(line.ladder))
            return false;
        if (!All(line.ends))
            return false;
        for (int i = 0; i < 4; ++i) {
            if (!Name(name))
                return false;
        }
        if (!All(line.line))
            return false;
        if (!All(line.normal))
            return false;
        if (!All(line.floorPoints))
            return false;
        if (!Get(line.pathPoints[0]) || !Get(line.pathPoints[1]))
            return false;
        mOut.lines.push_back(line);
        return true;
    }

    // mAt only moves forward and never passes mEnd, one past the last byte.
    const unsigned char* mAt;
    const unsigned char* mEnd;
    Cache& mOut;
};

} // namespace plaincache
