"""Model files in the engine's chunked binary container: QOB, KOB and DOB, and the textures they name.

data/models/box.qob              a box of one untextured part
data/models/quad.qob             a textured quad
data/models/crate_parts.qob      three parts and materials: one colour-keyed (Wall01), one plain
                                 textured, one without material; headers in the "Version" form
data/models/bad_material.qob     a part names a material index past the table: refused
data/models/empty_materials.qob  no materials at all; its one part has no material
data/models/pillar.kob           a KOB with every extra: own vectors and planes, faces of parts and
                                 of no part, face groups
data/models/nofaces.kob          a KOB without faces or groups ("has no faces." / "has no groups.")
data/models/table.dob            a DOB, version 2: shared positions, attributes, materials, faces
                                 that must split into several parts, a trailing list
data/models/plain.dob            a DOB, version 0 (no leading words), no materials
data/models/<marker>             the marker and icon models the editor shows
data/models/big_50k.kob/.dob/.qob 50,000 triangles each, for the load benchmark (no expected file)
data/texture/*.qvb               the textures the models name

The container: a tag String containing "BeginModel", then chunks, each opened by a header
(u32 size of what follows the whole header, u32 id, String name; a name "Version" is followed by a
u32 version and the real name). Strings are u32 count (text and NUL) then the bytes. Everything
little-endian.

Beside each file, <file>.expected.json holds what a reader must find: whether it loads, the log
lines it gives (joined with "|"), the notices it shows, and the model's values. Floats are given as
the f32 values stored.
"""
import struct

from qvdata.common import data_dir, write_bytes, write_expected
from qvdata.materials import qvb

NO_MATERIAL = 0xFFFFFFFF
INV255 = struct.unpack("<f", struct.pack("<f", 0.003921569))[0]


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def u8(v):
    return struct.pack("<B", v)


def u16s(values):
    return b"".join(struct.pack("<H", v) for v in values)


def u32(v):
    return struct.pack("<I", v)


def u32s(values):
    return b"".join(u32(v) for v in values)


def f32s(values):
    return b"".join(struct.pack("<f", v) for v in values)


def string(text):
    raw = text.encode("cp1252") + b"\0"
    return u32(len(raw)) + raw


def flatten(rows):
    return [v for row in rows for v in row]


def f32list(values):
    return [f32(v) for v in values]


def header(chunk_id, name, size, version=None):
    if version is None:
        return u32(size) + u32(chunk_id) + string(name)
    return u32(size) + u32(chunk_id) + string("Version") + u32(version) + string(name)


def chunk(chunk_id, name, body, version=None):
    return header(chunk_id, name, len(body), version) + body


def texture_key(name):
    """The surface manager's key of a texture file: the lower-case base name."""
    return name.replace("\\", "/").split("/")[-1].rsplit(".", 1)[0].lower()


def byte_colour(v):
    """A 0-255 value as the engine turns it into a colour channel."""
    return f32(f32(float(v)) * INV255)


# --- QOB --------------------------------------------------------------------------------------

class QobMaterial:
    def __init__(self, texture, grey=0.0, colour_a=(0.1, 0.1, 0.1, 1.0), colour_b=(0.8, 0.6, 0.4, 1.0),
                 colour_c=(0.25, 0.25, 0.25, 1.0), power=7.75):
        self.texture, self.grey = texture, grey
        self.colour_a, self.colour_b, self.colour_c, self.power = colour_a, colour_b, colour_c, power

    def record(self):
        return (string(self.texture) + f32s([123.5, self.grey]) + u32(0xDEADBEEF) + f32s(self.colour_a) +
                f32s(self.colour_b) + f32s(self.colour_c) + f32s([self.power]) + u8(0x5A))

    def expected(self):
        name = self.texture.lower()
        textured = name not in ("null", "none", "")
        return {"texture": name if textured else "", "texture_key": texture_key(name) if textured else "",
                "flat": f32(self.grey) if textured and "none" not in name and self.grey > 0 else -1,
                "diffuse": f32list(self.colour_b), "ambient": [1.0, 1.0, 1.0, 1.0],
                "specular": f32list(self.colour_c), "emissive": [0.0] * 4, "power": int(self.power)}


class Part:
    """One part: faces as (model corners, part corners); per part vertex a normal, (u, v), colour."""
    def __init__(self, material, faces, normals, uvs, colours, planes=None):
        self.material, self.faces = material, faces
        self.normals, self.uvs, self.colours = normals, uvs, colours
        self.planes = planes or [(0.0, 1.0, 0.0, -float(i)) for i in range(len(faces))]

    def body(self):
        first = flatten(f[0] for f in self.faces)
        second = flatten(f[1] for f in self.faces)
        return (u32(self.material) + u32(len(self.faces)) + f32s(flatten(self.planes)) + u16s(first) +
                u16s(second) + u32(len(self.normals)) + f32s(flatten(self.normals)) + f32s(flatten(self.uvs)) +
                f32s(flatten(self.colours)))

    def expected(self, prefix):
        return {prefix + "material": -1 if self.material == NO_MATERIAL else self.material,
                prefix + "triangle_count": len(self.faces),
                prefix + "planes": f32list(flatten(self.planes)),
                prefix + "model_indices": flatten(f[0] for f in self.faces),
                prefix + "part_indices": flatten(f[1] for f in self.faces),
                prefix + "vertex_count": len(self.normals),
                prefix + "normals": f32list(flatten(self.normals)),
                prefix + "uvs": f32list(flatten(self.uvs)),
                prefix + "colours": f32list(flatten(self.colours))}


def model_body(positions, parts):
    return u32(len(positions)) + f32s(flatten(positions)) + u32(len(parts)) + b"".join(p.body() for p in parts)


def material_list(records, versioned=False):
    body = u32(len(records))
    for i, record in enumerate(records):
        body += chunk(2, "Material%d" % i, record, 1 if versioned and i % 2 else None)
    return chunk(8, "Materials", body, 2 if versioned else None)


def qob_file(materials, positions, parts, versioned=False):
    body = model_body(positions, parts)
    geometry = u32(0x77) + chunk(3, "Model", body, 4 if versioned else None)
    return (string("BeginModel qob") + material_list([m.record() for m in materials], versioned) +
            chunk(7, "Geometry", geometry, 1 if versioned else None))


def model_expected(materials, positions, parts):
    values = {"loads": 1, "log": "", "notices": "", "vertex_count": len(positions),
              "positions": f32list(flatten(positions)), "part_count": len(parts), "material_count": len(materials)}
    for i, m in enumerate(materials):
        for key, value in m.expected().items():
            values["material%d_%s" % (i, key)] = value
    for i, p in enumerate(parts):
        values.update(p.expected("part%d_" % i))
    return values


def write_model(folder, name, data, expected):
    path = folder / name
    write_bytes(path, data)
    if expected is not None:
        write_expected(path, expected)


def box_geometry(half, colour):
    """Twelve triangles of a box around the origin, one part, per-face normals."""
    h = half
    positions = [(-h, -h, -h), (h, -h, -h), (h, h, -h), (-h, h, -h),
                 (-h, -h, h), (h, -h, h), (h, h, h), (-h, h, h)]
    quads = [((0, 3, 2, 1), (0.0, 0.0, -1.0)), ((4, 5, 6, 7), (0.0, 0.0, 1.0)),
             ((0, 4, 7, 3), (-1.0, 0.0, 0.0)), ((1, 2, 6, 5), (1.0, 0.0, 0.0)),
             ((0, 1, 5, 4), (0.0, -1.0, 0.0)), ((3, 7, 6, 2), (0.0, 1.0, 0.0))]
    faces, normals, uvs, colours, planes = [], [], [], [], []
    for quad, n in quads:
        base = len(normals)
        for k, corner in enumerate(quad):
            normals.append(n)
            uvs.append(((k in (1, 2)) * 1.0, (k >= 2) * 1.0))
            colours.append(colour)
        d = -h
        faces.append(((quad[0], quad[1], quad[2]), (base, base + 1, base + 2)))
        faces.append(((quad[0], quad[2], quad[3]), (base, base + 2, base + 3)))
        planes += [n + (d,), n + (d,)]
    return positions, faces, normals, uvs, colours, planes


def quad_geometry(width, depth, y=0.0):
    positions = [(-width, y, -depth), (width, y, -depth), (width, y, depth), (-width, y, depth)]
    faces = [((0, 2, 1), (0, 2, 1)), ((0, 3, 2), (0, 3, 2))]
    normals = [(0.0, 1.0, 0.0)] * 4
    uvs = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    colours = [(1.0, 1.0, 1.0, 1.0), (0.75, 0.75, 0.75, 1.0), (0.5, 0.5, 0.5, 1.0), (0.25, 0.25, 0.25, 0.5)]
    planes = [(0.0, 1.0, 0.0, -y)] * 2
    return positions, faces, normals, uvs, colours, planes


def fan_geometry(radius, degrees, steps, colour):
    """A flat arc: a fan of triangles around the origin on the floor."""
    import math
    positions = [(0.0, 0.0, 0.0)]
    for k in range(steps + 1):
        a = math.radians(-degrees / 2 + degrees * k / steps)
        positions.append((f32(radius * math.sin(a)), 0.0, f32(radius * math.cos(a))))
    faces = [((0, k + 1, k + 2), (0, k + 1, k + 2)) for k in range(steps)]
    normals = [(0.0, 1.0, 0.0)] * len(positions)
    uvs = [(0.5, 0.0)] + [(k / steps, 1.0) for k in range(steps + 1)]
    colours = [colour] * len(positions)
    planes = [(0.0, 1.0, 0.0, 0.0)] * steps
    return positions, faces, normals, uvs, colours, planes


def diamond_geometry(size, colour):
    """A waypoint marker: a square pyramid standing on its tip."""
    s = size
    positions = [(0.0, 0.0, 0.0), (-s, 2 * s, -s), (s, 2 * s, -s), (s, 2 * s, s), (-s, 2 * s, s), (0.0, 3 * s, 0.0)]
    tris = [(0, 2, 1), (0, 3, 2), (0, 4, 3), (0, 1, 4), (5, 1, 2), (5, 2, 3), (5, 3, 4), (5, 4, 1)]
    faces = [(t, t) for t in tris]
    normals = [(0.0, -1.0, 0.0), (-0.5, 0.5, -0.5), (0.5, 0.5, -0.5), (0.5, 0.5, 0.5), (-0.5, 0.5, 0.5),
               (0.0, 1.0, 0.0)]
    uvs = [(0.5, 1.0), (0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0), (0.5, 0.5)]
    colours = [colour] * len(positions)
    return positions, faces, normals, uvs, colours, None


def single_part_qob(folder, name, geometry, material):
    positions, faces, normals, uvs, colours, planes = geometry
    materials = [material] if material else []
    part = Part(0 if material else NO_MATERIAL, faces, normals, uvs, colours, planes)
    write_model(folder, name, qob_file(materials, positions, [part]), model_expected(materials, positions, [part]))


def qob_samples(folder):
    # A box of one part without material.
    geometry = box_geometry(50.0, (0.5, 0.25, 0.125, 1.0))
    single_part_qob(folder, "box.qob", geometry, None)

    # A textured quad.
    single_part_qob(folder, "quad.qob", quad_geometry(64.0, 32.0),
                    QobMaterial("Crate_Side.BMP", grey=0.0, colour_b=(1.0, 1.0, 1.0, 1.0)))

    # Several parts and materials: colour-keyed Wall01 (its material block keys 255 0 255 and
    # blends), a plain texture with a grey level, an untextured "NONE" material, and a part
    # without material. Headers in both forms.
    positions = [(0.0, 0.0, 0.0), (100.0, 0.0, 0.0), (100.0, 100.0, 0.0), (0.0, 100.0, 0.0),
                 (0.0, 0.0, 100.0), (100.0, 0.0, 100.0)]
    materials = [QobMaterial("Textures\\Wall01.BMP", grey=0.5),
                 QobMaterial("crate_side.bmp", grey=0.75, colour_b=(0.25, 0.5, 0.75, 1.0), power=3.5),
                 QobMaterial("NONE", grey=0.9, colour_b=(0.125, 0.25, 0.375, 0.5), power=-2.75),
                 QobMaterial("null", grey=0.0)]
    up = (0.0, 0.0, -1.0)
    parts = [
        Part(0, [((0, 1, 2), (0, 1, 2)), ((0, 2, 3), (0, 2, 3))], [up] * 4,
             [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)],
             [(1.0, 1.0, 1.0, 1.0), (0.5, 0.5, 0.5, 1.0), (0.25, 0.75, 0.125, 1.0), (0.0, 0.0, 0.0, 0.0)],
             [(0.0, 0.0, -1.0, 0.0)] * 2),
        Part(1, [((0, 4, 5), (2, 1, 0))], [(0.0, 1.0, 0.0)] * 3, [(0.0, 0.0), (0.5, 0.5), (1.0, 0.0)],
             [(0.9, 0.8, 0.7, 1.0)] * 3, [(0.0, -1.0, 0.0, 0.0)]),
        Part(2, [((1, 5, 2), (0, 1, 2))], [(1.0, 0.0, 0.0)] * 3, [(0.0, 0.0)] * 3,
             [(0.3, 0.2, 0.1, 1.0)] * 3, [(1.0, 0.0, 0.0, -100.0)]),
        Part(NO_MATERIAL, [((3, 2, 4), (0, 1, 0))], [(0.0, 1.0, 0.0)] * 2, [(0.0, 0.0)] * 2,
             [(0.6, 0.6, 0.6, 1.0)] * 2),
    ]
    expected = model_expected(materials, positions, parts)
    write_model(folder, "crate_parts.qob", qob_file(materials, positions, parts, versioned=True), expected)

    # A part that names material 2 of a table of two: refused.
    positions, faces, normals, uvs, colours, planes = quad_geometry(10.0, 10.0)
    materials = [QobMaterial("crate_side.bmp"), QobMaterial("null")]
    parts = [Part(0, faces[:1], normals, uvs, colours, planes[:1]), Part(2, faces[1:], normals, uvs, colours, planes[1:])]
    write_model(folder, "bad_material.qob", qob_file(materials, positions, parts),
                {"loads": 0, "log": "QOBLoader: Invalid material index.|QOBLoader: Problem loading geometry.",
                 "notices": ""})

    # No material at all: the part has none.
    single_part_qob(folder, "empty_materials.qob", quad_geometry(8.0, 8.0), None)


# --- KOB --------------------------------------------------------------------------------------

def kob_file(materials, positions, parts, extras, version=3, nested_versioned=False):
    inner = chunk(3, "Model", model_body(positions, parts), 5 if nested_versioned else None)
    geometry = u32(0) + chunk(35, "KobModel", inner + extras, version)
    return string("xxBeginModelxx") + material_list([m.record() for m in materials]) + chunk(7, "Geometry", geometry)


def kob_extras(vectors, planes, faces, groups):
    data = bytearray(u32(len(vectors)) + f32s(flatten(vectors)) + u32(len(planes)) + f32s(flatten(planes)))
    data += u32(len(faces))
    for corners, triangle, group, part in faces:
        data += u16s(corners) + u16s([triangle]) + u32(group) + u32(part)
    data += u32(len(groups))
    for name, gid, members in groups:
        data += string(name) + u32(gid) + u32(len(members)) + u16s(members)
    return bytes(data)


def kob_samples(folder):
    positions = [(0.0, 0.0, 0.0), (50.0, 0.0, 0.0), (50.0, 200.0, 0.0), (0.0, 200.0, 0.0),
                 (0.0, 0.0, 50.0), (50.0, 0.0, 50.0)]
    materials = [QobMaterial("crate_side.bmp", colour_b=(0.5, 0.5, 0.5, 1.0)), QobMaterial("none")]
    parts = [
        Part(0, [((0, 1, 2), (0, 1, 2)), ((0, 2, 3), (0, 2, 3))], [(0.0, 0.0, -1.0)] * 4,
             [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)], [(1.0, 1.0, 1.0, 1.0)] * 4,
             [(0.0, 0.0, -1.0, 0.0), (0.0, 0.0, -1.0, 0.25)]),
        Part(1, [((0, 4, 5), (0, 1, 2))], [(0.0, -1.0, 0.0)] * 3, [(0.0, 0.0)] * 3, [(0.5, 0.5, 0.5, 1.0)] * 3,
             [(0.0, -1.0, 0.0, 0.5)]),
    ]
    vectors = [(0.0, 0.0, 0.0), (10.0, 0.0, 0.0), (10.0, 0.0, 10.0), (0.0, 0.0, 10.0)]
    own_planes = [(0.0, 1.0, 0.0, 0.0), (0.0, 1.0, 0.0, -1.5)]
    # (corners, triangle, group word, part word): the high halves of the two words are not used.
    faces = [((0, 1, 2), 0, 0x00010000, 0), ((0, 2, 3), 1, 0, 0xABCD0000),
             ((0, 4, 5), 0, 1, 1), ((0, 2, 1), 1, 0xFFFF, 0xFFFF), ((0, 3, 2), 0, 1, 0x0001FFFF)]
    groups = [("front", 0x11, [0, 1]), ("floor", 0x2200, [2, 3, 4]), ("", 0, [])]
    extras = kob_extras(vectors, own_planes, faces, groups)
    expected = model_expected(materials, positions, parts)
    expected.update({"vector_count": len(vectors), "vectors": f32list(flatten(vectors)),
                     "own_plane_count": len(own_planes), "own_planes": f32list(flatten(own_planes)),
                     "face_count": len(faces), "group_count": len(groups)})
    for i, (corners, triangle, group, part) in enumerate(faces):
        p = part & 0xFFFF
        if p == 0xFFFF:
            corner_values = [vectors[c] for c in corners]
            plane = own_planes[triangle]
            texture = ""
        else:
            corner_values = [positions[c] for c in corners]
            plane = parts[p].planes[triangle]
            texture = materials[parts[p].material].expected()["texture"]
        expected.update({"face%d_part" % i: p, "face%d_triangle" % i: triangle, "face%d_group" % i: group & 0xFFFF,
                         "face%d_corners" % i: list(corners),
                         "face%d_corner_positions" % i: f32list(flatten(corner_values)),
                         "face%d_plane" % i: f32list(plane), "face%d_texture" % i: texture})
    for i, (name, gid, members) in enumerate(groups):
        expected.update({"group%d_name" % i: name, "group%d_id" % i: gid, "group%d_faces" % i: members})
    write_model(folder, "pillar.kob", kob_file(materials, positions, parts, extras, nested_versioned=True), expected)

    # No faces and no groups: both notices, and the load still succeeds.
    positions, qfaces, normals, uvs, colours, planes = quad_geometry(16.0, 16.0)
    parts = [Part(NO_MATERIAL, qfaces, normals, uvs, colours, planes)]
    extras = kob_extras([], [], [], [])
    expected = model_expected([], positions, parts)
    expected.update({"vector_count": 0, "vectors": [], "own_plane_count": 0, "own_planes": [], "face_count": 0,
                     "group_count": 0,
                     "notices": "Model: nofaces.kob has no faces.|Model: nofaces.kob has no groups."})
    write_model(folder, "nofaces.kob", kob_file([], positions, parts, extras), expected)


# --- DOB --------------------------------------------------------------------------------------

class DobMaterial:
    def __init__(self, texture, opacity=1.0, grey=0.0, colour1=(255, 255, 255), colour2=(200, 100, 50),
                 colour3=(10, 20, 30), power=12.9):
        self.texture, self.opacity, self.grey = texture, opacity, grey
        self.colour1, self.colour2, self.colour3, self.power = colour1, colour2, colour3, power

    def record(self):
        return (string(self.texture) + f32s([self.opacity, self.grey]) + u32(0) + u32s(self.colour1) +
                u32s(self.colour2) + u32s(self.colour3) + f32s([self.power]) + u8(0))

    def expected(self):
        name = self.texture.lower()
        textured = name not in ("null", "none", "")
        alpha = int(f32(f32(self.opacity) * 255.0)) % 256

        def colour(c):
            return [byte_colour(v) for v in c] + [byte_colour(alpha)]
        return {"texture": name if textured else "", "texture_key": texture_key(name) if textured else "",
                "flat": f32(self.grey) if textured and "none" not in name and self.grey > 0 else -1,
                "diffuse": colour(self.colour2), "ambient": colour(self.colour1), "specular": colour(self.colour3),
                "emissive": [0.0] * 4, "power": int(self.power)}


def dob_file(materials, positions, attributes, faces, version, trailer):
    body = bytearray(u32s([7, 9]) if version > 0 else b"")
    body += u32(len(positions)) + f32s(flatten(positions))
    body += u32(len(attributes))
    for normal, uvw, colour in attributes:
        body += f32s(normal) + f32s(uvw) + u32s(colour)
    body += u32(len(faces))
    for pos, attr, material in faces:
        body += u32s(pos) + u32s(attr) + f32s([0.0, 0.0, 1.0]) + u32(0x1234) + u32(material)
    body += u32(len(trailer))
    for k, name in enumerate(trailer):
        body += u32(k) + string(name)
        if version != 1:
            body += u32(2) + u32s([1, 2])
        body += u32(1) + u32s([3]) + u32(4) + string(name + "_b") + u32(5)
    records = b"".join(chunk(2, "Mat", m.record()) for m in materials)
    materials_chunk = chunk(8, "Materials", u32(len(materials)) + records)
    geometry = u32(0) + chunk(3, "DobBody", bytes(body), version)
    return string("BeginModel dob") + materials_chunk + chunk(7, "Geometry", geometry)


def dob_group(positions, attributes, faces):
    """The loader's grouping, read from the format's rules: a face joins the first group of its
    material in which none of its positions is held with another attribute; parts then follow in
    increasing material order (no material first), groups of one material in creation order."""
    groups = []
    for index, (pos, attr, material) in enumerate(faces):
        for group in groups:
            if group["material"] != material:
                continue
            if any(p in group["pairs"] and group["pairs"][p] != a for p, a in zip(pos, attr)):
                continue
            break
        else:
            group = {"material": material, "pairs": {}, "faces": []}
            groups.append(group)
        for p, a in zip(pos, attr):
            group["pairs"].setdefault(p, a)
        group["faces"].append(index)

    def order(g):
        return -1 if g["material"] == NO_MATERIAL else g["material"]
    ordered = sorted(groups, key=order)  # stable: creation order within a material
    parts = []
    for group in ordered:
        used = sorted({a for i in group["faces"] for a in faces[i][1]})
        remap = {a: k for k, a in enumerate(used)}
        model_indices, part_indices, planes = [], [], []
        for i in group["faces"]:
            pos, attr, _ = faces[i]
            model_indices += list(pos)
            part_indices += [remap[a] for a in attr]
            p0, p1, p2 = (positions[k] for k in pos)
            u = [p1[j] - p0[j] for j in range(3)]
            v = [p2[j] - p1[j] for j in range(3)]
            n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
            length = sum(c * c for c in n) ** 0.5
            n = [c / length for c in n]
            planes += n + [-sum(n[j] * p0[j] for j in range(3))]
        parts.append({"material": -1 if group["material"] == NO_MATERIAL else group["material"],
                      "model_indices": model_indices, "part_indices": part_indices, "planes": planes,
                      "normals": f32list(flatten(attributes[a][0] for a in used)),
                      "uvs": f32list(flatten(attributes[a][1][:2] for a in used)),
                      "colours": flatten([byte_colour(c) for c in attributes[a][2]] + [1.0] for a in used),
                      "vertex_count": len(used), "triangle_count": len(group["faces"])})
    return parts


def dob_expected(materials, positions, attributes, faces):
    parts = dob_group(positions, attributes, faces)
    values = {"loads": 1, "log": "", "notices": "", "vertex_count": len(positions),
              "positions": f32list(flatten(positions)), "part_count": len(parts), "material_count": len(materials)}
    for i, m in enumerate(materials):
        for key, value in m.expected().items():
            values["material%d_%s" % (i, key)] = value
    for i, part in enumerate(parts):
        for key, value in part.items():
            values["part%d_%s" % (i, key)] = value
    return values


def write_dob(folder, name, materials, positions, attributes, faces, version, trailer, expected=True):
    data = dob_file(materials, positions, attributes, faces, version, trailer)
    write_model(folder, name, data, dob_expected(materials, positions, attributes, faces) if expected else None)


def dob_samples(folder):
    positions = [(0.0, 0.0, 0.0), (100.0, 0.0, 0.0), (100.0, 0.0, 100.0), (0.0, 0.0, 100.0),
                 (0.0, 50.0, 0.0), (100.0, 50.0, 0.0)]
    attributes = [((0.0, 1.0, 0.0), (0.0, 0.0, 9.0), (255, 255, 255)),
                  ((0.0, 1.0, 0.0), (1.0, 0.0, 9.0), (200, 100, 0)),
                  ((0.0, 1.0, 0.0), (1.0, 1.0, 9.0), (0, 128, 255)),
                  ((0.0, 1.0, 0.0), (0.0, 1.0, 9.0), (17, 34, 51)),
                  ((0.0, 0.0, -1.0), (0.25, 0.75, 0.0), (90, 90, 90)),
                  ((0.0, 0.0, -1.0), (0.5, 0.5, 0.0), (1, 2, 3)),
                  ((1.0, 0.0, 0.0), (0.125, 0.0, 0.0), (250, 0, 5))]
    materials = [DobMaterial("crate_side.bmp", opacity=0.5, grey=0.25),
                 DobMaterial("Textures\\Wall01.BMP", opacity=3.0, colour1=(1, 2, 3), power=-4.5),
                 DobMaterial("None", opacity=1.0)]
    faces = [
        ((0, 2, 1), (0, 2, 1), 1),
        ((0, 3, 2), (0, 3, 2), 1),
        # Position 0 with another attribute and the same material: a second group of material 1.
        ((0, 1, 5), (4, 1, 5), 1),
        ((0, 5, 4), (4, 5, 4), 0),
        ((1, 2, 5), (6, 6, 6), NO_MATERIAL),
        ((0, 1, 4), (0, 1, 3), 2),
        # Fits the first group of material 1 again.
        ((3, 2, 0), (3, 2, 0), 1),
    ]
    write_dob(folder, "table.dob", materials, positions, attributes, faces, 2, ["first", "second"])

    # Version 0: no leading words; version 1 trailing entries lack their first index list.
    quad = [(0.0, 0.0, 0.0), (10.0, 0.0, 0.0), (10.0, 0.0, 10.0), (0.0, 0.0, 10.0)]
    attrs = [((0.0, 1.0, 0.0), (0.0, 0.0, 0.0), (255, 0, 0)), ((0.0, 1.0, 0.0), (1.0, 1.0, 0.0), (0, 255, 0))]
    faces = [((0, 2, 1), (0, 1, 0), NO_MATERIAL), ((0, 3, 2), (0, 1, 1), NO_MATERIAL)]
    write_dob(folder, "plain.dob", [], quad, attrs, faces, 0, ["tail"])
    write_dob(folder, "plain_v1.dob", [], quad, attrs, faces, 1, ["tail", "more"])


# --- Markers and icons --------------------------------------------------------------------------

QOB_MARKERS = {
    "green_wp.qob": ("diamond", (0.0, 1.0, 0.0, 1.0)),
    "gold_wp.qob": ("diamond", (1.0, 0.75, 0.0, 1.0)),
    "blue_wp.qob": ("diamond", (0.0, 0.25, 1.0, 1.0)),
    "green_ac.qob": ("box", (0.0, 1.0, 0.0, 1.0)),
    "gold_ac.qob": ("box", (1.0, 0.75, 0.0, 1.0)),
    "pm_lm.qob": ("diamond", (1.0, 1.0, 1.0, 1.0)),
    "pm_slhos.qob": ("box", (0.0, 0.5, 1.0, 1.0)),
    "pm_lter.qob": ("box", (1.0, 0.0, 0.0, 1.0)),
    "waypointConnect.qob": ("quad", None),
    "soundEmitter.qob": ("diamond", (0.5, 0.0, 1.0, 1.0)),
    "skybox.qob": ("sky", None),
    "flashroom_icon.qob": ("icon", "icon_flash.bmp"),
    "grenaderoom_icon.qob": ("icon", "icon_grenade.bmp"),
    "dc_icon.qob": ("icon", "icon_dc.bmp"),
    "sniperArc.qob": ("arc", (60.0, (1.0, 0.0, 0.0, 0.5))),
    "coverArc.qob": ("arc", (90.0, (0.0, 1.0, 0.0, 0.5))),
    "defendArc.qob": ("arc", (120.0, (0.0, 0.0, 1.0, 0.5))),
    "sniper_focus.qob": ("arc", (10.0, (1.0, 1.0, 0.0, 0.75))),
}

DOB_MARKERS = {
    "zone.dob": (0, 255, 0),
    "unitbox.dob": (255, 255, 255),
    "stairUpIcon.dob": (0, 200, 255),
    "stairDownIcon.dob": (0, 100, 255),
    "ladderUpIcon.dob": (255, 200, 0),
    "ladderDownIcon.dob": (255, 100, 0),
}


def marker_samples(folder):
    for name, (kind, arg) in QOB_MARKERS.items():
        if kind == "diamond":
            single_part_qob(folder, name, diamond_geometry(8.0, arg), None)
        elif kind == "box":
            single_part_qob(folder, name, box_geometry(25.0, arg), None)
        elif kind == "quad":
            single_part_qob(folder, name, quad_geometry(0.5, 50.0), QobMaterial("marker_line.bmp"))
        elif kind == "sky":
            positions, faces, normals, uvs, colours, planes = box_geometry(1000.0, (1.0, 1.0, 1.0, 1.0))
            # Seen from inside: every triangle turned round.
            faces = [((m[0], m[2], m[1]), (p[0], p[2], p[1])) for m, p in faces]
            single_part_qob(folder, name, (positions, faces, normals, uvs, colours, planes),
                            QobMaterial("sky_day.bmp", grey=1.0, colour_b=(1.0, 1.0, 1.0, 1.0)))
        elif kind == "icon":
            single_part_qob(folder, name, quad_geometry(16.0, 16.0, 2.0), QobMaterial(arg, grey=1.0))
        elif kind == "arc":
            degrees, colour = arg
            single_part_qob(folder, name, fan_geometry(200.0, degrees, 6, colour), None)
    for name, colour in DOB_MARKERS.items():
        # A box of eight shared corners; each side has its own attribute set.
        h = 50.0
        positions = [(-h, 0.0, -h), (h, 0.0, -h), (h, 2 * h, -h), (-h, 2 * h, -h),
                     (-h, 0.0, h), (h, 0.0, h), (h, 2 * h, h), (-h, 2 * h, h)]
        quads = [((0, 3, 2, 1), (0.0, 0.0, -1.0)), ((4, 5, 6, 7), (0.0, 0.0, 1.0)),
                 ((0, 4, 7, 3), (-1.0, 0.0, 0.0)), ((1, 2, 6, 5), (1.0, 0.0, 0.0)),
                 ((0, 1, 5, 4), (0.0, -1.0, 0.0)), ((3, 7, 6, 2), (0.0, 1.0, 0.0))]
        attributes, faces = [], []
        for side, (quad, normal) in enumerate(quads):
            base = len(attributes)
            for k in range(4):
                attributes.append((normal, ((k in (1, 2)) * 1.0, (k >= 2) * 1.0, 0.0), colour))
            material = 0 if name.endswith("Icon.dob") and side == 5 else NO_MATERIAL
            faces.append(((quad[0], quad[1], quad[2]), (base, base + 1, base + 2), material))
            faces.append(((quad[0], quad[2], quad[3]), (base, base + 2, base + 3), material))
        materials = [DobMaterial(name[:-8].lower() + ".bmp")] if name.endswith("Icon.dob") else []
        write_dob(folder, name, materials, positions, attributes, faces, 2, [])


# --- Benchmark models -------------------------------------------------------------------------

def grid(n):
    """An n x n grid of quads: 2 n^2 triangles on (n+1)^2 positions."""
    positions = [(float(x), 0.0, float(z)) for z in range(n + 1) for x in range(n + 1)]
    tris = []
    for z in range(n):
        for x in range(n):
            a = z * (n + 1) + x
            tris += [(a, a + n + 1, a + 1), (a + 1, a + n + 1, a + n + 2)]
    return positions, tris


def big_samples(folder):
    # 158 x 158 quads = 49,928 triangles, plus 72 in a second part: 50,000.
    positions, tris = grid(158)
    extra = tris[:72]
    materials = [QobMaterial("crate_side.bmp")]
    parts = []
    for material, chunk_tris in ((0, tris), (NO_MATERIAL, extra)):
        normals = [(0.0, 1.0, 0.0)] * len(positions)
        uvs = [(p[0] / 158.0, p[2] / 158.0) for p in positions]
        colours = [(1.0, 1.0, 1.0, 1.0)] * len(positions)
        parts.append(Part(material, [(t, t) for t in chunk_tris], normals, uvs, colours,
                          [(0.0, 1.0, 0.0, 0.0)] * len(chunk_tris)))
    faces = [(t, k % 65535, 0, 0) for k, t in enumerate(tris[:65535])]
    extras = kob_extras([], [], faces[:len(tris)], [("all", 1, list(range(0, 40000)))])
    write_model(folder, "big_50k.kob", kob_file(materials, positions, parts, extras), None)
    write_model(folder, "big_50k.qob", qob_file(materials, positions, parts), None)

    attributes = [((0.0, 1.0, 0.0), (p[0] / 158.0, p[2] / 158.0, 0.0), (255, 255, 255)) for p in positions]
    faces = [(t, t, 0) for t in tris] + [(t, t, NO_MATERIAL) for t in extra]
    write_dob(folder, "big_50k.dob", [DobMaterial("crate_side.bmp")], positions, attributes, faces, 2, [],
              expected=False)


def textures(root):
    folder = data_dir(root, "texture")
    for i, name in enumerate(["Crate_Side.qvb", "marker_line.qvb", "sky_day.qvb", "icon_flash.qvb",
                              "icon_grenade.qvb", "icon_dc.qvb", "stairup.qvb", "stairdown.qvb",
                              "ladderup.qvb", "ladderdown.qvb"]):
        write_bytes(folder / name, qvb(16, 16, 40 + i))


def generate(root):
    folder = data_dir(root, "models")
    textures(root)
    qob_samples(folder)
    kob_samples(folder)
    dob_samples(folder)
    marker_samples(folder)
    big_samples(folder)
