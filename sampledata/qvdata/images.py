"""Pictures of the data tree: BMP and TGA sources and the renderer's own qvb files.

data/bitmap/img_stripes24.bmp       24-bit BMP, 5 x 3 (one padding byte per row)
data/bitmap/img_palette8.bmp        8-bit BMP, 7 x 4, colours-used 0 (256 palette entries)
data/bitmap/img_gap8.bmp            8-bit BMP, 3 x 2, 20 palette entries, pixel data 6 bytes
                                    after the palette (the data offset says where)
data/texture/img_raw32.tga          32-bit TGA, 4 x 3, plain, bottom row first
data/texture/img_rle32.tga          32-bit TGA, 6 x 4, run-length packed, top row first
data/texture/img_ramp.qvb           qvb version 1, 8 x 4, 5-6-5
data/texture/img_alpha.qvb          qvb version 1, 4 x 4, 4-4-4-4
data/texture/img_legacy.qvb         qvb version 0 with a legacy block, 3 x 2, 5-6-5
data/texture/Img_MixedCase.BMP      24-bit BMP, 4 x 2, for loads by another spelling

Beside each file, <file>.expected.json holds what a reader must find: the width and height,
the picture top row first ("rgb" as [red, green, blue] for BMP, "rgba" as [red, green, blue,
alpha] for TGA, "pixels" as 16-bit values for qvb) and, for the sources, "packed": the 16-bit
pixels of the picture in the renderer's format (5-6-5 for BMP, 4-4-4-4 for TGA).
"""
import struct

from qvdata.common import data_dir, write_bytes, write_expected


def pack565(r, g, b):
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)


def pack4444(r, g, b, a):
    return ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4)


def bmp_file(width, height, bits, rows_top_first, palette=None, colours_used=0, gap=0):
    """rows_top_first: per row, per pixel a (r, g, b) tuple (24 bits) or a palette index (8 bits)."""
    palette = palette or []
    row_bytes = width * (3 if bits == 24 else 1)
    stride = (row_bytes + 3) // 4 * 4
    data = bytearray()
    for row in reversed(rows_top_first):
        line = bytearray()
        for px in row:
            if bits == 24:
                r, g, b = px
                line += bytes((b, g, r))
            else:
                line.append(px)
        line += b"\0" * (stride - row_bytes)
        data += line
    pal = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    offset = 14 + 40 + len(pal) + gap
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835, colours_used, 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return header + info + pal + b"\xAA" * gap + bytes(data)


def bmp_expected(width, height, rgb_rows):
    return {
        "width": width,
        "height": height,
        "rgb": [[list(px) for px in row] for row in rgb_rows],
        "packed": [pack565(*px) for row in rgb_rows for px in row],
    }


def tga_file(width, height, rows_top_first, top_first, packets=None):
    """rows_top_first: per row, per pixel (r, g, b, a). packets: the run-length body, or None."""
    descriptor = 8 | (0x20 if top_first else 0)
    image_type = 10 if packets is not None else 2
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, image_type, 0, 0, 0, 0, 0, width, height, 32, descriptor)
    if packets is not None:
        return header + packets
    file_rows = rows_top_first if top_first else list(reversed(rows_top_first))
    body = b"".join(bytes((b, g, r, a)) for row in file_rows for (r, g, b, a) in row)
    return header + body


def tga_expected(width, height, rows):
    return {
        "width": width,
        "height": height,
        "rgba": [[list(px) for px in row] for row in rows],
        "packed": [pack4444(*px) for row in rows for px in row],
    }


def qvb_file(width, height, bits, pixels, legacy_block=None):
    if legacy_block is None:
        head = struct.pack("<III", 1, width, height)
    else:
        head = struct.pack("<IIII", 0, width, height, 1) + legacy_block
    return head + struct.pack("<IIII", *bits) + struct.pack("<%dH" % len(pixels), *pixels)


def generate(root):
    bitmaps = data_dir(root, "bitmap")
    textures = data_dir(root, "texture")

    # 24-bit stripes: each pixel's colour follows from its place, so a flipped or shifted row shows.
    rows = [[(40 * x + 10, 80 * y + 5, 255 - 30 * x - 20 * y) for x in range(5)] for y in range(3)]
    path = bitmaps / "img_stripes24.bmp"
    write_bytes(path, bmp_file(5, 3, 24, rows))
    write_expected(path, bmp_expected(5, 3, rows))

    # 8-bit with a full 256-entry palette (colours-used 0); indices spread over the palette.
    palette = [(i, (i * 7) % 256, 255 - i) for i in range(256)]
    indices = [[(37 * (y * 7 + x) + 11) % 256 for x in range(7)] for y in range(4)]
    path = bitmaps / "img_palette8.bmp"
    write_bytes(path, bmp_file(7, 4, 8, indices, palette=palette, colours_used=0))
    write_expected(path, bmp_expected(7, 4, [[palette[i] for i in row] for row in indices]))

    # 8-bit with 20 colours and six bytes between the palette and the pixels.
    palette = [((i * 13) % 256, (i * 29) % 256, (i * 53) % 256) for i in range(20)]
    indices = [[0, 19, 7], [12, 3, 18]]
    path = bitmaps / "img_gap8.bmp"
    write_bytes(path, bmp_file(3, 2, 8, indices, palette=palette, colours_used=20, gap=6))
    write_expected(path, bmp_expected(3, 2, [[palette[i] for i in row] for row in indices]))

    rows = [[(30 * x + 20, 60 * y + 15, 200 - 40 * x, 255 - 50 * y - 10 * x) for x in range(4)] for y in range(3)]
    path = textures / "img_raw32.tga"
    write_bytes(path, tga_file(4, 3, rows, top_first=False))
    write_expected(path, tga_expected(4, 3, rows))

    # Run-length body: a run of 6 (row 0), 2 raw + run of 4 (row 1), run of 3 + 3 raw (row 2),
    # raw 2 + run 4 (row 3).
    def px(r, g, b, a):
        return bytes((b, g, r, a))

    red, blue, grey = (250, 10, 20, 255), (5, 15, 240, 128), (128, 128, 128, 64)
    a1, a2, a3 = (1, 2, 3, 4), (200, 100, 50, 25), (16, 32, 48, 255)
    rows = [
        [red] * 6,
        [a1, a2] + [blue] * 4,
        [grey] * 3 + [a1, a2, a3],
        [a3, a1] + [red] * 4,
    ]
    packets = (
        bytes((0x80 | 5,)) + px(*red)
        + bytes((1,)) + px(*a1) + px(*a2) + bytes((0x80 | 3,)) + px(*blue)
        + bytes((0x80 | 2,)) + px(*grey) + bytes((2,)) + px(*a1) + px(*a2) + px(*a3)
        + bytes((1,)) + px(*a3) + px(*a1) + bytes((0x80 | 3,)) + px(*red)
    )
    path = textures / "img_rle32.tga"
    write_bytes(path, tga_file(6, 4, rows, top_first=True, packets=packets))
    write_expected(path, tga_expected(6, 4, rows))

    pixels = [pack565(32 * x, 64 * y, 255 - 32 * x) for y in range(4) for x in range(8)]
    path = textures / "img_ramp.qvb"
    write_bytes(path, qvb_file(8, 4, (5, 6, 5, 0), pixels))
    write_expected(path, {"width": 8, "height": 4, "version": 1, "bits": [5, 6, 5, 0], "pixels": pixels})

    pixels = [pack4444(16 * x, 16 * y, 64 * x, 255 - 60 * y) for y in range(4) for x in range(4)]
    path = textures / "img_alpha.qvb"
    write_bytes(path, qvb_file(4, 4, (4, 4, 4, 4), pixels))
    write_expected(path, {"width": 4, "height": 4, "version": 1, "bits": [4, 4, 4, 4], "pixels": pixels})

    # Version 0: legacy flag set, then 1025 + 3 x 2 + 1 bytes that a reader skips.
    pixels = [0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410]
    legacy = bytes((i * 7) % 256 for i in range(1025 + 3 * 2 + 1))
    path = textures / "img_legacy.qvb"
    write_bytes(path, qvb_file(3, 2, (5, 6, 5, 0), pixels, legacy_block=legacy))
    write_expected(path, {"width": 3, "height": 2, "version": 0, "bits": [5, 6, 5, 0], "pixels": pixels})

    rows = [[(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)], [(0, 0, 0), (128, 64, 32), (8, 4, 2), (99, 99, 99)]]
    path = textures / "Img_MixedCase.BMP"
    write_bytes(path, bmp_file(4, 2, 24, rows))
    write_expected(path, bmp_expected(4, 2, rows))
