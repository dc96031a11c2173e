"""The renderer's material file and a few textures that it names.

data/texture/varnek.cxp     300 complete material blocks (more than the 256 records the material
                            table starts with), keywords in mixed case, comments, stray words, a
                            block whose name repeats an earlier one (the first is what a lookup
                            finds), and a last block cut off by the end of the file (dropped)
data/texture/Wall01.QVB     a 64 x 32 qvb picture named in mixed case; its material block names
                            it Textures\\Wall01.BMP and gives it a colour key
data/texture/Sign_Post.Qvb  a 100 x 60 qvb picture, a size that is not a power of two

Beside varnek.cxp, varnek.cxp.expected.json holds every material a reader must find by key.
"""
import struct

from qvdata.common import data_dir, write_bytes, write_expected, write_text

KEYWORD_CASES = ["material", "MATERIAL", "Surface", "surface", "MaTeRiAl"]
END_CASES = ["end", "END", "End"]


def qvb(width, height, seed):
    header = struct.pack("<IIIIIII", 1, width, height, 5, 6, 5, 0)
    pixels = b"".join(struct.pack("<H", (x * 31 + y * 17 + seed) & 0xFFFF)
                      for y in range(height) for x in range(width))
    return header + pixels


def new_material():
    return {"flags": 0, "colour_key": [0, 0, 0], "alpha_bits": 4, "anim_mode": 0, "frame_time": 0.0,
            "frames": [], "scroll_mode": 0, "scroll": [0.0, 0.0], "mip_first": 0, "mips": []}


def block_lines(i, material):
    """The attribute lines of generated block i, and their effect on the material."""
    lines = []
    kind = i % 8
    if kind == 0:
        lines.append("AlphaBlend")
        material["flags"] |= 0x004
    elif kind == 1:
        lines.append("gunpass\tGRENADEPASS")
        material["flags"] |= 0x008 | 0x010
    elif kind == 2:
        lines.append("NoSubSample softwareALPHA  // two flags on one line")
        material["flags"] |= 0x080 | 0x100
    elif kind == 3:
        frames = ["Anim%03dA.bmp" % i, "Anim%03dB.BMP" % i, "anim%03dc.bmp" % i]
        lines.append("Animated %d 0.25 %d %s" % (i % 2, len(frames), " ".join(frames)))
        material["flags"] |= 0x020
        material["anim_mode"] = i % 2
        material["frame_time"] = 0.25
        material["frames"] = frames
    elif kind == 4:
        lines.append("SCROLLING 0 1.5 -0.75")
        material["flags"] |= 0x040
        material["scroll"] = [1.5, -0.75]
    elif kind == 5:
        mips = ["Mip%03d_1.BMP" % i, "mip%03d_2.bmp" % i]
        lines.append("mipmap 1 2")
        lines.extend(mips)
        material["flags"] |= 0x001
        material["mip_first"] = 1
        material["mips"] = mips
    elif kind == 6:
        lines.append("colorkey %d %d %d" % (i % 256, 0, 255))
        material["flags"] |= 0x002 | 0x004
        material["colour_key"] = [i % 256, 0, 255]
        material["alpha_bits"] = 1
    else:
        lines.append("/* nothing but a comment\n   across lines */ unknownword 17")
    return lines


def generate(root):
    folder = data_dir(root, "texture")
    write_bytes(folder / "Wall01.QVB", qvb(64, 32, 1))
    write_bytes(folder / "Sign_Post.Qvb", qvb(100, 60, 2))

    materials = {}
    out = ["// Material file of the sample data tree", "stray_word_before_the_first_block", ""]

    wall = new_material()
    wall["flags"] = 0x002 | 0x004
    wall["colour_key"] = [255, 0, 255]
    wall["alpha_bits"] = 1
    out += ["MATERIAL Textures\\Wall01.BMP", "    ColorKey 255 0 255", "END", ""]
    materials["wall01"] = wall

    sign = new_material()
    sign["flags"] = 0x004
    out += ["surface \"Data\\Signs\\Sign_Post.tga\" alphablend end", ""]
    materials["sign_post"] = sign

    # Mip and frame names keep their case; the key is lower case without folder or extension.
    for i in range(2, 300):
        material = new_material()
        key = "tex%03d" % i
        out.append("%s Data\\Tex\\TEX%03d.%s" % (KEYWORD_CASES[i % len(KEYWORD_CASES)], i,
                                                  "BMP" if i % 2 else "tga"))
        out += ["    " + line for line in block_lines(i, material)]
        out.append(END_CASES[i % len(END_CASES)])
        if i % 50 == 0:
            out.append("junk_between_blocks 1 2 3")
        materials[key] = material

    # A second block for tex010: lookups keep finding the first one.
    out += ["material tex010.bmp", "    gunpass", "    colorkey 1 2 3", "end"]
    # Cut off by the end of the file: no record.
    out += ["Material Tex_Cut.bmp", "    alphablend", "    scrolling 0 1.0"]

    write_text(folder / "varnek.cxp", "\n".join(out) + "\n", crlf=True)
    write_expected(folder / "varnek.cxp", {"materials": materials, "complete_blocks": 301,
                                           "absent": ["tex_cut"]})
