"""The profiles and kits that the Character page's property dialog browses for, beside the tool
editors' own (toolfiles.py): a terrorist guard and a hostage clerk in data/actor, and a shotgun kit
in data/kit. Each has <file>.expected.json with the values a reader must find.
"""
from qvdata.common import data_dir, write_expected, write_text
from qvdata.toolfiles import actor_text, kit_text

GUARD = {"name": "Guard Boris", "terrorist": True,
         "skills": [90, 60, 70, 30, 60, 80, 20, 10, 10, 50, 40, 30], "pitch": 900,
         "headshot": "", "background": "boris_bio.txt", "sex": "MALE", "width": "1.20",
         "height": "1.00", "textures": ["eye_blu", "lip_b", "chest_guard", "hair_brn"], "threat": 0}

CLERK = {"name": "Clerk Mira", "terrorist": False,
         "skills": [60, 70, 10, 10, 20, 40, 10, 10, 10, 10, 10, 20], "pitch": 1100,
         "headshot": "", "background": "mira_bio.txt", "sex": "FEMALE", "width": "0.95",
         "height": "1.05", "textures": ["none.bmp", "none.bmp", "none.bmp", "none.bmp"], "threat": 1}

SHOTGUN = {"type": "TERRORIST", "type_position": 1, "name": "Shotgun Kit",
           "primary": ["SHOTGUN1.wpn", 4], "secondary": ["PISTOL1.wpn", 3], "folder": "guards",
           "levels": ["g_a", "g_b"], "armor": "tr_arm1.eq", "equipment": [["flashbang.eq", 1]]}


def generate(root):
    actors = data_dir(root, "actor")
    for name, profile in (("MTER_GUARD.ter", GUARD), ("MHOST_CLERK.hst", CLERK)):
        text = actor_text(profile)
        write_text(actors / name, text)
        write_expected(actors / name, dict(profile, saved=text))
    kits = data_dir(root, "kit")
    text = kit_text(SHOTGUN)
    write_text(kits / "M3KST1_SHG1.kit", text)
    write_expected(kits / "M3KST1_SHG1.kit", dict(SHOTGUN, saved=text))
