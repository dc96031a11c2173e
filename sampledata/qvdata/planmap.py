"""The sample level with its plan-map level list (map chunk 24), for the plan map's level set.

data/map/planmap.map                 the sample level of level.py followed by a level list:
                                     level 1 at height 0 with rooms "1", "2", an unknown room
                                     "Nowhere" and the stair room "4"; level 2 at height 300 with
                                     rooms "3" and "4"; level 3 at height 600 without rooms
data/map/planmap.map.expected.json   each level's number, height, the rooms the scene knows (in
                                     list order) and the union of their model boxes
data/map/planmap.levels              the level list alone (the chunk's body), the seed of its fuzzer
data/map/overlap.map                 floors above one another on one planning level (OVERLAP_ROOMS):
                                     level 1 at height 150 holds four one-level box rooms along x
                                     (z 0..400), each overlapping the next; a click picks the
                                     highest floor under it, the later room on equal heights
"""
from qvdata.common import data_dir, write_bytes, write_expected
from qvdata.level import (ROOM_GEOMETRY, Level, LightV3, SimRecord, Volume, box_model, map_file,
                          sample_level)
from qvdata.modelfiles import chunk
from qvdata.planninglevel import level_list_body

LEVEL_LIST = 24

LEVELS = [
    (1.0, 0.0, ["1", "2", "Nowhere", "4"]),
    (2.0, 300.0, ["3", "4"]),
    (3.0, 600.0, []),
]


# (room, its level's name, x from, x to, floor height), in room-list order: a raised room over
# the low one, a middle room below the raised one, and a room beside the middle one at its height.
OVERLAP_ROOMS = [
    ("1", "Low", 0.0, 400.0, 0.0),
    ("2", "Raised", 200.0, 600.0, 100.0),
    ("3", "Middle", 500.0, 800.0, 50.0),
    ("4", "Beside", 700.0, 900.0, 50.0),
]
OVERLAP_HEIGHT = 150.0


def overlap_level():
    geometry, sims = [], []
    for name, level, x0, x1, y in OVERLAP_ROOMS:
        geometry.append((ROOM_GEOMETRY, name, box_model((x0, y, 0.0), (x1, y + 300.0, 400.0))))
        whole = Volume((x0, y, 0.0), (-10.0, -10.0, -10.0), (x1 - x0 + 10.0, 100.0, 410.0))
        sims.append((name, SimRecord(2, (1, 0, 0), None, [Level(level, [whole], [1.0])],
                                     [(1.0, OVERLAP_HEIGHT)], [])))
    ambient = LightV3("Ambient", 0, (0.0, -1.0, 0.0), (0.0, 0.0, 0.0), [0.0] * 7,
                      [(0.3, 0.3, 0.3, 1.0), (0.0, 0.0, 0.0, 1.0), (0.0, 0.0, 0.0, 1.0)], (0.0, 0.0, 0.0, 1.0), 1)
    levels = [(1.0, OVERLAP_HEIGHT, [room[0] for room in OVERLAP_ROOMS])]
    tail = chunk(LEVEL_LIST, "PlanningLevels", level_list_body(levels))
    return map_file(geometry, [], [("Sun", 3, ambient.record())], [], sims, [], tail=tail)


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
    write_bytes(data_dir(root, "map") / "overlap.map", overlap_level())
