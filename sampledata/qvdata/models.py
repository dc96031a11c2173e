"""Model object bodies as the engine stores them inside its chunked model and map files.

data/models/bodies/plan_outline.mesh    a MeshObject body: a room outline of the plan map
data/models/bodies/crate.litmodel       a LitModel body: a box top of two parts
data/models/bodies/floor.facegroup      a FaceGroup body followed by its three 12-byte faces

Every body is the bodies of its classes from the root down (NamedObject, Drawable, ColouredMesh,
then the concrete class), little-endian field by field. Names are stored as the writer stores
them: the buffer's capacity (the text and its NUL) and then the whole buffer. Beside each file,
<file>.expected.json holds what a reader must find.
"""
import struct

from qvdata.common import data_dir, write_bytes, write_expected


def u8(v):
    return struct.pack("<B", v)


def u16s(values):
    return b"".join(struct.pack("<H", v) for v in values)


def u32(v):
    return struct.pack("<I", v)


def f32s(values):
    return b"".join(struct.pack("<f", v) for v in values)


def name(text):
    raw = text.encode("cp1252") + b"\0"
    return u32(len(raw)) + raw


def flatten(rows):
    return [v for row in rows for v in row]


# Attribute stream forms, each preceded by its type id.
def alpha_blend(blend, source, dest):
    return u32(0) + u32(blend) + u32(source) + u32(dest)


def zbuffer(enable, compare, write):
    return u32(14) + u32(enable) + u32(compare) + u32(write)


def material(diffuse, ambient, specular, emissive, power):
    return u32(7) + f32s(diffuse + ambient + specular + emissive) + u32(power)


def texture(file_name, blend, addressing, filtering):
    return u32(12) + name(file_name) + u32(blend) + u32(addressing) + u32(filtering)


def drawable(obj_name, user, flags, local, world, attributes):
    body = name(obj_name) + u32(user)
    body += u8(flags[0]) + u8(flags[1]) + u8(flags[2]) + f32s(local) + f32s(world)
    body += u32(len(attributes)) + b"".join(attributes)
    return body


def colour_layers(colours, layers):
    """Vertex count, colours, layer count, then every layer's pairs, layer after layer."""
    body = u32(len(colours)) + f32s(flatten(colours)) + u32(len(layers))
    for layer in layers:
        body += f32s(flatten(layer))
    return body


def plan_outline(root, folder):
    positions = [(0.0, 0.0, 0.0), (400.0, 0.0, 0.0), (400.0, 0.0, 300.0), (0.0, 0.0, 300.0)]
    colours = [(0.2, 0.8, 0.2, 1.0)] * 4
    layer = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    lines = [0, 1, 1, 2, 2, 3, 3, 0]
    body = drawable("plan_outline", 7, (0, 1, 0), (200.0, 0.0, 150.0, 250.0), (0.0, 0.0, 0.0, 0.0),
                    [alpha_blend(1, 2, 3), zbuffer(1, 7, 0)])
    body += u8(1) + u8(0) + colour_layers(colours, [layer])
    body += u32(len(positions)) + f32s(flatten(positions))
    body += u32(len(lines) // 2) + u16s(lines)
    path = folder / "plan_outline.mesh"
    write_bytes(path, body)
    write_expected(path, {
        "name": "plan_outline", "user_value": 7, "size": len(body),
        "has_colours": 1, "has_texture_coordinates": 0,
        "vertex_count": len(positions), "positions": flatten(positions),
        "colours": flatten(colours), "layer_count": 1, "texture_coordinates": flatten(layer),
        "line_count": len(lines) // 2, "line_indices": lines, "attribute_types": [0, 14],
    })


def part(part_name, attributes, colours, layer, normals, planes, model_indices, part_indices):
    layers = colour_layers(colours, [layer])
    body = drawable(part_name, 0, (0, 1, 0), (0.0, 0.0, 0.0, 0.0), (0.0, 0.0, 0.0, 0.0), attributes)
    # The part's colours and texture coordinates are stored twice: in the ColouredMesh body and
    # again in its own.
    body += u8(1) + u8(1) + layers + layers
    body += f32s(flatten(normals))
    body += u32(len(planes)) + f32s(flatten(planes))
    body += u16s(model_indices) + u16s(part_indices)
    return body


def crate(root, folder):
    positions = [(-50.0, 100.0, -50.0), (50.0, 100.0, -50.0), (50.0, 100.0, 50.0), (-50.0, 100.0, 50.0)]
    records = b""
    for i, p in enumerate(positions):
        # The working fields are stored as they were; only the position means anything.
        records += u32(i + 1) + f32s(p) + f32s((0.0, 0.0, 0.5, 1.0))
    white = (1.0, 1.0, 1.0, 1.0)
    up = (0.0, 1.0, 0.0)
    top_plane = (0.0, 1.0, 0.0, -100.0)
    shared = zbuffer(1, 3, 1)
    first = part("lid_a", [shared, material([0.8, 0.7, 0.6, 1.0], [0.2, 0.2, 0.2, 1.0], [0.0] * 3 + [1.0],
                                           [0.0] * 3 + [1.0], 4)],
                 [white, (0.5, 0.5, 0.5, 1.0), white, white], [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)],
                 [up] * 4, [top_plane], [0, 1, 2], [0, 1, 2])
    second = part("lid_b", [texture("none", 1, 0, 2)],
                  [white, white, white], [(0.0, 0.0), (1.0, 1.0), (0.0, 1.0)],
                  [up] * 3, [top_plane], [0, 2, 3], [0, 1, 2])
    flags = [1, 1]
    body = drawable("crate", 0, (1, 1, 0), (0.0, 100.0, 0.0, 74.25), (0.0, 0.0, 0.0, 0.0), [])
    body += u8(1) + u8(1) + colour_layers([], [])
    body += u32(len(positions)) + records
    body += u32(2) + first + second + bytes(flags)
    path = folder / "crate.litmodel"
    write_bytes(path, body)
    expected = {"name": "crate", "size": len(body), "vertex_count": 4, "positions": flatten(positions),
                "part_count": 2, "state_flags": flags, "deferred": 1}
    parts = [
        ("lid_a", 4, [14, 7], [0, 1, 2], [0, 1, 2], flatten([white, (0.5, 0.5, 0.5, 1.0), white, white])),
        ("lid_b", 3, [12], [0, 2, 3], [0, 1, 2], flatten([white] * 3)),
    ]
    for i, (part_name, vertices, types, model_indices, part_indices, colours) in enumerate(parts):
        expected.update({
            "part%d_name" % i: part_name, "part%d_part_vertex_count" % i: vertices,
            "part%d_attribute_types" % i: types, "part%d_triangle_count" % i: len(model_indices) // 3,
            "part%d_model_indices" % i: model_indices, "part%d_part_indices" % i: part_indices,
            # One render vertex per distinct model position among the part's corners.
            "part%d_render_vertex_count" % i: len(set(model_indices)),
            "part%d_colours" % i: colours, "part%d_planes" % i: list(top_plane),
        })
    write_expected(path, expected)


def floor_group(root, folder):
    faces = [(0, 1, 2, 0, 0, 0), (0, 2, 3, 1, 0, 0), (4, 5, 6, 0, 0xFFFF, 0)]
    body = name("floor") + u32(0x0C) + u32(len(faces)) + u16s(range(len(faces)))
    for face in faces:
        body += u16s(face)
    path = folder / "floor.facegroup"
    write_bytes(path, body)
    write_expected(path, {"name": "floor", "id": 0x0C, "faces": list(range(len(faces))),
                          "face_records": flatten(faces)})


def generate(root):
    folder = data_dir(root, "models", "bodies")
    plan_outline(root, folder)
    crate(root, folder)
    floor_group(root, folder)
