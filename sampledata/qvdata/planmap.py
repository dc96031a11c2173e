"""The sample level with its plan-map level list (map chunk 24), for the plan map's level set.

data/map/planmap.map                 the sample level of level.py followed by a level list:
                                     level 1 at height 0 with rooms "1", "2", an unknown room
                                     "Nowhere" and the stair room "4"; level 2 at height 300 with
                                     rooms "3" and "4"; level 3 at height 600 without rooms
data/map/planmap.map.expected.json   each level's number, height, the rooms the scene knows (in
                                     list order) and the union of their model boxes
data/map/planmap.levels              the level list alone (the chunk's body), the seed of its fuzzer
"""
from qvdata.common import data_dir, write_bytes, write_expected
from qvdata.level import sample_level
from qvdata.modelfiles import chunk
from qvdata.planninglevel import level_list_body

LEVEL_LIST = 24

LEVELS = [
    (1.0, 0.0, ["1", "2", "Nowhere", "4"]),
    (2.0, 300.0, ["3", "4"]),
    (3.0, 600.0, []),
]


def generate(root):
    _, level_values = sample_level()
    data, _ = sample_level(tail=chunk(LEVEL_LIST, "PlanningLevels", level_list_body(LEVELS)))
    path = data_dir(root, "map") / "planmap.map"
    write_bytes(path, data)
    write_bytes(data_dir(root, "map") / "planmap.levels", level_list_body(LEVELS))
    known = set(level_values["room_names"])
    levels = []
    for number, height, rooms in LEVELS:
        names = [n for n in rooms if n in known]
        entry = {"number": number, "height": height, "rooms": names}
        if names:
            mins = [level_values["room_%s_min" % n] for n in names]
            maxs = [level_values["room_%s_max" % n] for n in names]
            entry["min"] = [min(m[i] for m in mins) for i in range(3)]
            entry["max"] = [max(m[i] for m in maxs) for i in range(3)]
        levels.append(entry)
    write_expected(path, {"levels": levels})
