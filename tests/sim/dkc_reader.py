#!/usr/bin/env python3
"""A reader of the simulation cache file (.DKC) written from its documented layout alone, without
the C++ readers: it walks every record of the file, fails unless it ends exactly at the file's
end, and prints the counts a test compares with the scene:

    rooms R portals P lines L
    room NAME levels N floors F walls W nodes N points P connections C planning P   (per room)
    end

Usage: dkc_reader.py FILE.DKC PORTALS    (the map's portal count, which frames the portal records)
"""
import struct
import sys


class Damaged(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if n < 0 or self.at + n > len(self.data):
            raise Damaged("cut short at offset %d (wanted %d bytes)" % (self.at, n))
        piece = self.data[self.at:self.at + n]
        self.at += n
        return piece

    def unpack(self, fmt):
        size = struct.calcsize("<" + fmt)
        return struct.unpack("<" + fmt, self.take(size))

    def u8(self):
        return self.unpack("B")[0]

    def u16(self):
        return self.unpack("H")[0]

    def u32(self):
        return self.unpack("I")[0]

    def i32(self):
        return self.unpack("i")[0]

    def f32(self, n=1):
        values = self.unpack("%df" % n)
        return values[0] if n == 1 else values

    def string(self):
        """u32 byte count, then the buffer; the text ends at the first zero byte."""
        raw = self.take(self.u32())
        return raw.split(b"\0", 1)[0].decode("cp1252")


# Render attributes as a drawable stores them after their type id: the body's byte size for the
# kinds a cache's line meshes and floor models carry.
def attribute(r):
    kind = r.u32()
    if kind in (1, 4, 5, 9, 10, 11):
        r.u32()
    elif kind == 12:
        r.string()
        r.take(12)
    elif kind == 13:
        r.u32()
        r.f32(5)
    else:
        raise Damaged("render attribute of kind %d at offset %d" % (kind, r.at - 4))


def drawable(r):
    r.string()           # name
    r.u32()              # user value
    r.take(3)            # three flag bytes
    r.f32(8)             # local and world spheres
    for _ in range(r.u32()):
        attribute(r)


def line_mesh(r):
    """A MeshObject: drawable, two flag bytes, colour layers, positions, line indices."""
    drawable(r)
    r.take(2)
    colours = r.u32()
    r.take(16 * colours)
    layers = r.u32()
    r.take(8 * colours * layers)
    positions = r.u32()
    r.take(12 * positions)
    lines = r.u32()
    r.take(4 * lines)


def planning_level(r):
    r.f32(2)
    has_floor = r.u8()
    if has_floor == 1:
        r.take(r.u32())   # the floor model, skipped by its byte count
    line_mesh(r)          # wall lines
    line_mesh(r)          # window lines
    r.take(r.u32())       # icon section


def grid(r):
    r.f32(6)
    columns = r.i32()
    rows = r.i32()
    r.u8()
    if columns < 0 or rows < 0 or columns > 16 or rows > 16:
        raise Damaged("grid of %d x %d cells" % (columns, rows))
    for _ in range(columns * rows):
        for _ in range(3):
            n = r.i32()
            if n > 0:
                r.take(2 * n)
        r.f32(4)


def level(r, counts):
    r.string()            # name
    r.string()            # room name
    r.f32(6)              # box
    r.take(4 * r.u32())   # planning-level numbers
    r.take(2 * r.u32())   # floor indices
    r.take(2 * r.u32())   # wall indices
    own = r.u32()
    if own:
        raise Damaged("own floor model: not walked by this reader")
    grid(r)
    nodes = r.u32()
    for _ in range(nodes):
        r.f32(3)
        n = r.i32()
        if n < 0:
            raise Damaged("negative neighbour count")
        r.take(8 * n)
    points = r.u32()
    r.take(29 * points)
    connections = r.u32()
    for _ in range(connections):
        n = r.i32()
        if n < 0:
            raise Damaged("negative connection count")
        r.take(4 * n)
        r.take(12)
    counts["nodes"] += nodes
    counts["points"] += points
    counts["connections"] += connections


def room_block(r):
    name = r.string()
    flag0 = r.u8()
    if flag0 == 0:
        r.u8()
    r.u8()
    if r.u8():
        r.f32(6)
    floors = r.u32()
    r.take(53 * floors)
    walls = r.u32()
    r.take(98 * walls)
    levels = r.u32()
    counts = {"nodes": 0, "points": 0, "connections": 0}
    for _ in range(levels):
        level(r, counts)
    r.take(4 * r.u32())   # hidden levels
    planning = r.u32()
    for _ in range(planning):
        planning_level(r)
    # voxel grid
    x, y, z = r.i32(), r.i32(), r.i32()
    r.f32(6)
    if min(x, y, z) < 0:
        raise Damaged("negative voxel count")
    for _ in range(x * y * z):
        r.take(2 * r.u16())
        r.take(2 * r.u16())
    r.u8()
    line = "room %s levels %d floors %d walls %d nodes %d points %d connections %d planning %d" % (
        name, levels, floors, walls, counts["nodes"], counts["points"], counts["connections"], planning)
    return line, name, levels


def transition_line(r):
    r.u32()
    r.string()
    r.i32()
    r.f32()
    r.u8()
    r.f32(4)
    for _ in range(4):
        r.string()
    r.f32(3 + 2 + 6)
    r.i32()
    r.i32()


def walk(data, portals):
    r = Reader(data)
    version = r.f32()
    if version != struct.unpack("<f", struct.pack("<f", 1.84))[0]:
        raise Damaged("version %r" % version)
    r.u32()
    rooms = r.u32()
    levels = {}
    room_lines = []
    for _ in range(rooms):
        line, name, count = room_block(r)
        room_lines.append(line)
        levels[name] = count
    # The portal records carry no count of their own: the map's portal count frames them.
    for _ in range(portals):
        r.take(12 * r.u32())
        r.take(12 * r.u32())
    line_count = r.u32()
    for _ in range(line_count):
        transition_line(r)
    if r.u32() != rooms:
        raise Damaged("level links of another room count")
    for _ in range(rooms):
        name = r.string()
        if name not in levels:
            raise Damaged("level links of room %s, which has no block" % name)
        for _ in range(levels[name]):
            r.take(4 * r.u32())
    if r.at != len(data):
        raise Damaged("%d bytes after the last record" % (len(data) - r.at))
    return rooms, line_count, room_lines


def main(argv):
    if len(argv) != 3 or not argv[2].isdigit():
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    portals = int(argv[2])
    try:
        rooms, lines, room_lines = walk(data, portals)
    except Damaged as e:
        print("damaged: %s" % e)
        return 1
    print("rooms %d portals %d lines %d" % (rooms, portals, lines))
    for line in room_lines:
        print(line)
    print("end")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
