"""The colour table, the string tables of each language and the language list.

data/text/cv_color_table.txt       named colours: name, red, green, blue; "COLOR_TABLE_END"
data/text/languages.dir            a count, then the language folder names
data/text/interface/<language>/cv_string_table.txt
                                   key/value pairs; "STRING_TABLE_END"

The files are written the way game data made on Windows looks (CRLF line ends, comments, quoted
values with blanks, Windows-1252 bytes), and include the oddities a reader must take: numbers
outside 0-255 keep their low 8 bits, a repeated name keeps its first value, and nothing after the
end marker is read. Beside each file, <file>.expected.json holds what a reader must find.
"""
from qvdata.common import data_dir, write_expected, write_text

# The language folders, in the order of languages.dir; index 0 is the "Language" option's default.
LANGUAGES = ["english", "french"]

# Every colour the program asks the table for, with the value it is drawn in.
COLOURS = [
    ("QVC_WHITE", 255, 255, 255),
    ("QVC_BLACK", 0, 0, 0),
    ("QVC_TRANSPARENT", 255, 0, 255),
    ("QVC_PMAP_INSERTION_AREA", 0, 200, 0),
    ("QVC_PMAP_EXTRACTION_AREA", 200, 0, 0),
    ("QVC_PMAP_GOLD_PATH", 230, 190, 40),
    ("QVC_PMAP_GREEN_PATH", 40, 220, 60),
    ("QVC_PMAP_BLUE_PATH", 60, 110, 255),
    ("QVC_PMAP_NAV_FLOOR", 90, 90, 110),
    ("QVC_PMAP_SELECTED_NAV_FLOOR", 150, 150, 190),
    ("QVC_PMAP_DIMMED_NAV_FLOOR", 45, 45, 55),
    ("QVC_PMAP_SELECTED_DIMMED_NAV_FLOOR", 75, 75, 95),
    # Written as 300 -1 128 below: only the low 8 bits of each number count.
    ("QVC_PMAP_WALL_COLOR", 300, -1, 128),
    ("QVC_PMAP_LOCKED_DOOR_COLOR", 255, 64, 0),
    ("QVC_PMAP_UNLOCKED_DOOR_COLOR", 0, 255, 128),
    ("QVC_PMAP_WINDOW_COLOR", 128, 200, 255),
]

# The string-table keys of the uniforms that "uniforms.itm" lists, in its order.
UNIFORM_KEYS = [
    "UNIFORM_STREET",
    "UNIFORM_URBAN",
    "UNIFORM_WOODLAND",
    "UNIFORM_DESERT",
    "UNIFORM_ARCTIC",
]

# Key -> text per language. Texts with blanks are written in double quotes.
STRINGS = {
    "english": {
        "UNIFORM_STREET": "Street Clothes",
        "UNIFORM_URBAN": "Urban Camouflage",
        "UNIFORM_WOODLAND": "Woodland Camouflage",
        "UNIFORM_DESERT": "Desert Camouflage",
        "UNIFORM_ARCTIC": "Arctic Whites",
        "LANGUAGE_NAME": "English",
    },
    "french": {
        "UNIFORM_STREET": "V\u00eatements civils",
        "UNIFORM_URBAN": "Camouflage urbain",
        "UNIFORM_WOODLAND": "Camouflage for\u00eat",
        "UNIFORM_DESERT": "Camouflage d\u00e9sert",
        "UNIFORM_ARCTIC": "Tenue arctique",
        "LANGUAGE_NAME": "Fran\u00e7ais",
    },
}


def _packed(red, green, blue):
    return (red & 255) | (green & 255) << 8 | (blue & 255) << 16


def _colour_table(root):
    lines = [
        "// Named colours of the editor's views: name, red, green, blue (0-255).",
        "/* The plan map draws every name it cannot find here in white. */",
        "",
    ]
    expected = {}
    for name, red, green, blue in COLOURS:
        lines.append(f"{name}\t{red} {green}  {blue}\t// {name.lower()}")
        expected.setdefault(name, _packed(red, green, blue))
    # A repeated name keeps its first value.
    lines.append("QVC_PMAP_WINDOW_COLOR 1 2 3 // ignored: already defined")
    lines.append("COLOR_TABLE_END")
    lines.append("QVC_AFTER_THE_END 1 2 3")
    path = data_dir(root, "text") / "cv_color_table.txt"
    write_text(path, "\n".join(lines) + "\n", crlf=True)
    write_expected(path, {"result": True, "packed": expected})


def _quoted(text):
    return f'"{text}"' if (" " in text or not text) else text


def _string_tables(root):
    for language in LANGUAGES:
        texts = STRINGS[language]
        lines = [f"// Interface texts ({language}): key, then its text."]
        for key, value in texts.items():
            lines.append(f"{key}\t{_quoted(value)}")
        lines.append("STRING_TABLE_END")
        lines.append("AFTER_THE_END \"never read\"")
        path = data_dir(root, "text", "interface", language) / "cv_string_table.txt"
        write_text(path, "\n".join(lines) + "\n", crlf=True)
        write_expected(path, {"result": True,
                              "entries": {k: v.encode("cp1252").hex() for k, v in texts.items()}})


def _language_list(root):
    path = data_dir(root, "text") / "languages.dir"
    write_text(path, f"{len(LANGUAGES)}\n" + "\n".join(LANGUAGES) + "\n", crlf=True)
    write_expected(path, {"result": True, "count": len(LANGUAGES), "names": LANGUAGES})


def generate(root):
    _colour_table(root)
    _string_tables(root)
    _language_list(root)
