"""The files of the four tool editors: actor profiles, kits, weapons with their reticule and
ammunition lists, and armour.

data/actor/*.ter, *.hst      actor profiles: 29 commented lines
data/kit/*.kit               kits
data/kit/*.wpn               weapons; reticules.txt and gfcm.txt beside them
data/kit/*.eq                armour ("BodyArmor" third) and other equipment

Most sources are written as files made on Windows look (CRLF, values out of range, keywords in
another case) and are not what a save writes back. Beside each file, <file>.expected.json holds
the values a reader must find and, under "saved", the exact text a save of those values writes;
a file whose "saved" equals its own bytes must round-trip unchanged.
"""
from qvdata.common import data_dir, write_expected, write_text

SKILL_COMMENTS = ["Health", "Fatigue", "Agression", "Leadership", "Self-control", "Stamina",
                  "Sniper", "Demolitions", "Electronics", "Assault", "Grenades", "Stealth"]


def q(text):
    return '"%s"' % text


def clamp(value, low, high):
    return max(low, min(high, value))


# ---------------------------------------------------------------- actor profiles

def actor_text(a, graphics=("none.bmp",) * 3, flag="american.bmp", profile=None, style="USA",
               third_scale="1.0", width=None, height=None, skills=None):
    profile = profile or ("terrorist.prf" if a["terrorist"] else "hostage.prf")
    skills = skills if skills is not None else a["skills"]
    lines = [q(a["name"]) + "\t// Actor Name",
             q(graphics[0]) + "\t// Graphic of team member that appears in Team Window",
             q(graphics[1]) + "\t// Graphic of team member that appears in new Team Window",
             q(graphics[2]) + "\t// Graphic of team member if a leader in action widget"]
    lines += ["%d\t\t// %s" % (v, c) for v, c in zip(skills, SKILL_COMMENTS)]
    lines += ["%d\t\t// Radio voice pitch adjustment (1000 = normal)" % a["pitch"],
              q(a["headshot"]) + "\t// Headshot of team member that appears in Content Window",
              q(a["background"]) + "\t// Background text file",
              q(flag) + "\t// Nationality flag bitmap",
              q(profile) + "\t// Actor profile",
              q(style) + "\t\t// Gun Ready style - USA or Europe -",
              q(a["sex"]) + "\t\t// Sex, MALE or FEMALE",
              "%s %s %s\t// Scale" % (width or a["width"], height or a["height"], third_scale)]
    for texture, comment in zip(a["textures"], ["Eye", "Lip", "Chest", "Hair"]):
        lines.append(q(texture) + "\t// %s texture" % comment)
    lines.append("%d\t// Is terrorist threat" % a["threat"])
    return "\n".join(lines) + "\n"


def _actors(root):
    folder = data_dir(root, "actor")
    ivan = {"name": "Ivan Petrov", "terrorist": True,
            # 0 and 250 in the file read as 1 and 100.
            "skills": [100, 1, 80, 40, 90, 70, 50, 30, 30, 60, 40, 100], "pitch": 2000,
            "headshot": "ivan_head.bmp", "background": "ivan_bio.txt", "sex": "MALE",
            "width": "1.10", "height": "0.75", "textures": ["eye_brn", "lip_a", "chest_camo", "hair_blk"],
            "threat": 0}
    source = actor_text(ivan, graphics=("ivan_team.bmp", "ivan_new.bmp", "ivan_lead.bmp"),
                        flag="russia.bmp", profile="elite.prf", style="Europe", third_scale="0.9",
                        width="1.1", height="0.5",
                        skills=[100, 0, 80, 40, 90, 70, 50, 30, 30, 60, 40, 250]).replace(
                            "2000\t\t", "2600\t\t")
    path = folder / "MTER_V3.ter"
    write_text(path, "// Terrorist of the sample mission\n" + source, crlf=True)
    write_expected(path, dict(ivan, saved=actor_text(ivan)))

    gray = {"name": "Mr. Gray", "terrorist": False,
            "skills": [100, 100, 25, 10, 25, 20, 10, 10, 10, 10, 10, 10], "pitch": 1000,
            "headshot": "", "background": "gray_bio.txt", "sex": "FEMALE", "width": "1.00",
            "height": "1.25", "textures": ["none.bmp", "none.bmp", "none.bmp", "none.bmp"], "threat": 1}
    path = folder / "MHOST_1.hst"
    write_text(path, actor_text(gray))
    write_expected(path, dict(gray, saved=actor_text(gray)))

    # A terrorist listed with its extension in capitals.
    bruno = dict(gray, name="Bruno Weiss", terrorist=True, sex="MALE", threat=0, headshot="bw.bmp")
    path = folder / "BWEISS.TER"
    write_text(path, actor_text(bruno))
    write_expected(path, dict(bruno, saved=actor_text(bruno)))


# ---------------------------------------------------------------- kits

def kit_text(k):
    lines = [q(k["type"]), q(k["name"]), q("NONE"), q("NONE")]
    for slot in ("Primary", "Secondary"):
        if k[slot.lower()]:
            f, n = k[slot.lower()]
            lines.append("%s %s %d" % (q(slot), q(f), n))
    lines.append(q(k["folder"]))
    lines.append("%d" % len(k["levels"]))
    lines += [q(level) for level in k["levels"]]
    lines.append("%d" % (1 + len(k["equipment"])))
    lines.append("%s 1" % q(k["armor"]))
    lines += ["%s %d" % (q(f), n) for f, n in k["equipment"]]
    return "\n".join(lines) + "\n"


def _kits(root):
    folder = data_dir(root, "kit")
    smg = {"type": "TERRORIST", "type_position": 1, "name": "Smg Kit",
           "primary": ["MP5SD.wpn", 5], "secondary": ["PISTOL1.wpn", 4], "folder": "team_rescue",
           "levels": ["grey_medium_a", "grey_medium_b", "grey_medium_c"], "armor": "tr_arm1.eq",
           "equipment": [["flashbang.eq", 2], ["smoke.eq", 30]]}
    # Lower-case type, Secondary before Primary, a count of 40 that reads as 30.
    source = "\n".join([q("terrorist"), q("Smg Kit"), q("NONE"), q("NONE"),
                        '"Secondary" "PISTOL1.wpn" 4', '"Primary" "MP5SD.wpn" 5', q("team_rescue"), "3",
                        q("grey_medium_a"), q("grey_medium_b"), q("grey_medium_c"), "3",
                        '"tr_arm1.eq" 1', '"flashbang.eq" 2', '"smoke.eq" 40']) + "\n"
    path = folder / "M0KST1_SMG5.kit"
    write_text(path, source, crlf=True)
    write_expected(path, dict(smg, saved=kit_text(smg)))

    pistol = {"type": "TEAM MEMBER", "type_position": 0, "name": "Pistol Kit",
              "primary": ["PISTOL1.wpn", 3], "secondary": None, "folder": "grey",
              "levels": ["grey_a", "grey_b"], "armor": "tr_arm1.eq", "equipment": []}
    path = folder / "M1KST2_PST1.kit"
    write_text(path, kit_text(pistol))
    write_expected(path, dict(pistol, saved=kit_text(pistol)))

    # Four levels of detail: the fourth has no slot and must still be kept.
    guard = {"type": "GUARD", "type_position": 2, "name": "Guard Kit", "primary": None,
             "secondary": None, "folder": "guards", "levels": ["g_a", "g_b", "g_c", "g_d"],
             "armor": "tr_arm1.eq", "equipment": [["flashbang.eq", 1]]}
    path = folder / "M2KST1_RFL2.kit"
    write_text(path, kit_text(guard))
    write_expected(path, dict(guard, saved=kit_text(guard)))


# ---------------------------------------------------------------- weapons

RETICULES = [("Standard", "1"), ("Shotgun", "2"), ("Sniper Scope", "scope.bmp")]
AMMO = ["9mm", "9mm FMJ", "12 Gauge Buck", ".45 ACP"]


def token(text):
    return q(text) if (text == "" or " " in text or "\t" in text) else text


def weapon_text(w):
    lines = [token(w["leading"]), q(w["planning"]), q(w["inventory"]), "%d" % w["rounds"],
             "%d" % w["rate"], "\t".join("%d" % f for f in w["flags"])]
    lines += [q(s) for s in w["sounds"]]
    lines += [q(w["fire"]), q(w["reload"]), q(w["carry"]), q(w["model"]), "\t".join(w["tip"])]
    if w["reload"] == "shotgun":
        lines += [w["spread"], "%d" % len(w["shotgun"])]
        lines += ["\t%s\t%d" % (q(n), v) for n, v in w["shotgun"]]
    lines.append(q(w["ammo"]))
    lines += w["accuracy"] + [w["change"], w["time"], w["flash"], "%d" % len(w["zoom"])] + w["zoom"]
    lines += ["%d" % w["silenced"], "%d" % w["encumbrance"], q(w["reticule"])]
    return "\n".join(lines) + "\n"


def _weapons(root):
    folder = data_dir(root, "kit")
    write_text(folder / "reticules.txt",
               "%d\n" % len(RETICULES) + "".join("%s %s\n" % (q(n), q(v)) for n, v in RETICULES), crlf=True)
    write_expected(folder / "reticules.txt", {"names": [n for n, _ in RETICULES],
                                              "values": [v for _, v in RETICULES]})
    gfcm = ["GunFireCharacteristics"]
    for i, name in enumerate(AMMO):
        gfcm.append("%s %d %d %s Bullet" % (q(name), i + 1, 9 * (i + 1),
                                          " ".join("%.2f" % (0.1 * j + i) for j in range(10))))
        for j in range(i % 3):
            gfcm.append("  Material%d Soft" % j)
            gfcm += ["    Wood %d %d" % (j, i), "    Steel %.1f 4" % (j * 0.5)]
            gfcm.append("  EndList")
        gfcm.append("EndList")
    gfcm.append("EndList")
    write_text(folder / "gfcm.txt", "\n".join(gfcm) + "\n", crlf=True)
    write_expected(folder / "gfcm.txt", {"names": AMMO})

    shotgun = {"leading": "12", "planning": "spas_plan.bmp", "inventory": "spas_inv.bmp",
               "rounds": 8, "rate": 60, "flags": [1, 1, 0, 0],
               "sounds": ["spas_fire.wav", "NONE", "NONE", "spas_end.wav", "spas_load.wav", "NONE"],
               "fire": "long arm", "reload": "shotgun", "carry": "long arm", "model": "spas.dob",
               "tip": ["0.50", "-1.25", "30.00"], "spread": "8.00",
               "shotgun": [["pellet_a", 3], ["pellet b", 5]], "ammo": "12 Gauge Buck",
               "accuracy": ["2.00", "2.50", "3.00", "6.00", "12.00", "1.50"], "change": "1.20",
               "time": "0.80", "flash": "1.00", "zoom": [], "silenced": 0, "encumbrance": 40,
               "reticule": "Shotgun", "listed": True, "fire_position": 5, "reload_position": 3,
               "carry_position": 4, "reticule_position": 1}
    path = folder / "SPAS12.wpn"
    write_text(path, weapon_text(shotgun))
    write_expected(path, dict(shotgun, saved=weapon_text(shotgun)))

    # A second shotgun whose list is longer than the first one's and shares no entry with it, so
    # that a list read over another one shows whatever it kept.
    breacher = dict(shotgun, leading="13", planning="breach_plan.bmp", inventory="breach_inv.bmp",
                    rounds=5, model="breach.dob", spread="14.50",
                    shotgun=[["slug", 1], ["buck_00", 9], ["buck 4", 27]], encumbrance=35)
    path = folder / "BREACH.wpn"
    write_text(path, weapon_text(breacher), crlf=True)
    write_expected(path, dict(breacher, saved=weapon_text(breacher)))

    mp5 = {"leading": "7", "planning": "mp5_plan.bmp", "inventory": "mp5_inv.bmp", "rounds": 30,
           "rate": 2000, "flags": [1, 1, 1, 1],
           "sounds": ["mp5_1.wav", "mp5_3.wav", "mp5_b.wav", "NONE", "mag.wav", "clink.wav"],
           "fire": "subgun", "reload": "subgun", "carry": "subgun", "model": "mp5.dob",
           "tip": ["0.00", "2.50", "255.00"], "spread": "", "shotgun": [], "ammo": "9mm",
           "accuracy": ["1.00", "1.20", "2.00", "6.00", "10.00", "0.70"], "change": "1.50",
           "time": "1.00", "flash": "0.01", "zoom": ["2.00"], "silenced": 1, "encumbrance": 20,
           "reticule": "Standard", "listed": True, "fire_position": 3, "reload_position": 2,
           "carry_position": 2, "reticule_position": 0}
    # A rate of 2500, a tip Z of 300 and a muzzle flash of 0 read clamped.
    source = weapon_text(dict(mp5, rate=2500, tip=["0", "2.5", "300"], flash="0", zoom=["2"]))
    path = folder / "MP5SD.wpn"
    write_text(path, source, crlf=True)
    write_expected(path, dict(mp5, saved=weapon_text(mp5)))

    # An unknown fire motion, a leading value with a blank, an ammunition type and a reticule
    # that the lists do not hold: each must be written back as read.
    odd = dict(mp5, leading="2 b", fire="flamethrower", ammo="Gel Rounds", reticule="Laser Dot",
               zoom=["2.00", "4.00"], listed=True, fire_position=0, reticule_position=-1)
    path = folder / "ODDGUN.wpn"
    write_text(path, weapon_text(odd))
    write_expected(path, dict(odd, saved=weapon_text(dict(odd, fire="none"))))

    grenade = dict(mp5, fire="grenade launcher", listed=False)
    path = folder / "M203.wpn"
    write_text(path, weapon_text(grenade))
    write_expected(path, {"listed": False})


# ---------------------------------------------------------------- armour

def armor_text(encumbrance, protections, motion):
    return "\n".join(["0", '""', "BodyArmor", "%d" % encumbrance] + [q(p) for p in protections] +
                     [q(motion)]) + "\n"


def _armor(root):
    folder = data_dir(root, "kit")
    saved = armor_text(255, ["standard armor", "light armor", "heavy armor", "heavy armor"],
                       "HeavyTeamMotionType")
    path = folder / "tr_arm1.eq"
    # 300 reads as 255; "Heavy Armor" differs in its capitals and reads as heavy, logged.
    write_text(path, armor_text(300, ["standard armor", "light armor", "Heavy Armor", "heavy armor"],
                                "HeavyTeamMotionType"), crlf=True)
    write_expected(path, {"armor": True, "encumbrance": 255, "protection": [1, 2, 0, 0], "motion": 1,
                          "saved": saved})
    text = armor_text(12, ["light armor"] * 4, "Terrorist2MotionType")
    path = folder / "TR_ARM2.EQ"
    write_text(path, text)
    write_expected(path, {"armor": True, "encumbrance": 12, "protection": [2, 2, 2, 2], "motion": 4,
                          "saved": text})
    for name, kind in (("flashbang.eq", "Grenade"), ("smoke.eq", "Grenade")):
        path = folder / name
        write_text(path, '0\n"%s"\n%s\n5\n"flash.dob"\n' % (name, kind))
        write_expected(path, {"armor": False})


def generate(root):
    _actors(root)
    _kits(root)
    _weapons(root)
    _armor(root)
