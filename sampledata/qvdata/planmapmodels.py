"""The plan map's models in the folder the program loads models from (the path table's ModelPath,
data/model), shaped for the way the plan map places them.

data/model/*.qob, *.dob   every marker, action icon, arc, stair and ladder icon of data/models,
                          written again here, with these drawn to the plan map's measure:
  green_wp, gold_wp, blue_wp, pm_lm (.qob)   waypoint and landmark markers: pyramids on their tip,
                                             12 units across the top
  green_ac, gold_ac (.qob)                   the action variants: boxes 18 units wide
  pm_slhos, pm_lter (.qob)                   zone corners and spawn points: boxes 16 units wide
  waypointConnect.qob                        a connector piece: a flat strip one unit wide from
                                             z 0 to z 1, untextured, white (each path colours its
                                             copy), stretched by the plan map to the next point
  zone.dob                                   a zone box: a flat square from -1 to 1 in x and z,
                                             white, scaled by the plan map to the zone's corners
  stairUpIcon, stairDownIcon, ladderUpIcon,  the rooms' level-change icons: flat squares 48 units
  ladderDownIcon (.dob)                      wide, textured (stairup.bmp, ...) on their top
data/model/*.expected.json   what a reader must find in each, as for data/models
"""
from qvdata.common import data_dir
from qvdata.modelfiles import (NO_MATERIAL, DobMaterial, box_geometry, diamond_geometry, marker_samples, single_part_qob,
                               write_dob)

WAYPOINT_MARKERS = {
    "green_wp.qob": (0.0, 1.0, 0.0, 1.0),
    "gold_wp.qob": (1.0, 0.75, 0.0, 1.0),
    "blue_wp.qob": (0.0, 0.25, 1.0, 1.0),
    "pm_lm.qob": (1.0, 1.0, 1.0, 1.0),
}
ACTION_MARKERS = {
    "green_ac.qob": (0.0, 1.0, 0.0, 1.0),
    "gold_ac.qob": (1.0, 0.75, 0.0, 1.0),
}
POINT_BOXES = {
    "pm_slhos.qob": (0.0, 0.5, 1.0, 1.0),
    "pm_lter.qob": (1.0, 0.0, 0.0, 1.0),
}


def connector_geometry():
    positions = [(-0.5, 0.0, 0.0), (0.5, 0.0, 0.0), (0.5, 0.0, 1.0), (-0.5, 0.0, 1.0)]
    faces = [((0, 2, 1), (0, 2, 1)), ((0, 3, 2), (0, 3, 2))]
    normals = [(0.0, 1.0, 0.0)] * 4
    uvs = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    colours = [(1.0, 1.0, 1.0, 1.0)] * 4
    planes = [(0.0, 1.0, 0.0, 0.0)] * 2
    return positions, faces, normals, uvs, colours, planes


def write_zone_box(folder):
    positions = [(-1.0, 0.0, -1.0), (-1.0, 0.0, 1.0), (1.0, 0.0, 1.0), (1.0, 0.0, -1.0)]
    attributes = [((0.0, 1.0, 0.0), (u, v, 0.0), (255, 255, 255)) for u, v in ((0, 0), (0, 1), (1, 1), (1, 0))]
    faces = [((0, 1, 2), (0, 1, 2), NO_MATERIAL), ((0, 2, 3), (0, 2, 3), NO_MATERIAL)]
    write_dob(folder, "zone.dob", [], positions, attributes, faces, 2, [])


def write_level_icon(folder, name):
    h = 24.0
    positions = [(-h, 0.0, -h), (-h, 0.0, h), (h, 0.0, h), (h, 0.0, -h)]
    attributes = [((0.0, 1.0, 0.0), (u, v, 0.0), (255, 255, 255)) for u, v in ((0, 0), (0, 1), (1, 1), (1, 0))]
    faces = [((0, 1, 2), (0, 1, 2), 0), ((0, 2, 3), (0, 2, 3), 0)]
    write_dob(folder, name, [DobMaterial(name[:-8].lower() + ".bmp")], positions, attributes, faces, 2, [])


def generate(root):
    folder = data_dir(root, "model")
    marker_samples(folder)
    for name, colour in WAYPOINT_MARKERS.items():
        single_part_qob(folder, name, diamond_geometry(6.0, colour), None)
    for name, colour in ACTION_MARKERS.items():
        single_part_qob(folder, name, box_geometry(9.0, colour), None)
    for name, colour in POINT_BOXES.items():
        single_part_qob(folder, name, box_geometry(8.0, colour), None)
    single_part_qob(folder, "waypointConnect.qob", connector_geometry(), None)
    write_zone_box(folder)
    for name in ("stairUpIcon.dob", "stairDownIcon.dob", "ladderUpIcon.dob", "ladderDownIcon.dob"):
        write_level_icon(folder, name)
