"""Planning levels: the plan-map drawing of each room on each level, and the map's level list.

data/levels/sample_planning.bin    the planning levels of one room as its simulation cache stores
                                   them: a u32 count, then one record per level

A planning-level record, all fields little-endian:
    levelNumber f32, height f32, hasFloor u8,
    [floorSize u32, the floor model's LitModel body]  only when hasFloor is 1,
    the wall-line MeshObject body, the window-line MeshObject body,
    iconSectionSize u32 (the bytes after it), iconCount u32,
    iconCount records of: name (u32 count, the text and its NUL), position 3 f32,
    rotation 4 f32 (x, y, z, w), scale 3 f32.
A line mesh stores no shared vertices: line k joins vertices 2k and 2k + 1, both at the level's
height.

The map's chunk 24 body is the level list of the plan map: a u32 level count, then for each
level its number f32, its height f32, a u32 room count and the room names. chunk_body makes it
from the rooms' planning levels, level_list_body from a list of levels.

Beside the sample, sample_planning.bin.expected.json holds what a reader must find, with the
offsets at which each record's parts end, so that a test can cut the file anywhere and know
what must still have been read.
"""
import struct

from qvdata.common import data_dir, write_bytes, write_expected


def u8(v):
    return struct.pack("<B", v)


def u16s(values):
    return b"".join(struct.pack("<H", v) for v in values)


def u32(v):
    return struct.pack("<I", v)


def f32(v):
    return struct.pack("<f", v)


def f32s(values):
    return b"".join(f32(v) for v in values)


def text(value):
    """A String as the engine writes it: its capacity (the text and its NUL), then the buffer."""
    raw = value.encode("cp1252") + b"\0"
    return u32(len(raw)) + raw


NO_NAME = u32(0)

# Render attributes as a drawable stores them, each after its type id.
COLOUR_MODE_UNLIT = u32(13) + u32(1) + f32s((0.0, 0.0, 0.0, 1.0)) + f32(1.0)
NO_TEXTURE = u32(12) + text("none") + u32(0) + u32(0) + u32(0)


def drawable(name_bytes, flags, local, world, attributes):
    """NamedObject body (name, user value), then the Drawable body."""
    body = name_bytes + u32(0)
    body += bytes(flags) + f32s(local) + f32s(world)
    return body + u32(len(attributes)) + b"".join(attributes)


def colour_layers(colours, layer_count, pairs):
    body = u32(len(colours)) + b"".join(f32s(c) for c in colours)
    return body + u32(layer_count) + b"".join(f32s(p) for p in pairs)


def round_f32(v):
    return struct.unpack("<f", f32(v))[0]


class Icon:
    def __init__(self, stored_name, model_file, position, rotation=(0.0, 0.0, 0.0, 1.0), scale=(1.0, 1.0, 1.0)):
        self.stored_name = stored_name
        self.model_file = model_file
        self.position = position
        self.rotation = rotation
        self.scale = scale

    def record(self):
        return text(self.stored_name) + f32s(self.position) + f32s(self.rotation) + f32s(self.scale)


class PlanningLevel:
    """One room's drawing on one plan-map level."""

    def __init__(self, number, height, floor=None, walls=(), windows=(), icons=(), floor_name="roomFloor",
                 floor_colour=(0.0, 0.5, 0.0, 1.0)):
        self.number = number
        self.height = height
        # (vertices (x, z), index triples) of the flat floor, or None.
        self.floor = floor
        # Lines as ((x1, z1), (x2, z2)).
        self.walls = list(walls)
        self.windows = list(windows)
        self.icons = list(icons)
        self.floor_name = floor_name
        self.floor_colour = floor_colour

    def floor_body(self):
        vertices, triangles = self.floor
        positions = [(x, self.height, z) for x, z in vertices]
        xs = [p[0] for p in positions]
        zs = [p[2] for p in positions]
        centre = ((min(xs) + max(xs)) / 2, self.height, (min(zs) + max(zs)) / 2)
        radius = ((max(xs) - min(xs)) ** 2 + (max(zs) - min(zs)) ** 2) ** 0.5 / 2 * 1.05
        body = drawable(text(self.floor_name), (0, 1, 0), centre + (radius,), (0.0,) * 4,
                        [NO_TEXTURE, COLOUR_MODE_UNLIT])
        # The model's own colour arrays are empty; its one part carries the colour.
        body += u8(1) + u8(1) + colour_layers([], 0, [])
        body += u32(len(positions))
        for p in positions:
            # Only the position of a vertex record means anything in a file.
            body += u32(0) + f32s(p) + f32s((0.0, 0.0, 0.0, 0.0))
        corners = [i for t in triangles for i in t]
        layers = colour_layers([self.floor_colour], 1, [(0.0, 0.0)])
        part = drawable(NO_NAME, (0, 1, 0), (0.0,) * 4, (0.0,) * 4, [])
        # A part stores its colours and texture coordinates twice: the ColouredMesh body, then its own.
        part += u8(1) + u8(1) + layers + layers
        part += f32s((0.0, 1.0, 0.0))
        part += u32(len(triangles)) + f32s((0.0, 1.0, 0.0, -self.height) * len(triangles))
        part += u16s(corners) + u16s([0] * len(corners))
        return body + u32(1) + part + bytes([1])

    def line_mesh_body(self, lines):
        positions = []
        for (x1, z1), (x2, z2) in lines:
            positions += [(x1, self.height, z1), (x2, self.height, z2)]
        body = drawable(NO_NAME, (0, 1, 0), (0.0,) * 4, (0.0,) * 4, [COLOUR_MODE_UNLIT])
        body += u8(1) + u8(1) + colour_layers([(0.0, 0.0, 0.0, 0.0)] * len(positions), 0, [])
        body += u32(len(positions)) + b"".join(f32s(p) for p in positions)
        return body + u32(len(lines)) + u16s(range(len(positions)))

    def record(self):
        """The record and the offsets (from its start) at which its parts end."""
        out = f32(self.number) + f32(self.height)
        if self.floor is None:
            out += u8(0)
        else:
            floor = self.floor_body()
            out += u8(1) + u32(len(floor)) + floor
        ends = {"floor_end": len(out)}
        out += self.line_mesh_body(self.walls)
        ends["walls_end"] = len(out)
        out += self.line_mesh_body(self.windows)
        ends["windows_end"] = len(out)
        section = u32(len(self.icons)) + b"".join(icon.record() for icon in self.icons)
        out += u32(len(section)) + section
        ends["end"] = len(out)
        return out, ends

    def expected(self):
        values = {"level_number": self.number, "height": self.height, "has_floor": self.floor is not None,
                  "wall_lines": [[a[0], a[1], b[0], b[1]] for a, b in self.walls],
                  "window_lines": [[a[0], a[1], b[0], b[1]] for a, b in self.windows],
                  "icons": [{"stored_name": i.stored_name, "model_file": i.model_file,
                             "actor_name": i.model_file[:-len(".dob")],
                             "position": list(i.position), "rotation": list(i.rotation), "scale": list(i.scale)}
                            for i in self.icons]}
        if self.floor is not None:
            vertices, triangles = self.floor
            xs = [v[0] for v in vertices]
            zs = [v[1] for v in vertices]
            values.update({
                "floor_name": self.floor_name,
                "dimmed_floor_name": self.floor_name + "DARK",
                "floor_positions": [c for x, z in vertices for c in (x, self.height, z)],
                "floor_indices": [i for t in triangles for i in t],
                "floor_colour": [round_f32(c) for c in self.floor_colour],
                # Every corner of a rectangle is as far from its middle.
                "floor_centre": [(min(xs) + max(xs)) / 2, self.height, (min(zs) + max(zs)) / 2],
            })
        return values


def room_levels(levels):
    """A room's planning levels as its cache stores them: the count, then each record."""
    return u32(len(levels)) + b"".join(level.record()[0] for level in levels)


def level_list_body(levels):
    """The body of map chunk 24: [(level number, height, [room names])], lowest level first."""
    body = u32(len(levels))
    for number, height, rooms in levels:
        body += f32(number) + f32(height) + u32(len(rooms)) + b"".join(text(name) for name in rooms)
    return body


def chunk_body(rooms):
    """Map chunk 24 from the rooms' planning levels ({room name: [PlanningLevel]}): every level
    number that a room has, lowest first, with its height and the names of the rooms on it."""
    levels = {}
    for name, room_planning in rooms.items():
        for level in room_planning:
            entry = levels.setdefault(level.number, (level.height, []))
            entry[1].append(name)
    return level_list_body([(number, height, names) for number, (height, names) in sorted(levels.items())])


def rectangle(x0, z0, x1, z1):
    """The four corners and two triangles of a floor rectangle."""
    return [(x0, z0), (x1, z0), (x1, z1), (x0, z1)], [(0, 1, 2), (0, 2, 3)]


def perimeter(x0, z0, x1, z1):
    return [((x0, z0), (x1, z0)), ((x1, z0), (x1, z1)), ((x1, z1), (x0, z1)), ((x0, z1), (x0, z0))]


def sample_levels():
    """A stair room spanning two levels, and a third level it reaches without a floor."""
    half = 0.70710677
    ground = PlanningLevel(
        1.0, 0.0, floor=rectangle(0.0, 0.0, 400.0, 300.0), walls=perimeter(0.0, 0.0, 400.0, 300.0),
        windows=[((100.0, 0.0), (180.0, 0.0))],
        icons=[Icon("stairUpIcon", "stairUpIcon.dob", (350.0, 0.0, 150.0)),
               Icon("LADDERUPICON_2", "ladderUpIcon.dob", (20.0, 0.0, 280.0), (0.0, half, 0.0, half),
                    (2.0, 1.0, 0.5))],
        floor_name="stairwellFloor", floor_colour=(0.0, 0.6, 0.2, 1.0))
    upper = PlanningLevel(
        2.0, 300.0, floor=rectangle(0.0, 0.0, 200.0, 300.0),
        walls=[((0.0, 0.0), (200.0, 0.0)), ((200.0, 0.0), (200.0, 300.0)), ((0.0, 300.0), (0.0, 0.0))],
        icons=[Icon("StairDownIcon", "stairDownIcon.dob", (150.0, 300.0, 150.0)),
               Icon("hatch", "ladderDownIcon.dob", (20.0, 300.0, 280.0))],
        floor_name="stairwellFloor", floor_colour=(0.0, 0.6, 0.2, 1.0))
    roof = PlanningLevel(3.0, 600.0)
    return [ground, upper, roof]


def generate(root):
    folder = data_dir(root, "levels")
    levels = sample_levels()
    data = room_levels(levels)
    path = folder / "sample_planning.bin"
    write_bytes(path, data)
    records = []
    offset = 4
    for level in levels:
        record, ends = level.record()
        values = level.expected()
        values["start"] = offset
        values.update({key: offset + value for key, value in ends.items()})
        records.append(values)
        offset += len(record)
    write_expected(path, {"size": len(data), "level_count": len(levels), "levels": records})
