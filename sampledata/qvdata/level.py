"""The sample level: a MAP v2.1 file with every chunk the scene and simulation readers take.

data/map/sample.map                 four rooms on two planning heights, joined by a door, a window
                                    and an arch; lights of each record version (one ambient);
                                    placed objects of every prop chunk id, a placed model and one
                                    "NONE"; the room list with the simulation room records and the
                                    transition lines
data/map/sample.map.expected.json   what the readers must find
data/map/sample_reversed.map        the sample level with every face's corners in the other order
                                    and its stored planes kept: a valid level of the other winding,
                                    on which the simulation must find the same walls and floors
data/map/line3.map                  three rooms in a line, as generate_room_line writes them
data/map/line300.map                300 rooms in a line, for the benchmarks

The map container: a tag String containing "BeginMap" and ending "v2.1", a u32 header word, the
material list (id 8), the geometry list (id 7: per entry a chunk header, id 4 for a room, and a
KOB model body), the portal list (id 9), the light list (id 13), the object list (id 10), then,
each found by searching forward, the room list (id 11), the transition lines (id 34) and the
planning levels (id 24: the level list, each planning level with the rooms on it).

Rooms (x from left to right, y up):
  "1"  ground floor, x 0..400        planning level 1; hidden on level 2; record version 2 with
                                     a point pair, first flag 0 (so a second flag byte follows)
  "2"  ground floor, x 400..800      planning level 1; record version 1 (no point-pair byte),
                                     first flag 1 (no second flag byte)
  "3"  upper floor above "2"         planning level 2; record version 0 (plain room header)
  "4"  stair room, x 800..1200, two  planning levels 1 and 2; three walkable levels: "Ground" at
       storeys high                  y 0, "Landing" at y 300 (a forced floor) and "stairs", a
                                     forced-floor ramp from the ground up to the landing, each
                                     chosen by its volumes; version 2 without a point pair; the
                                     map's lines: the stairs' foot and head and a ladder

Every room model is a box of triangles: a floor (normal up), four walls facing into the room and
a ceiling (normal down, neither floor nor wall). One face group per kind; the walls of the
landing room's gallery are left out to keep the level small. Each portal is an opening in the
walls of both its rooms (the door between hall "1" and kitchen "2" down to the floor, the window
between "2" and "4", the arch between "4" and "3"), so that one room is seen and walked into from
the other: a wall with openings is stored as rectangles that share no whole edge, each merged into
a wall polygon of its own. The surfaces are textured (levellook.py): the map's material list names
the textures, and the triangles of one material make one part of the room model, with texture
coordinates taken from the world (one repeat per 200 units). levellook.py also writes the light
dump beside the map.

The expected values: rooms in map order with their model boxes; portal names (running number and
entry name), their two rooms and corners, and each room's portals (indices into the portal list);
the lights' names after loading (a version-2 or -3 record renames its light), the index of the
ambient light that replaces the scene's, the fields of the version-2 and -3 lights, the room
number each light names; the actors the plain loader makes (every object but the "NONE" one) with
their rooms, positions, scales and turns about y; and per simulation room ("sim_rooms", by name,
in room-list order "sim_room_order"): the record's version, flag bytes, point pair, levels (name,
planning-level numbers, volume count), planning levels as (number, display height) pairs, hidden
levels; the floor triangles the consolidation keeps (face id, top, bottom, group flags, corners,
the level index each goes to); the wall segments (one per wall rectangle: group flags, plane
normal and d, box, footprint start and end in x/z, the levels that claim it and its flags once
built) and the counts the consolidation logs (wall faces, polygons, strips); and the transition
lines.

generate_room_line(path, rooms) writes a long level of the same kind for the benchmarks: a line of
rooms joined by doors, each with a light, a prop and a simulation record.
"""
import math
import struct

from qvdata import levellook
from qvdata.common import data_dir, write_bytes, write_expected
from qvdata.planninglevel import level_list_body
from qvdata.modelfiles import (NO_MATERIAL, Part, QobMaterial, chunk, f32, f32s, flatten, header, kob_extras,
                               material_list, model_body, string, u32, u8)

ROOM_GEOMETRY = 4
OTHER_GEOMETRY = 5
GEOMETRY_LIST = 7
PORTAL_LIST = 9
OBJECT_LIST = 10
ROOM_LIST = 11
ROOM_ENTRY = 12
LIGHT_LIST = 13
TRANSITION_LINES = 34
PLANNING_LEVELS = 24
PORTAL_ENTRY = 0
LIGHT_ENTRY = 1

FORCED_FLOOR = 0x40
HEADER_WORD = 0x00021000


def vec(v):
    return f32s(v)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def unit(v):
    n = math.sqrt(dot(v, v))
    return tuple(x / n for x in v)


class RoomModel:
    """A room's geometry as one part of triangles, with faces and face groups for the simulation."""

    def __init__(self):
        self.positions, self.tris, self.groups = [], [], []
        # Per triangle: its material (an index into the map's material list, or None) and the
        # texture coordinates of its three corners.
        self.looks = []
        # Whether body() writes every face's corners in the other order (the planes stay).
        self.reversed_corners = False

    def quad(self, corners, normal, group, material=None):
        """Two triangles over four corners (in loop order), wound counter-clockwise about normal
        (as the other models are), so that they face the renderer the way their planes do."""
        a, b, c = corners[0], corners[1], corners[2]
        if dot(cross(sub(b, a), sub(c, a)), normal) < 0:
            corners = list(reversed(corners))
        base = len(self.positions)
        self.positions += [tuple(float(x) for x in p) for p in corners]
        d = -dot(normal, corners[0])
        uvs = [surface_uv(p, normal) for p in corners]
        for tri in ((0, 1, 2), (0, 2, 3)):
            self.tris.append(((base + tri[0], base + tri[1], base + tri[2]), normal, d, group))
            self.looks.append((material, [uvs[k] for k in tri]))

    def wall(self, normal, plane, h0, h1, y0, y1, holes, group, material):
        """An upright wall at x = plane (normal along x) or z = plane (normal along z) from h0 to h1
        along it and y0 to y1 high, less its openings (h0, h1, y0, y1), as rectangles that share
        no whole edge, so that each stays a wall of its own."""
        for a, b, lo, hi in wall_pieces(h0, h1, y0, y1, holes):
            if normal[0] != 0.0:
                corners = [(plane, lo, a), (plane, hi, a), (plane, hi, b), (plane, lo, b)]
            else:
                corners = [(a, lo, plane), (a, hi, plane), (b, hi, plane), (b, lo, plane)]
            self.quad(corners, normal, group, material)

    def box_room(self, lo, hi, floor_group, wall_group, ceiling_group, holes=None, looks=(None, None, None)):
        """holes: the openings of each wall by side ("x0", "x1", "z0", "z1"), as (from, to) along
        the wall and (bottom, top). looks: the floor's, walls' and ceiling's materials."""
        holes = holes or {}
        floor, walls, top = looks
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        self.quad([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0.0, 1.0, 0.0), floor_group, floor)
        self.wall((1.0, 0.0, 0.0), x0, z0, z1, y0, y1, holes.get("x0", []), wall_group, walls)
        self.wall((-1.0, 0.0, 0.0), x1, z0, z1, y0, y1, holes.get("x1", []), wall_group, walls)
        self.wall((0.0, 0.0, 1.0), z0, x0, x1, y0, y1, holes.get("z0", []), wall_group, walls)
        self.wall((0.0, 0.0, -1.0), z1, x0, x1, y0, y1, holes.get("z1", []), wall_group, walls)
        self.quad([(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], (0.0, -1.0, 0.0), ceiling_group, top)

    def body(self, version=3):
        """The geometry entry's body: the nested model chunk and the KOB extras. The triangles of
        one material make one part, parts in the order their materials first appear."""
        tris = [(corners[::-1] if self.reversed_corners else corners, n, d, group)
                for corners, n, d, group in self.tris]
        materials = []
        for material, _uvs in self.looks:
            if material not in materials:
                materials.append(material)
        parts, kob_faces = [], [None] * len(tris)
        for p, material in enumerate(materials):
            faces, normals, uvs, colours, planes = [], [], [], [], []
            for k, (corners, n, d, group) in enumerate(tris):
                if self.looks[k][0] != material:
                    continue
                j = len(faces)
                ends = (3 * j, 3 * j + 1, 3 * j + 2)
                faces.append((corners, ends[::-1] if self.reversed_corners else ends))
                normals += [n] * 3
                uvs += self.looks[k][1]
                colours += [(1.0, 1.0, 1.0, 1.0)] * 3
                planes.append(n + (d,))
                kob_faces[k] = (corners, j, group, p)
            parts.append(Part(NO_MATERIAL if material is None else material, faces, normals, uvs, colours, planes))
        kob_groups = [(name, flags, [k for k, t in enumerate(self.tris) if t[3] == g])
                      for g, (name, flags) in enumerate(self.groups)]
        inner = chunk(3, "Model", model_body(self.positions, parts))
        return inner + kob_extras([], [], kob_faces, kob_groups)

    def box(self):
        return ([min(p[i] for p in self.positions) for i in range(3)],
                [max(p[i] for p in self.positions) for i in range(3)])

    def floors(self, levels):
        """The floor triangles the consolidation finds: faces facing up that lie at most 40 above
        the model's lowest point or belong to a forced-floor group; and the level each goes to."""
        lowest = self.box()[0][1]
        result = []
        for k, (corners, n, _d, group) in enumerate(self.tris):
            flags = self.groups[group][1]
            pts = [self.positions[c] for c in corners]
            # A forced floor is a floor whatever its slope.
            if self.is_static(group) or (not (flags & FORCED_FLOOR) and n[1] < f32(math.pi / 4 - 0.01)):
                continue
            if not (flags & FORCED_FLOOR) and any(p[1] > lowest + 40.0 for p in pts):
                continue
            if len(levels) == 1:
                level = 0
            else:
                level = next((i for i, lv in enumerate(levels) if all(lv.contains(p) for p in pts)), -1)
            result.append({"id": k, "top": max(p[1] for p in pts), "bottom": min(p[1] for p in pts),
                           "flags": flags, "corners": flatten(pts), "level": level})
        return result

    def walls(self):
        """One wall segment per wall (its two triangles merge into one rectangle, cut into one
        strip): plane, box and footprint from the bottom corner on the left of the wall seen from
        its front to the one on the right."""
        result = self.static_walls()
        for piece, pts in self.wall_polygons():
            n, d, group = piece
            lo = [min(p[i] for p in pts) for i in range(3)]
            hi = [max(p[i] for p in pts) for i in range(3)]
            side = cross((0.0, 1.0, 0.0), n)
            ends = sorted({(p[0], p[2]) for p in pts}, key=lambda q: q[0] * side[0] + q[1] * side[2])
            start, end = ends[0], ends[-1]
            result.append({"flags": self.groups[group][1], "normal": list(n), "d": d, "min": lo, "max": hi,
                           "start": list(start), "end": list(end)})
        return result

    def wall_faces(self):
        """The triangles the consolidation takes as walls: upright enough, not of a static box,
        not an upright face of a forced-floor group."""
        result = []
        for k, (corners, n, d, group) in enumerate(self.tris):
            if self.is_static(group) or (self.groups[group][1] & FORCED_FLOOR and abs(n[1]) > 0.0001):
                continue
            if abs(n[1]) < f32(math.pi / 4 + 0.01):
                result.append(k)
        return result

    def wall_polygons(self):
        """The wall triangles merged into polygons: those of one plane and group that share a
        whole edge (the same two corners), in the order of their first triangle. Each is a
        rectangle here, so it makes one strip and one wall. Gives ((normal, d, group), corners)."""
        faces = self.wall_faces()
        owner = {k: k for k in faces}

        def root(k):
            while owner[k] != k:
                owner[k] = owner[owner[k]]
                k = owner[k]
            return k

        edges = {}
        for k in faces:
            corners, n, d, group = self.tris[k]
            pts = [self.positions[c] for c in corners]
            for i in range(3):
                key = (n, d, group, frozenset((pts[i], pts[(i + 1) % 3])))
                if key in edges:
                    a, b = root(edges[key]), root(k)
                    owner[max(a, b)] = min(a, b)
                else:
                    edges[key] = k
        polygons = {}
        for k in faces:
            corners, n, d, group = self.tris[k]
            polygons.setdefault(root(k), ((n, d, group), []))[1].extend(self.positions[c] for c in corners)
        return [polygons[k] for k in sorted(polygons)]

    def is_static(self, group):
        return self.groups[group][0].startswith("static")

    def static_box(self, name, lo, hi, material=None):
        """An upright box standing in the room as a face group named "static...": its four sides
        and its top, which the consolidation replaces by the four sides of its footprint."""
        group = len(self.groups)
        self.groups.append((name, 0))
        (x0, y0, z0), (x1, y1, z1) = lo, hi
        self.quad([(x0, y0, z0), (x0, y1, z0), (x0, y1, z1), (x0, y0, z1)], (-1.0, 0.0, 0.0), group, material)
        self.quad([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1.0, 0.0, 0.0), group, material)
        self.quad([(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0)], (0.0, 0.0, -1.0), group, material)
        self.quad([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0.0, 0.0, 1.0), group, material)
        self.quad([(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], (0.0, 1.0, 0.0), group, material)

    def static_walls(self):
        """The walls of each static box (axis-aligned here), in group order: the sides of its
        footprint rectangle from its corner at (min x, min z) round by +z, each facing out, with the
        box's full height, flags 0xA020, and the footprint of an axis-aligned upright face, which
        runs from (min x, max z) to (max x, min z) of its box."""
        result = []
        for g, (name, _flags) in enumerate(self.groups):
            if not name.startswith("static"):
                continue
            pts = [self.positions[c] for corners, _n, _d, group in self.tris if group == g for c in corners]
            lo = [min(p[i] for p in pts) for i in range(3)]
            hi = [max(p[i] for p in pts) for i in range(3)]
            x0, z0, x1, z1 = lo[0], lo[2], hi[0], hi[2]
            sides = [((x0, z0), (x0, z1), (-1.0, 0.0, 0.0)), ((x0, z1), (x1, z1), (0.0, 0.0, 1.0)),
                     ((x1, z1), (x1, z0), (1.0, 0.0, 0.0)), ((x1, z0), (x0, z0), (0.0, 0.0, -1.0))]
            for a, b, n in sides:
                wlo = [min(a[0], b[0]), lo[1], min(a[1], b[1])]
                whi = [max(a[0], b[0]), hi[1], max(a[1], b[1])]
                result.append({"flags": 0xA020, "normal": list(n), "d": -(n[0] * a[0] + n[2] * a[1]),
                               "min": wlo, "max": whi, "start": [wlo[0], whi[2]], "end": [whi[0], wlo[2]],
                               "static": True})
        return result

    def claims(self, walls, floors, level_count):
        """For each wall, the levels that claim it: those with a floor triangle under the point a
        character's radius (36.25) in front of the wall's middle, lying more than 2 below the wall's
        top, on which the wall stands as a barrier (bottom at most 180 above the floor, top at least
        61 above it). Claimed walls gain the claimed (0x1000) and standing (0x4000) bits."""
        for wall in walls:
            mid = ((wall["start"][0] + wall["end"][0]) / 2, (wall["start"][1] + wall["end"][1]) / 2)
            probe = (mid[0] + wall["normal"][0] * 36.25, mid[1] + wall["normal"][2] * 36.25)
            bottom, top = wall["min"][1], wall["max"][1]
            levels = []
            for level in range(level_count):
                heights = [f["top"] for f in floors if f["level"] == level and inside_xz(f["corners"], probe)]
                heights = [h for h in heights if h < top - 2.0]
                if heights and bottom <= max(heights) + 180.0 and top >= max(heights) + 61.0:
                    levels.append(level)
            wall["claimed_by"] = levels
            wall["flags_built"] = wall["flags"] | (0x5000 if levels else 0)


TEXTURE_SPAN = 200.0


def surface_uv(p, normal):
    """Texture coordinates from the world: floors and ramps by x and z, walls along their length
    and down from the top, so that one texture repeat covers TEXTURE_SPAN units everywhere."""
    if abs(normal[1]) >= 0.4:
        return (p[0] / TEXTURE_SPAN, p[2] / TEXTURE_SPAN)
    along = (p[0] * -normal[2] + p[2] * normal[0])
    return (along / TEXTURE_SPAN, -p[1] / TEXTURE_SPAN)


def wall_pieces(h0, h1, y0, y1, holes):
    """A wall rectangle less its openings, as rectangles (from, to, bottom, top): cut into columns
    at the openings' sides, each column's spans between openings, and the spans that run on
    unchanged across neighbouring columns joined into one rectangle."""
    cuts = sorted({h0, h1} | {c for a, b, _, _ in holes for c in (a, b) if h0 < c < h1})
    pieces, running = [], {}
    for a, b in zip(cuts, cuts[1:]):
        spans, y = [], y0
        for lo, hi in sorted((lo, hi) for ha, hb, lo, hi in holes if ha <= a and hb >= b):
            if lo > y:
                spans.append((y, min(lo, y1)))
            y = max(y, hi)
        if y < y1:
            spans.append((y, y1))
        for span in [s for s in running if s not in spans]:
            pieces.append((running.pop(span), a) + span)
        for span in spans:
            running.setdefault(span, a)
    pieces += [(start, h1) + span for span, start in running.items()]
    return pieces


def inside_xz(corners, p):
    """Whether the flat triangle holds the point in x/z, its edges included."""
    pts = [(corners[3 * i], corners[3 * i + 2]) for i in range(3)]
    signs = []
    for i in range(3):
        a, b = pts[i], pts[(i + 1) % 3]
        signs.append((b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]))
    return all(v >= 0 for v in signs) or all(v <= 0 for v in signs)


class Volume:
    """A level's volume: a placement and a box in the volume's own frame (translation only here)."""

    def __init__(self, offset, lo, hi):
        self.offset, self.lo, self.hi = offset, lo, hi

    def record(self):
        matrix = (1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0) + tuple(self.offset)
        return f32s(matrix) + f32s(self.lo) + f32s(self.hi)

    def holds(self, p):
        local = sub(p, self.offset)
        return all(self.lo[i] <= local[i] <= self.hi[i] for i in range(3))


class Level:
    def __init__(self, name, volumes, planning):
        self.name, self.volumes, self.planning = name, volumes, planning

    def contains(self, p):
        return any(v.holds(p) for v in self.volumes)

    def record(self):
        data = string(self.name) + u32(len(self.volumes)) + b"".join(v.record() for v in self.volumes)
        data += u32(len(self.planning)) + f32s(self.planning)
        return data + u8(0)


class SimRecord:
    """A room's entry of the room list: the room header and the simulation room record."""

    def __init__(self, version, flags, pair, levels, planning, hidden):
        self.version, self.flags, self.pair = version, flags, pair
        self.levels, self.planning, self.hidden = levels, planning, hidden

    def entry(self, name):
        if self.version == 0:
            data = u32(ROOM_ENTRY) + string(name)
        else:
            data = u32(ROOM_ENTRY) + string("Version") + u32(self.version) + string(name)
        data += u8(self.flags[0])
        if self.flags[0] == 0:
            data += u8(self.flags[1])
        data += u8(self.flags[2])
        if self.version >= 2:
            data += u8(1 if self.pair else 0)
            if self.pair:
                data += vec(self.pair[0]) + vec(self.pair[1])
        data += u32(len(self.levels)) + b"".join(lv.record() for lv in self.levels)
        data += u32(len(self.planning)) + f32s(flatten(self.planning))
        return data + u32(len(self.hidden)) + f32s(self.hidden)

    def expected(self):
        return {"version": self.version, "flag0": self.flags[0], "flag1": self.flags[1] if self.flags[0] == 0 else 0,
                "flag2": self.flags[2], "has_pair": 1 if self.pair else 0,
                "pair": flatten(self.pair) if self.pair else [],
                "levels": [{"name": lv.name, "planning": lv.planning, "volume_count": len(lv.volumes)}
                           for lv in self.levels],
                "planning": flatten(self.planning), "hidden": self.hidden}


# --- lights ------------------------------------------------------------------------------------

def light_record_v0(with_byte):
    data = u32(7) + f32s([1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 5.0, 6.0, 7.0]) + f32s([0.1, 0.2, 0.3, 1.0])
    data += u32s5()
    return data + (u8(1) if with_byte else b"")


def u32s5():
    return b"".join(u32(v) for v in (1, 2, 3, 4, 5))


class LightV2:
    def __init__(self, name, kind, direction, position, p, colours, orientation, on):
        self.name, self.kind, self.direction, self.position = name, kind, direction, position
        self.p, self.colours, self.orientation, self.on = p, colours, orientation, on

    def record(self):
        p = self.p
        return (string(self.name) + u32(self.kind) + vec(self.direction) + vec(self.position) + f32s(p[0:3]) +
                b"\x11\x22" + f32s(p[3:6]) + f32s(flatten(self.colours)) + f32s(self.orientation) + u8(self.on))

    def expected(self):
        # The older record keeps the range where the light keeps its second attenuation factor.
        p = [f32(v) for v in self.p]
        return {"name": self.name, "kind": self.kind, "direction": [f32(v) for v in self.direction],
                "position": [f32(v) for v in self.position], "cone": p[0:3], "attenuation": [p[3], 1.0, p[5]],
                "range": p[4], "colours": [f32(v) for v in flatten(self.colours)],
                "orientation": [f32(v) for v in self.orientation], "on": self.on}


class LightV3(LightV2):
    def record(self):
        return (string(self.name) + u32(self.kind) + vec(self.direction) + vec(self.position) + f32s(self.p) +
                f32s(flatten(self.colours)) + f32s(self.orientation) + u8(self.on))

    def expected(self):
        p = [f32(v) for v in self.p]
        values = LightV2.expected(self)
        values.update({"attenuation": p[3:6], "range": p[6]})
        return values


# --- objects -----------------------------------------------------------------------------------

def object_entry(chunk_id, name, model, matrix, padding=0, rest=b""):
    """A placed object: its model name (a buffer of the name and padding zeros, counted whole),
    the placement and trailing bytes the readers skip."""
    raw = model.encode("cp1252") + b"\0" * (1 + padding)
    return chunk(chunk_id, name, u32(len(raw)) + raw + f32s(matrix) + rest)


def placement(scale, degrees, position):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    # Rows: the images of x, y and z (a turn about y), each scaled, then the translation.
    return [scale * c, 0.0, -scale * s, 0.0, scale, 0.0, scale * s, 0.0, scale * c] + list(position)


# --- the map -----------------------------------------------------------------------------------

def map_file(geometry, portals, lights, objects, rooms, lines, between=b"", tail=b"", materials=()):
    """materials: the texture names of the material list, which the models' parts name by index."""
    records = [QobMaterial(name, colour_b=(1.0, 1.0, 1.0, 1.0)).record() for name in materials]
    data = string("BeginMap sample v2.1") + u32(HEADER_WORD) + material_list(records)
    body = u32(len(geometry)) + b"".join(chunk(cid, name, model.body(), 3) for cid, name, model in geometry)
    data += chunk(GEOMETRY_LIST, "Geometry", body)
    body = u32(len(portals))
    for name, corners, a, b in portals:
        body += chunk(PORTAL_ENTRY, name, u32(4) + f32s(flatten(corners)) + u32(a) + u32(b))
    data += chunk(PORTAL_LIST, "Portals", body)
    body = u32(len(lights)) + b"".join(chunk(LIGHT_ENTRY, name, record, version) for name, version, record in lights)
    data += chunk(LIGHT_LIST, "Lights", body)
    data += chunk(OBJECT_LIST, "Objects", u32(len(objects)) + b"".join(objects))
    data += between
    body = u32(len(rooms)) + b"".join(record.entry(name) for name, record in rooms)
    data += chunk(ROOM_LIST, "RoomList", body)
    body = u32(len(lines))
    for name, a, b in lines:
        body += string(name) + vec(a) + vec(b)
    data += chunk(TRANSITION_LINES, "TransitionLines", body)
    return data + tail


def box_model(lo, hi, landing=None, holes=None, looks=(None, None, None)):
    model = RoomModel()
    model.groups = [("floor", 0), ("walls", 0), ("ceiling", 0)]
    model.box_room(lo, hi, 0, 1, 2, holes, looks)
    if landing is not None:
        model.groups.append(("landing", FORCED_FLOOR))
        (x0, y, z0), (x1, _, z1) = landing
        model.quad([(x0, y, z0), (x1, y, z0), (x1, y, z1), (x0, y, z1)], (0.0, 1.0, 0.0), 3, looks[0])
    return model


def kitchen_model(holes=None):
    """Room 2, with a counter standing in it as a static object."""
    model = box_model((400.0, 0.0, 0.0), (800.0, 300.0, 400.0), holes=holes,
                      looks=(levellook.CHEQUER, levellook.WALL_TILES, levellook.CEILING))
    model.static_box("static_counter", (560.0, 0.0, 40.0), (640.0, 90.0, 100.0), levellook.PLANKS)
    return model


def add_stairs(model):
    """Room 4's stairs: a ramp in a forced-floor group rising from the ground at x 850 to the
    landing's edge at x 1000 (height 300), along the front wall (z 0..100)."""
    model.groups.append(("stairs", FORCED_FLOOR))
    model.quad([(850.0, 0.0, 0.0), (1000.0, 300.0, 0.0), (1000.0, 300.0, 100.0), (850.0, 0.0, 100.0)],
               unit((-300.0, 150.0, 0.0)), len(model.groups) - 1, levellook.STONE)


def portal_holes(portals, room, lo, hi):
    """The openings the room's portals cut in the walls of its box (lo, hi), by side: each portal
    is an upright rectangle on a wall plane x = const (an "x" side) or z = const."""
    holes = {}
    for _name, corners, a, b in portals:
        if room not in (str(a), str(b)):
            continue
        xs = sorted({c[0] for c in corners})
        zs = sorted({c[2] for c in corners})
        ys = [min(c[1] for c in corners), max(c[1] for c in corners)]
        if ys[1] <= lo[1] or ys[0] >= hi[1]:
            continue
        if len(xs) == 1 and xs[0] in (lo[0], hi[0]) and lo[2] <= zs[0] and zs[-1] <= hi[2]:
            holes.setdefault("x0" if xs[0] == lo[0] else "x1", []).append((zs[0], zs[-1], ys[0], ys[1]))
        elif len(zs) == 1 and zs[0] in (lo[2], hi[2]) and lo[0] <= xs[0] and xs[-1] <= hi[0]:
            holes.setdefault("z0" if zs[0] == lo[2] else "z1", []).append((xs[0], xs[-1], ys[0], ys[1]))
    return holes


def stair_level():
    """The walkable level of the ramp, on both planning levels it joins."""
    return Level("stairs", [Volume((925.0, 150.0, 50.0), (-85.0, -160.0, -60.0), (85.0, 160.0, 60.0))], [1.0, 2.0])


def level_change_lines():
    """The map's transition lines in room 4: the stairs' foot (ground to ramp) and head (ramp to
    landing), and a ladder from the ground up the landing's edge. Each is drawn above the floors
    it joins, so that the probes 50 to each side of its middle find the floor below them. The foot
    lies 70 in from the room's wall, so that the walk from the ground 60 before it stays clear of
    the wall."""
    return [("Stairs4", (870.0, 150.0, 100.0), (870.0, 150.0, 0.0)),
            ("StairsTop4", (1000.0, 310.0, 0.0), (1000.0, 310.0, 100.0)),
            ("ladder4", (1000.0, 310.0, 300.0), (1000.0, 310.0, 380.0))]


def planning_chunk(sim, order):
    """Chunk 24: every planning level of the rooms, lowest first, with the rooms on it in room-list
    order; and its expected values."""
    levels = {}
    for name in order:
        for number, height in sim[name].planning:
            levels.setdefault(number, (height, []))[1].append(name)
    entries = [(number, height, rooms) for number, (height, rooms) in sorted(levels.items())]
    expected = [{"number": number, "height": height, "rooms": rooms} for number, height, rooms in entries]
    return chunk(PLANNING_LEVELS, "PlanningLevels", level_list_body(entries)), expected


def sample_level(tail=None, reversed_corners=False):
    """The sample map and its expected values. tail: chunks written after the transition lines,
    where the planning levels (id 24) belong; by default the level list of the rooms' planning
    levels. reversed_corners: every model's faces list their corners the other way round while
    their planes stay (the expected values are the same)."""
    # A portal's plane (through its first three corners) faces from its first room into its second.
    portals = [
        ("door", [(400.0, 0.0, 150.0), (400.0, 0.0, 250.0), (400.0, 200.0, 250.0), (400.0, 200.0, 150.0)], 1, 2),
        ("win", [(800.0, 100.0, 150.0), (800.0, 100.0, 250.0), (800.0, 200.0, 250.0), (800.0, 200.0, 150.0)], 2, 4),
        ("arch", [(800.0, 300.0, 100.0), (800.0, 500.0, 100.0), (800.0, 500.0, 300.0), (800.0, 300.0, 300.0)], 4, 3),
    ]

    # Every portal is an opening in the walls of both its rooms, so one room is seen through
    # another. The hall has wooden planks and plaster, the kitchen chequered tiles, the attic
    # boards, the stair room stone and bricks.
    look = levellook
    boxes = {"1": ((0.0, 0.0, 0.0), (400.0, 300.0, 400.0)), "2": ((400.0, 0.0, 0.0), (800.0, 300.0, 400.0)),
             "3": ((400.0, 300.0, 0.0), (800.0, 600.0, 400.0)), "4": ((800.0, 0.0, 0.0), (1200.0, 600.0, 400.0))}
    holes = {name: portal_holes(portals, name, *box) for name, box in boxes.items()}
    rooms = {
        "1": box_model(*boxes["1"], holes=holes["1"], looks=(look.PLANKS, look.PLASTER, look.CEILING)),
        "2": kitchen_model(holes["2"]),
        "3": box_model(*boxes["3"], holes=holes["3"], looks=(look.BOARDS, look.PLASTER, look.CEILING)),
        "4": box_model(*boxes["4"], landing=((1000.0, 300.0, 0.0), (1200.0, 300.0, 400.0)), holes=holes["4"],
                       looks=(look.STONE, look.BRICK, look.CEILING)),
    }
    add_stairs(rooms["4"])
    sky = box_model((-50.0, 900.0, -50.0), (1250.0, 950.0, 450.0))
    for model in list(rooms.values()) + [sky]:
        model.reversed_corners = reversed_corners
    # Room 4 is listed before room 3: rooms keep map order, not name order.
    geometry = [(ROOM_GEOMETRY, "1", rooms["1"]), (ROOM_GEOMETRY, "2", rooms["2"]), (OTHER_GEOMETRY, "Sky", sky),
                (ROOM_GEOMETRY, "4", rooms["4"]), (ROOM_GEOMETRY, "3", rooms["3"])]
    room_order = ["1", "2", "4", "3"]

    lamp = LightV2("Lamp3", 3, (0.0, -1.0, 0.0), (600.0, 550.0, 200.0), [45.0, 0.5, 0.5, 1.0, 800.0, 0.25],
                   [(0.1, 0.1, 0.1, 1.0), (0.9, 0.8, 0.7, 1.0), (0.2, 0.2, 0.2, 1.0)], (0.0, 0.0, 0.0, 1.0), 1)
    ambient = LightV3("Ambient", 0, (0.0, -1.0, 0.0), (0.0, 0.0, 0.0), [0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0],
                      [(0.3, 0.35, 0.4, 1.0), (0.0, 0.0, 0.0, 1.0), (0.0, 0.0, 0.0, 1.0)], (0.0, 0.0, 0.0, 1.0), 1)
    spot = LightV3("Spot", 5, (0.0, -1.0, 0.0), (1000.0, 550.0, 200.0), [30.0, 0.25, 0.75, 1.0, 0.5, 0.125, 700.0],
                   [(0.0, 0.0, 0.0, 1.0), (1.0, 1.0, 0.5, 1.0), (0.5, 0.5, 0.5, 1.0)], (0.0, 0.70710677, 0.0, 0.70710677),
                   1)
    lights = [("Light1_ceiling", 0, light_record_v0(False)), ("Light2_wall", 1, light_record_v0(True)),
              ("Light3_lamp", 2, lamp.record()), ("Sun", 3, ambient.record()), ("Light04_spot", 3, spot.record())]

    objects_spec = [
        # (chunk id, entry name, model, scale, degrees, position, padding, rest)
        (14, "1_crate", "crate.kob", 1.0, 0.0, (100.0, 0.0, 100.0), 0, b""),
        (15, "2_door", "door.kob", 1.0, 90.0, (400.0, 0.0, 200.0), 3, b"\x01\x02\x03\x04"),
        (16, "3_table", "table.kob", 2.0, 90.0, (600.0, 300.0, 200.0), 0, b""),
        (17, "04_shelf", "shelf.kob", 1.0, 180.0, (1100.0, 300.0, 300.0), 0, b"\x00" * 7),
        (18, "1_barrel", "barrel.kob", 0.5, 0.0, (300.0, 0.0, 50.0), 0, b""),
        (19, "4_lamp", "lamp.kob", 1.0, 45.0, (900.0, 0.0, 100.0), 0, b""),
        (20, "9_vase", "vase.kob", 1.0, 0.0, (50.0, 0.0, 50.0), 0, b""),
        (6, "chair", "pillar.kob", 1.0, 0.0, (200.0, 0.0, 200.0), 0, b""),
        (22, "3_marker", "NONE", 1.0, 0.0, (500.0, 300.0, 100.0), 0, b""),
    ]
    objects = [object_entry(cid, name, model, placement(scale, deg, pos), pad, rest)
               for cid, name, model, scale, deg, pos, pad, rest in objects_spec]

    whole = Volume((0.0, 0.0, 0.0), (-10.0, -10.0, -10.0), (1210.0, 100.0, 410.0))
    ground4 = Level("Ground", [Volume((800.0, 0.0, 0.0), (-10.0, -10.0, -10.0), (410.0, 100.0, 410.0))], [1.0])
    landing4 = Level("Landing", [Volume((1100.0, 300.0, 200.0), (-110.0, -50.0, -210.0), (110.0, 50.0, 210.0))], [2.0])
    sim = {
        "1": SimRecord(2, (0, 7, 3), ((10.0, 0.0, 10.0), (390.0, 0.0, 390.0)), [Level("Hall", [whole], [1.0])],
                       [(1.0, 0.0)], [2.0]),
        "2": SimRecord(1, (1, 0, 9), None, [Level("Kitchen", [whole], [1.0])], [(1.0, 0.0)], []),
        "3": SimRecord(0, (0, 0, 0), None, [Level("Attic", [], [2.0])], [(2.0, 300.0)], [1.0]),
        "4": SimRecord(2, (2, 0, 5), None, [ground4, landing4, stair_level()], [(1.0, 0.0), (2.0, 300.0)], []),
    }
    lines = level_change_lines()
    planning_levels = []
    if tail is None:
        tail, planning_levels = planning_chunk(sim, ["1", "2", "4", "3"])
    between = chunk(40, "Unread", b"\xAB" * 13)
    data = map_file(geometry, portals, lights, objects, [(n, sim[n]) for n in ["1", "2", "4", "3"]], lines,
                    between, tail, levellook.ROOM_MATERIALS)

    expected = {"loads": 1, "header_word": HEADER_WORD, "room_names": room_order}
    for name in room_order:
        lo, hi = rooms[name].box()
        expected["room_%s_min" % name] = lo
        expected["room_%s_max" % name] = hi
    expected["geometry_names"] = [n.lower() for _, n, _ in geometry]
    expected["portal_names"] = ["%d%s" % (i, p[0]) for i, p in enumerate(portals)]
    expected["portal_rooms"] = [[str(p[2]), str(p[3])] for p in portals]
    expected["portal_corners"] = [flatten(p[1]) for p in portals]
    # A portal's rooms each list it.
    expected["room_portals"] = {n: [i for i, p in enumerate(portals) if n in (str(p[2]), str(p[3]))]
                                for n in room_order}
    expected["light_names"] = ["Light1_ceiling", "Light2_wall", "Lamp3", "Ambient", "Spot"]
    expected["light_header_names"] = [n for n, _, _ in lights]
    expected["light_versions"] = [v for _, v, _ in lights]
    expected["light_rooms"] = ["1", "2", "3", "", "4"]
    expected["ambient_index"] = 3
    expected["ambient"] = ambient.expected()
    expected["lamp"] = lamp.expected()
    expected["spot"] = spot.expected()
    actors = []
    for cid, name, model, scale, deg, pos, _pad, _rest in objects_spec:
        if model == "NONE":
            continue
        room = name.split("_")[0] if "_" in name else ""
        room = str(int(room)) if room else ""
        if room not in rooms:
            room = ""
        actors.append({"name": name, "chunk": cid, "model": model, "room": room, "position": [f32(v) for v in pos],
                       "scale": [scale] * 3, "degrees": deg})
    expected["actors"] = actors
    expected["objects"] = [{"name": o[1], "chunk": o[0], "model": o[2]} for o in objects_spec]
    expected["sim_rooms"] = {}
    for name in room_order:
        values = sim[name].expected()
        values["floors"] = rooms[name].floors(sim[name].levels)
        values["walls"] = rooms[name].walls()
        rooms[name].claims(values["walls"], values["floors"], len(sim[name].levels))
        # What the consolidation logs: wall faces read, the polygons they merge into and the
        # strips cut from them (one per polygon, each a rectangle).
        values["wall_faces"] = len(rooms[name].wall_faces())
        values["wall_polygons"] = len(rooms[name].wall_polygons())
        values["wall_strips"] = values["wall_polygons"]
        expected["sim_rooms"][name] = values
    expected["sim_room_order"] = ["1", "2", "4", "3"]
    expected["transition_lines"] = [{"name": n, "a": list(a), "b": list(b)} for n, a, b in lines]
    expected["planning_level_list"] = planning_levels
    return data, expected


def generate_room_line(path, count):
    """A line of count rooms along x, 400 wide, joined by doors; each with a ceiling light, a prop
    and a one-level simulation record. Room names are their numbers from 1."""
    geometry, portals, lights, objects, sims = [], [], [], [], []
    for i in range(count):
        x = 400.0 * i
        name = str(i + 1)
        geometry.append((ROOM_GEOMETRY, name, box_model((x, 0.0, 0.0), (x + 400.0, 300.0, 400.0))))
        if i > 0:
            portals.append(("door", [(x, 0.0, 100.0), (x, 0.0, 300.0), (x, 250.0, 300.0), (x, 250.0, 100.0)],
                            i, i + 1))
        light = LightV3("Lamp", 3, (0.0, -1.0, 0.0), (x + 200.0, 280.0, 200.0), [90.0, 1.0, 0.0, 1.0, 0.0, 0.0, 600.0],
                        [(0.1, 0.1, 0.1, 1.0), (0.8, 0.8, 0.8, 1.0), (0.0, 0.0, 0.0, 1.0)], (0.0, 0.0, 0.0, 1.0), 1)
        lights.append(("Light%d_lamp" % (i + 1), 3, light.record()))
        objects.append(object_entry(14, "%d_crate" % (i + 1), "crate.kob", placement(1.0, 0.0, (x + 100.0, 0.0, 100.0))))
        whole = Volume((x, 0.0, 0.0), (-10.0, -10.0, -10.0), (410.0, 100.0, 410.0))
        sims.append((name, SimRecord(2, (1, 0, 0), None, [Level("Floor", [whole], [1.0])], [(1.0, 0.0)], [])))
    ambient = LightV3("Ambient", 0, (0.0, -1.0, 0.0), (0.0, 0.0, 0.0), [0.0] * 7,
                      [(0.3, 0.3, 0.3, 1.0), (0.0, 0.0, 0.0, 1.0), (0.0, 0.0, 0.0, 1.0)], (0.0, 0.0, 0.0, 1.0), 1)
    lights.append(("Sun", 3, ambient.record()))
    write_bytes(path, map_file(geometry, portals, lights, objects, sims, []))


def generate(root):
    folder = data_dir(root, "map")
    data, expected = sample_level()
    path = folder / "sample.map"
    write_bytes(path, data)
    write_expected(path, expected)
    write_bytes(folder / "sample_reversed.map", sample_level(reversed_corners=True)[0])
    # A short line of rooms: a second seed for the map fuzzer.
    generate_room_line(folder / "line3.map", 3)
    # The long line the load and portal-walk benchmarks measure.
    generate_room_line(folder / "line300.map", 300)
