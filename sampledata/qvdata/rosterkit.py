"""What the mission property sheet reads and browses for: the uniform list, the operatives'
actor files, a default plan and a localized start sound.

data/kit/uniforms.itm            a count, then per uniform its string-table key and three tokens
                                 the editor ignores; comments of both kinds
data/actor/*.act                 an operative's file: its first token is "First Rest of name"
data/plan/*.pln                  plans the General page's Browse offers
data/sound/<language>/*.wav      the start sound as the Play button finds it

Beside uniforms.itm and the first actor file, <file>.expected.json holds the lists the editor must
show: the uniforms in file order (a key without a text shown as the key) and the operatives as
"Last, First" in file-name order, with files that hold no name left out.
"""
from qvdata.common import data_dir, write_bytes, write_expected, write_text
from qvdata.sounds import tone_16, wave
from qvdata.tables import LANGUAGES, STRINGS, UNIFORM_KEYS

import struct

# A key the string table does not hold: the list shows the key itself.
MISSING_KEY = "UNIFORM_NIGHT_OPS"

# File name -> the first token written (None: a file with only a comment).
ACTORS = [
    ("ortiz.act", '"Ana Ortiz"'),
    ("weiss.act", '"Bruno Weiss"'),
    ("dunn.act", '"Carl Dunn"'),
    ("VANDAM.ACT", '"Dirk van Dam"'),
    ("ghost.act", "Ghost"),
    ("empty.act", None),
]


def _last_first(name):
    if " " not in name:
        return name
    first, rest = name.split(" ", 1)
    return rest + ", " + first


def _uniforms(root):
    keys = UNIFORM_KEYS + [MISSING_KEY]
    lines = ["// Uniforms: name key, model, texture, armour class", "/* The editor reads only the key. */",
             "%d" % len(keys)]
    for i, key in enumerate(keys):
        lines.append("%s\tuniform%d.qob uniform%d.bmp %d" % (key, i, i, i % 3))
    path = data_dir(root, "kit") / "uniforms.itm"
    write_text(path, "\n".join(lines) + "\n", crlf=True)
    english = STRINGS["english"]
    write_expected(path, {"names": [english.get(k, k) for k in keys]})


def _actors(root):
    folder = data_dir(root, "actor")
    names = []
    for file_name, token in ACTORS:
        body = "// operative profile\n" if token is None else "%s\n1 2 3\n" % token
        write_text(folder / file_name, body, crlf=True)
    for file_name, token in sorted(ACTORS, key=lambda a: a[0].encode()):
        if token is not None:
            names.append(_last_first(token.strip('"')))
    write_expected(folder / ACTORS[0][0], {"names": names})


def _plans(root):
    folder = data_dir(root, "plan")
    write_text(folder / "harbour_default.pln", "// default plan of the sample mission\n0\n", crlf=True)


def _start_sounds(root):
    samples = tone_16(551, 22050, [520.0], 9000.0)
    data = struct.pack("<%dh" % len(samples), *samples)
    for language in LANGUAGES:
        write_bytes(data_dir(root, "sound", language) / "start_alarm.wav", wave(1, 22050, 16, data))


def generate(root):
    _uniforms(root)
    _actors(root)
    _plans(root)
    _start_sounds(root)
