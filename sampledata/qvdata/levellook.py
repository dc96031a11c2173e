"""How the sample level looks: the textures its rooms name and the light dump that lights them.

data/texture/lv_*.qvb         64 x 64 qvb pictures (version 1, 5-6-5) of the room surfaces:
                              wood planks (hall), chequered tiles (kitchen floor), wall tiles
                              (kitchen), plaster (hall and attic walls), boards (attic), stone
                              slabs (stair room floors), bricks (stair room walls) and a ceiling
data/map/sample.dmp           the light dump beside the sample level, which the level's build reads
                              to light its rooms as the editor lights them
data/map/sample.dmp.expected.json   the ambient colour and, per room, the names of its lights

level.py names the textures in the map's material list (ROOM_MATERIALS, by index) and gives each
room surface one of them.

The light dump, little-endian: u32 version (1), the ambient colour (4 f32), u32 (0), u32 record
count, then per record the room's name (u32 count, the text and its NUL) and the light's record:
its name, u32 kind, direction 3 f32, position 3 f32, cone angle, its squared sine and cosine,
three attenuation factors, range, ambient, diffuse and specular colours (4 f32 each),
orientation 4 f32, u8 on.
"""
import struct

from qvdata.common import data_dir, write_bytes, write_expected

SIZE = 64

# (texture file named by the material, picture maker); material index = list index.
ROOM_MATERIALS = ["Textures\\lv_planks.bmp", "Textures\\lv_chequer.bmp", "Textures\\lv_walltiles.bmp",
                  "Textures\\lv_plaster.bmp", "Textures\\lv_boards.bmp", "Textures\\lv_stone.bmp",
                  "Textures\\lv_brick.bmp", "Textures\\lv_ceiling.bmp"]
PLANKS, CHEQUER, WALL_TILES, PLASTER, BOARDS, STONE, BRICK, CEILING = range(len(ROOM_MATERIALS))


def pack565(r, g, b):
    r, g, b = (max(0, min(255, int(c))) for c in (r, g, b))
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)


def grain(x, y, seed):
    """A small repeatable variation in -1..1 (no randomness, so the files never change)."""
    n = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n >> 8) & 0xFF) / 127.5 - 1.0


def planks(x, y, dark=1.0, seed=1):
    """Boards 16 pixels wide running along x, each of its own shade, with dark seams and grain."""
    board = y // 16
    if y % 16 == 0 or (x + board * 23) % 64 == 0:
        return (70 * dark, 42 * dark, 20 * dark)
    shade = 1.0 + 0.12 * grain(board, 0, seed) + 0.05 * grain(x // 3, y, seed)
    ring = 12 * ((x * 3 + (y % 16) * 7 + board * 11) % 20 < 2)
    return ((165 - ring) * shade * dark, (110 - ring) * shade * dark, (60 - ring // 2) * shade * dark)


def chequer(x, y):
    """Two by two tiles of cream and terracotta with light grout."""
    if x % 32 == 0 or y % 32 == 0:
        return (200, 195, 185)
    cream = ((x // 32) + (y // 32)) % 2 == 0
    v = 1.0 + 0.04 * grain(x, y, 3)
    return (235 * v, 225 * v, 200 * v) if cream else (180 * v, 85 * v, 55 * v)


def wall_tiles(x, y):
    """Four by four small white tiles with grey grout."""
    if x % 16 == 0 or y % 16 == 0:
        return (150, 155, 160)
    v = 1.0 + 0.03 * grain(x // 16, y // 16, 4)
    return (225 * v, 235 * v, 235 * v)


def plaster(x, y):
    v = 1.0 + 0.05 * grain(x, y, 5)
    return (215 * v, 200 * v, 170 * v)


def stone(x, y):
    """Grey slabs, 32 pixels square, offset by half a slab every row."""
    row = y // 32
    if y % 32 == 0 or (x + 16 * row) % 32 == 0:
        return (90, 90, 95)
    v = 1.0 + 0.08 * grain((x + 16 * row) // 32, row, 6) + 0.04 * grain(x, y, 7)
    return (150 * v, 148 * v, 140 * v)


def brick(x, y):
    """Bricks 16 x 8 in running bond with pale mortar."""
    row = y // 8
    if y % 8 == 0 or (x + 8 * (row % 2)) % 16 == 0:
        return (190, 180, 165)
    v = 1.0 + 0.1 * grain((x + 8 * (row % 2)) // 16, row, 8) + 0.04 * grain(x, y, 9)
    return (160 * v, 70 * v, 50 * v)


def ceiling(x, y):
    v = 1.0 + 0.02 * grain(x, y, 10)
    return (230 * v, 228 * v, 220 * v)


PICTURES = [planks, chequer, wall_tiles, plaster, lambda x, y: planks(x, y, 0.75, 2), stone, brick, ceiling]


def picture(make):
    header = struct.pack("<IIIIIII", 1, SIZE, SIZE, 5, 6, 5, 0)
    return header + b"".join(struct.pack("<H", pack565(*make(x, y))) for y in range(SIZE) for x in range(SIZE))


def texture_file(material):
    """The qvb a material's texture is found as: its base name, lower case."""
    return material.split("\\")[-1].rsplit(".", 1)[0].lower() + ".qvb"


# --- the light dump ------------------------------------------------------------------------------

AMBIENT = (0.3, 0.3, 0.32, 1.0)
POINT_ATTENUATED = 3
DIRECTIONAL = 1

# (room, light name, kind, direction, position, range, diffuse)
ROOM_LIGHTS = [
    ("1", "HallLamp", POINT_ATTENUATED, (0.0, -1.0, 0.0), (200.0, 270.0, 200.0), 650.0, (0.75, 0.65, 0.45)),
    ("2", "KitchenLamp", POINT_ATTENUATED, (0.0, -1.0, 0.0), (600.0, 270.0, 200.0), 650.0, (0.6, 0.65, 0.7)),
    ("3", "AtticLamp", POINT_ATTENUATED, (0.0, -1.0, 0.0), (600.0, 560.0, 200.0), 600.0, (0.55, 0.45, 0.3)),
    ("4", "StairLamp", POINT_ATTENUATED, (0.0, -1.0, 0.0), (1000.0, 540.0, 200.0), 800.0, (0.65, 0.65, 0.6)),
    ("4", "StairDaylight", DIRECTIONAL, (-0.5, -0.7, 0.5), (0.0, 0.0, 0.0), 0.0, (0.2, 0.22, 0.28)),
]


def text(value):
    raw = value.encode("cp1252") + b"\0"
    return struct.pack("<I", len(raw)) + raw


def light_record(name, kind, direction, position, range_, diffuse):
    """Name, kind, direction, position, cone (angle, sin², cos²), attenuation, range, colours,
    orientation and on flag."""
    floats = list(direction) + list(position) + [180.0, 1.0, 0.0] + [1.0, 0.0, 0.0] + [range_]
    colours = [0.0, 0.0, 0.0, 1.0] + list(diffuse) + [1.0] + [0.0, 0.0, 0.0, 1.0]
    return (text(name) + struct.pack("<I", kind) + struct.pack("<13f", *floats) + struct.pack("<12f", *colours) +
            struct.pack("<4f", 0.0, 0.0, 0.0, 1.0) + struct.pack("<B", 1))


def light_dump():
    data = struct.pack("<I", 1) + struct.pack("<4f", *AMBIENT) + struct.pack("<II", 0, len(ROOM_LIGHTS))
    for room, name, kind, direction, position, range_, diffuse in ROOM_LIGHTS:
        data += text(room) + light_record(name, kind, direction, position, range_, diffuse)
    return data


def generate(root):
    textures = data_dir(root, "texture")
    for material, make in zip(ROOM_MATERIALS, PICTURES):
        write_bytes(textures / texture_file(material), picture(make))
    path = data_dir(root, "map") / "sample.dmp"
    write_bytes(path, light_dump())
    rooms = {}
    for room, name, kind, _d, _p, _r, _c in ROOM_LIGHTS:
        # A point light with attenuation is read as a plain point light.
        rooms.setdefault(room, []).append({"name": name, "kind": 2 if kind == POINT_ATTENUATED else kind})
    write_expected(path, {"ambient": list(struct.unpack("<4f", struct.pack("<4f", *AMBIENT))), "rooms": rooms,
                          "textures": [texture_file(m) for m in ROOM_MATERIALS]})
