"""The sample mission over the sample level, with every kind of mission element.

data/mission/sample_mission.mis                 the header block with difficulty settings on and
                                                the names of the three detail files
data/mission/sample_mission{Easy,Med,Hard}.mdf  one mission body per difficulty: teams of each
                                                kind with characters, start locations, default
                                                and trigger plans; landmarks, objective objects,
                                                a vehicle with a patrol plan, touchplates, sound
                                                emitters, insertion zones, the extraction zone;
                                                Easy is adversarial (spawn points, base pairs)
data/text/mission/<language>/sample_mission{Easy,Med,Hard}.mtd
                                                the localized names and descriptions of the
                                                landmarks, teams and vehicles, per language
data/text/briefing/sample_mission.brf           the briefing
data/actor/*.mso, data/actor/truck.vcl          the objective objects' and the vehicle's files
data/mission/sample_mission.mis.expected.json   the model a reader must build: lists in file
                                                order, zone corners as the plan map holds
                                                them (10 above the floor), colours as read (each
                                                byte times the float 1/255)

The level is the sample level: its ground floor (rooms "1", "2" and "4") spans x 0..1200 and
z 0..400 at height 0; every point of the mission lies on it. Written from the format alone,
independent of the C++ writer.
"""
import struct

from qvdata.common import data_dir, write_expected, write_text

MISSION = "sample_mission"
LANGUAGES = ["english", "french"]
SUFFIXES = ["Easy", "Med", "Hard"]
RULE = "//" + "-" * 57
TEXT_RULE = "//" + "-" * 59
ZONE_RAISE = 10.0
BYTE_TO_UNIT = struct.unpack("<f", struct.pack("<f", 0.003921569))[0]

MODE_WORDS = ["Engage", "SilentEngage", "Recon", "Escort", "Investigate", "Defend", "Advance",
              "TerroristEscort", "Hostage", "HostageCaptive"]
SPEED_WORDS = ["Cautious", "Normal", "Blitz"]
KIND_WORDS = ["TeamMember", "Hostage", "Terrorist"]
ALERTNESS = ["Bored", "Ready", "Alert"]
RADIO = ["None", "Earpiece", "CellPhone"]
STANCE = ["Kneel", "Cower", "Sit", "Squat", "Stand", "Lean", "SitInChair", "Slouch"]
OBJECTIVE_TYPES = ["[None]", "Deactivate Security", "Download Files", "Place Camera", "Place Explosives",
                   "Plant Bug", "Disarm Bomb", "Switch"]
EAX = ["GENERIC", "PADDEDCELL", "ROOM", "BATHROOM", "LIVINGROOM", "STONEROOM", "AUDITORIUM", "CONCERTHALL",
       "CAVE", "ARENA", "HANGAR", "CARPETEDHALLWAY", "HALLWAY", "STONECORRIDOR", "ALLEY", "FOREST", "CITY",
       "MOUNTAINS", "QUARRY", "PLAIN", "PARKINGLOT", "SEWERPIPE", "UNDERWATER", "DRUGGED", "DIZZY", "PSYCHOTIC"]
MPH_TO_CMS = struct.unpack("<f", struct.pack("<f", 44.7041))[0]
CMS_TO_MPH = struct.unpack("<f", struct.pack("<f", 0.02236931))[0]


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def g(v):
    """A float as the files hold it: at most six significant digits, the shorter form."""
    return "%g" % v


def q(text):
    return '"%s"' % text


def vec(p):
    return " ".join(g(c) for c in p)


def colour_bytes(rgb):
    return "".join("%d " % c for c in rgb)


def read_colour(rgb):
    return [f32(c * BYTE_TO_UNIT) for c in rgb] + [1.0]


# ---- The header -------------------------------------------------------------------------------

HEADER = {
    "map_file": "sample.map", "map_directory": "", "mission_name": "M00: Sample Mission",
    "default_plan": "NONE", "start_sound": "start_alarm.wav",
    "clip": [10.0, 12000.0, 20.0, 11000.0], "fog_on": True, "fog_colour": [40, 50, 60],
    "fog_start": 700.0, "fog_end": 5000.0, "ambient_colour": [55, 55, 55], "background_colour": [0, 0, 16],
    "skybox_on": True, "skybox_model": "skybox.qob", "has_satellite": True, "satellite_texture": "moon.bmp",
    "satellite_position": [100.0, 900.0, -250.5], "satellite_radius": 75.0,
    "weather": [0.25, -1.0, 0.0], "max_los": 2600.0, "russian": True, "surveillance": False, "gore_disabled": True,
    "zoom": [1800.0, 450.0, 3900.0], "initial_rotation": 90.0, "rotation_to_north": -45.0,
    "waypoint_scale": [1.0, 2.5], "connector_scale": [2.5, 6.0], "icon_scale": [1.25, 3.0],
    "weeks": 2, "filtered_kits": [3, 11], "restrict": True, "only_previous": False,
    "operatives_to_add": ["Ana Ortiz", "Bruno Weiss"], "operatives_to_remove": ["Carl Dunn"],
}
# Room properties by room name; the level's rooms in map order are "1", "2", "4", "3".
ROOM_NAMES = ["1", "2", "4", "3"]
ROOM_FLAGS = {"2": 4, "4": 2147483649}
ROOM_BACKGROUNDS = {"4": [10, 20, 30]}
ROOM_EAX = {"1": "HALLWAY", "3": "CAVE"}
ROOM_ZONES = {"2": "Yard Zone"}
DOOR_STATES = [("door", 1), ("Main Gate", -2), ("win", 0)]


def header_text():
    h = HEADER
    out = [RULE, "// MISSION DATA", RULE,
           q(h["map_file"]) + "\t// Map Filename",
           q(h["map_directory"]) + "\t// Map Directory",
           q(h["mission_name"]) + "\t// Mission Name",
           q(h["default_plan"]) + "\t// Default Plan",
           q(h["start_sound"]) + "\t// // Sound to play at mission start",
           "", "// Renderer options"]
    for value, comment in zip(h["clip"], ["Near hardware", "Far hardware", "Near software", "Far software"]):
        out.append(g(value) + "\t// %s clipping distance" % comment)
    out += ["%d\t// Is fog on?" % h["fog_on"], colour_bytes(h["fog_colour"]) + "\t// Fog Color",
            g(h["fog_start"]) + "\t// Fog Start", g(h["fog_end"]) + "\t// Fog End",
            colour_bytes(h["ambient_colour"]) + "\t// Ambient light color",
            colour_bytes(h["background_colour"]) + "\t// Background color",
            "", "// Skybox information", "%d\t// Skybox on?" % h["skybox_on"],
            q(h["skybox_model"]) + "\t// Skybox model filename", "%d" % h["has_satellite"],
            q(h["satellite_texture"]), "\t".join(g(c) for c in h["satellite_position"]), g(h["satellite_radius"]), ""]
    # Room names as older files carry them, unquoted; zone names quoted.
    out.append("RoomFlags")
    out += ["\t%s\t%d" % (room, ROOM_FLAGS[room]) for room in ROOM_NAMES if room in ROOM_FLAGS]
    out += ["\tAttic\t9", "End", "BackgroundColors"]
    out += ["\t%s\t%s" % (room, colour_bytes(ROOM_BACKGROUNDS[room])) for room in ROOM_NAMES
            if room in ROOM_BACKGROUNDS]
    out += ["End", "EAXRooms"]
    out += ["\t%s\t%s" % (room, ROOM_EAX[room]) for room in ROOM_NAMES if room in ROOM_EAX]
    out += ["End", "ZoneRooms"]
    out += ["\t%s\t%s" % (room, q(ROOM_ZONES[room])) for room in ROOM_NAMES if room in ROOM_ZONES]
    out += ["End", "DoorStates"]
    out += ["%s\t%d" % (q(name), state) for name, state in DOOR_STATES]
    out += ["End", "", "// Rain or Snow direction", vec(h["weather"]), "", "// AI Info",
            g(h["max_los"]) + "\t// Max LOS Distance", "%d\t// Terrorists speak Russian?" % h["russian"],
            "", "// Rules info", "%d\t// Is under surveillance?" % h["surveillance"],
            "", "// Gore info", "%d\t// Is gore disabled?" % h["gore_disabled"], "", "// Plan map info."]
    for value, comment in zip(h["zoom"], ["Initial", "Minimum", "Maximum"]):
        out.append(g(value) + "\t// %s zoom distance( cm )" % comment)
    out += [g(h["initial_rotation"]) + "\t// Initial camera rotation( degrees )",
            g(h["rotation_to_north"]) + "\t// Rotation to north( degrees )", ""]
    for pair in (h["waypoint_scale"], h["connector_scale"], h["icon_scale"]):
        out.append("%s\t%s" % (g(pair[0]), g(pair[1])))
    out += ["", "%d\t// Number of weeks since last mission" % h["weeks"], "", "// Filtered Kits",
            "%d\t// Number of filtered kits" % len(h["filtered_kits"])]
    out += ["%d" % k for k in h["filtered_kits"]]
    out += ["", "// Roster modifiers",
            "%d\t// restrict to operatives that went on the previous mission" % h["restrict"],
            "%d\t// only allow operatives that went on the previous mission" % h["only_previous"],
            "%d\t// Number operatives to add" % len(h["operatives_to_add"])]
    out += [q(n) for n in h["operatives_to_add"]]
    out += ["", "%d\t// Number operatives to remove" % len(h["operatives_to_remove"])]
    out += [q(n) for n in h["operatives_to_remove"]]
    out += ["", "1\t// Difficulty Setting Exist"]
    out += ["%s%s.mdf" % (MISSION, s) for s in SUFFIXES]
    return "\n".join(out) + "\n"


def header_expected():
    h = dict(HEADER)
    h["fog_colour"] = read_colour(HEADER["fog_colour"])
    h["ambient_colour"] = read_colour(HEADER["ambient_colour"])
    h["background_colour"] = read_colour(HEADER["background_colour"])
    h["difficulty_settings"] = True
    rooms = []
    for name in ROOM_NAMES:
        rooms.append({"name": name, "flags": ROOM_FLAGS.get(name, 0),
                      "eax": EAX.index(ROOM_EAX[name]) if name in ROOM_EAX else -1,
                      "has_background": name in ROOM_BACKGROUNDS,
                      "background": read_colour(ROOM_BACKGROUNDS[name]) if name in ROOM_BACKGROUNDS
                      else [0.0, 0.0, 0.0, 1.0],
                      "zone": ROOM_ZONES.get(name, "")})
    h["rooms"] = rooms
    h["door_states"] = [[n, s] for n, s in DOOR_STATES]
    return h


# ---- The mission bodies -----------------------------------------------------------------------

def team(name, kind, flags, characters, starts, default, triggers, localized):
    return {"name": name, "kind": kind, "flags": flags, "characters": characters, "starts": starts,
            "default": default, "triggers": triggers, "localized": localized}


def character(kind, name, actor, kit, primary, alertness, radio, stance):
    return {"kind": kind, "name": name, "actor": actor, "kit": kit, "primary": primary,
            "alertness": alertness, "radio": radio, "stance": stance}


def plan(mode, speed, waypoints):
    return {"mode": mode, "speed": speed, "waypoints": waypoints}


def trigger_plan(name, remove_same, priority, triggers, waypoints):
    return {"name": name, "remove_same": remove_same, "priority": priority, "triggers": triggers,
            "waypoints": waypoints}


def body(difficulty):
    """The elements of one difficulty, in file order."""
    easy = difficulty == 0
    teams = [
        team("Blue Team", 0, [1, 1, 1],
             [character(0, "Ana Ortiz", "aortiz.ter", "M0KST1_SMG5.kit", 0, 1, 1, 4),
              character(0, "Bruno Weiss", "bweiss.ter", "M1KST2_PST1.kit", 0, 2, 2, 0)],
             [[50.0, 0.0, 50.0, 64], [80.0, 0.0, 50.0, 0]],
             plan(2, 0, [[100.0, 0.0, 100.0, 0], [300.0, 0.0, 100.0, 0], [500.0, 0.0, 200.0, 1]]),
             [], ["Blue Team", "Equipe bleue"]),
        team("Hostages", 1, [0, 1, 0],
             [character(1, "Mr. Gray", "MHOST_1.hst", "M0KST1_SMG5.kit", 1, 0, 0, 6)],
             [[700.0, 0.0, 300.0, 128]],
             plan(9, 1, []),
             [], ["Hostages", "Otages"]),
        team("Red Cell", 2, [1, 0, 1],
             [character(2, "Ivan", "MTER_V3.ter", "M0KST1_SMG5.kit", 0, 0, 1, 4),
              character(2, "Olga", "MTER_V3.ter", "M2KST1_RFL2.kit", 0, 1, 2, 7)],
             [[1000.0, 0.0, 100.0, 192], [1100.0, 0.0, 300.0, 32]],
             plan(4, 1, [[1000.0, 0.0, 200.0, 0], [900.0, 0.0, 200.0, 0]]),
             [trigger_plan("Alarm Plan", False, 2, [["GloballyAware"], ["ThreatInZone", 3]],
                           [[850.0, 0.0, 350.0, 0], [450.0, 0.0, 350.0, 0]]),
              trigger_plan("Late Plan", True, 1, [["Time", 12.5]], [[1150.0, 0.0, 50.0, 0]])],
             ["Red Cell", "Cellule rouge"]),
    ]
    if not easy:
        teams = teams[:2] + [dict(teams[2], triggers=teams[2]["triggers"][:1])]
    landmarks = [
        {"name": "landmark0", "position": [390.0, 0.0, 200.0], "primary": 1,
         "localized": ["Front Door", "Porte"], "description": ["The way in.", "L'entree."]},
        {"name": "landmark1", "position": [1100.0, 0.0, 350.0], "primary": 0,
         "localized": ["Stairs", "Escalier"], "description": ["Up to the landing.", "Vers le palier."]},
    ]
    if difficulty == 2:
        landmarks = landmarks[:1]
    objectives = [
        {"type": 1, "name": "Switch1", "actor": "switch_a.mso", "position": [700.0, 100.0, 350.0],
         "rotation": [0.0, 0.707107, 0.0, 0.707107], "dependants": ["Plate1", "Siren"]},
        {"type": 6, "name": "Bomb", "actor": "bomb_a.mso", "position": [250.0, 0.0, 380.0],
         "rotation": [0.0, 0.0, 0.0, 1.0], "dependants": []},
    ]
    vehicles = [
        {"type": 0, "icon": 1, "primary": 0, "avoids": 1, "name": "Truck", "file": "truck.vcl",
         "passengers": ["Ivan"], "delay": 5, "start": [100.0, 0.0, 50.0, 0],
         "steps": [["PatrolPath", 2, [[100.0, 0.0, 50.0, 0], [100.0, 0.0, 150.0, 0], [300.0, 0.0, 150.0, 1]]],
                   ["ChangeSpeed", 10.0]],
         "localized": ["Truck", "Camion"], "description": ["The getaway truck.", "Le camion."]},
    ]
    touchplates = [
        {"name": "Plate1", "flags": [1, 0, 1, 0], "text": "None", "position": [150.0, 0.0, 200.0],
         "size": [60.0, 40.0, 60.0], "humans": ["Ivan", "Olga"], "objects": ["Switch1"]},
        {"name": "Plate2", "flags": [0, 1, 0, 1], "text": "plate_note.txt", "position": [600.0, 0.0, 100.0],
         "size": [100.0, 20.0, 80.0], "humans": [], "objects": []},
    ]
    emitters = [
        {"name": "Siren", "position": [600.0, 50.0, 200.0], "starts": 1, "types": 5, "playback": 1,
         "file": "siren.wav", "interval": [2.5, 7.0]},
        {"name": "Radio", "position": [1050.0, 20.0, 300.0], "starts": 0, "types": 1, "playback": 2,
         "file": "radio.wav", "interval": None},
    ]
    insertion = [[[20.0, 0.0, 20.0], [120.0, 0.0, 120.0]], [[420.0, 0.0, 20.0], [560.0, 0.0, 90.0]]]
    extraction = {"required": 1, "corners": [[1120.0, 0.0, 300.0], [1190.0, 0.0, 390.0]]}
    spawn_points = [[40.0 + 60.0 * i, 0.0, 360.0] for i in range(16)] if easy else []
    base_pairs = [
        {"description": "North base", "sides": [[[10.0, 0.0, 300.0], [90.0, 0.0, 390.0]],
                                                [[1010.0, 0.0, 10.0], [1090.0, 0.0, 90.0]]],
         "side_descriptions": ["Blue holds the yard", "Gold holds the stairs"]},
    ] if easy else []
    return {"victory": "VicCondHostages.txt" if not easy else "[Base on Game Type]", "adversarial": easy,
            "teams": teams, "landmarks": landmarks, "objectives": objectives, "vehicles": vehicles,
            "touchplates": touchplates, "emitters": emitters, "insertion": insertion, "extraction": extraction,
            "spawn_points": spawn_points, "base_pairs": base_pairs}


def plan_text(p, with_rules):
    lines = ["BeginPlan"]
    if with_rules:
        lines += ["ROE " + MODE_WORDS[p["mode"]], "ROE " + SPEED_WORDS[p["speed"]]]
    lines += ["MoveTo %s %d" % (vec(w[:3]), w[3]) for w in p["waypoints"]]
    return lines + ["EndPlan"]


def trigger_words(t):
    if t[0] == "Time":
        return "Time " + g(t[1])
    if t[0] == "ThreatInZone":
        return "ThreatInZone %d" % t[1]
    return t[0]


def body_text(b):
    out = [RULE, "// MISSION DATA", RULE, "", q(b["victory"]) if b["adversarial"] else b["victory"], "",
           RULE, "//-- Landmarks --------------------------------------------", RULE, "",
           "%d\t// Number of landmarks" % len(b["landmarks"])]
    for lm in b["landmarks"]:
        out += [q(lm["name"]), vec(lm["position"]), "%d\t// Is Primary Objective" % lm["primary"], "", ""]
    out += ["", RULE, "//-- Mission Objective Objects ----------------------------", RULE, "",
            "%d\t// Number of mission objective objects" % len(b["objectives"])]
    for o in b["objectives"]:
        out += [q(OBJECTIVE_TYPES[o["type"]]), q(o["name"]), q(o["actor"]), vec(o["position"]),
                vec(o["rotation"]), "%d" % len(o["dependants"])]
        out += ["\t" + q(d) for d in o["dependants"]]
        out.append("")
    out += ["", RULE, "//-- Start Teams Data -------------------------------------", RULE, "", "BeginTeams", "",
            "// teams can be listed in any order - terrorists do not have to be before hostages", ""]
    for t in b["teams"]:
        out += [q(t["name"]) + "\t// Team Name", KIND_WORDS[t["kind"]] + "\t// Team Type",
                "%d\t// Starts Active" % t["flags"][0], "%d\t// Is Location Known?" % t["flags"][1],
                "%d\t// Is Icon Shown?" % t["flags"][2], ""]
        for c in t["characters"]:
            out += [q(KIND_WORDS[c["kind"]]) + "\t// character Type", q(c["name"]) + "\t// Character Name",
                    q(c["actor"]) + "\t// Actor file", q(c["kit"]) + "\t// Kit file",
                    "%d\t// Is Primary Objective" % c["primary"],
                    ALERTNESS[c["alertness"]] + "\t// initial alertness state",
                    RADIO[c["radio"]] + "\t// Radio Type", STANCE[c["stance"]] + "\t// Initial Stance", ""]
        out += ["BeginTeamPlan", "", "%d\t// Number Starting Locations" % len(t["starts"])]
        out += ["\t%s %d" % (vec(s[:3]), s[3]) for s in t["starts"]]
        out += plan_text(t["default"], True)
        for tp in t["triggers"]:
            out += ["BeginTriggerPlan", "Name " + q(tp["name"])]
            if tp["remove_same"]:
                out.append("RemoveSamePriorityTriggers")
            out.append("Priority %d" % tp["priority"])
            out += ["Trigger " + trigger_words(tr) for tr in tp["triggers"]]
            out.append("EndTriggers")
            out += plan_text(plan(0, 0, tp["waypoints"]), False)
            out.append("EndTriggerPlan")
        out += ["EndTeamPlan", ""]
    out += ["EndTeams", "", "", RULE, "//-- Vehicle Data -----------------------------------------", RULE, "",
            "%d\t// Number of Vehicles" % len(b["vehicles"]), ""]
    for v in b["vehicles"]:
        out += ["car" if v["type"] == 0 else "plane", "%d\t// Is icon shown" % v["icon"],
                "%d\t// Is primary objective" % v["primary"], "%d\t// Does avoid humans" % v["avoids"],
                "%s\t%s" % (q(v["name"]), q(v["file"])), "%d\t// Number of actors passengers" % len(v["passengers"])]
        out += ["\t" + q(p) for p in v["passengers"]]
        if v["type"] == 0:
            out.append("NONE\t// Target vehicle name")
        out += ["%d\t// Time delay" % v["delay"], "%s %d" % (vec(v["start"][:3]), v["start"][3]),
                "NONE\t//No SOP", "%d" % len(v["steps"])]
        for s in v["steps"]:
            if s[0] == "PatrolPath":
                out.append("\tPatrolPath %s %d" % (["Once", "Track", "Loop"][s[1]], len(s[2])))
                out += ["\t\t%s %d" % (vec(w[:3]), w[3]) for w in s[2]]
            else:
                out.append("\tChangeSpeed " + g(f32(f32(s[1]) * MPH_TO_CMS)))
        out.append("")
    out += ["", RULE, "//-- Touchplate Data --------------------------------------", RULE, "",
            "%d\t// Number of Touchplates" % len(b["touchplates"]), ""]
    for tp in b["touchplates"]:
        out += [q(tp["name"]), "%d\t// Is pressure plate" % tp["flags"][0],
                "%d\t// 1 == not triggered by hostages" % tp["flags"][1],
                "%d\t// 1 == not triggered by terrorists" % tp["flags"][2],
                "%d\t// 1 == not triggered by team members" % tp["flags"][3], q(tp["text"]),
                vec(tp["position"]), vec(tp["size"]), "%d\t// Number of humans to trigger" % len(tp["humans"])]
        out += ["\t" + q(h) for h in tp["humans"]]
        out.append("%d\t// Number of objects to trigger" % len(tp["objects"]))
        out += ["\t" + q(o) for o in tp["objects"]]
        out.append("")
    out += ["", RULE, "//-- Sound Emitter Data -----------------------------------", RULE, "",
            "%d\t// Number of Sound Emitters" % len(b["emitters"]), ""]
    for e in b["emitters"]:
        out += [q(e["name"]) + "\t// Unique Name", vec(e["position"]) + "\t// Location",
                "%d\t// Starts Playing" % e["starts"], "%d\t// Sound Types" % e["types"],
                "%d\t// Playback Type" % e["playback"], q(e["file"]) + "\t// Sound Filename"]
        if e["playback"] == 1:
            out += [g(e["interval"][0]) + "\t// Minimum time interval", g(e["interval"][1]) + "\t// Maximum time interval"]
        out.append("")
    out += ["", RULE, "//-- Single Player Insertion Zones ------------------------", RULE,
            "%d\t// Number of Insertion Zones" % len(b["insertion"]), ""]
    for z in b["insertion"]:
        out += [vec(z[0]), vec(z[1])]
    out += ["", RULE, "//-- Extraction Zone --------------------------------------", RULE,
            "1\t\t// Extraction Zone Defined", "%d\t\t// Extraction Zone Required for Game End" % b["extraction"]["required"],
            vec(b["extraction"]["corners"][0]), vec(b["extraction"]["corners"][1]), "", "", "",
            RULE, "//--  Adversarial Data ------------------------------------", RULE,
            "%d\t\t// This is an adversarial mission?" % b["adversarial"], ""]
    if b["adversarial"]:
        out.append("%d\t\t// Number of spawn points" % len(b["spawn_points"]))
        out += [vec(p) for p in b["spawn_points"]]
        out += ["", "", "%d\t\t// Number of base pairs" % len(b["base_pairs"])]
        for bp in b["base_pairs"]:
            out += [q(bp["description"]), vec(bp["sides"][0][0]), vec(bp["sides"][0][1]),
                    q(bp["side_descriptions"][0]), vec(bp["sides"][1][0]), vec(bp["sides"][1][1]),
                    q(bp["side_descriptions"][1])]
        out.append("")
    return "\n".join(out) + "\n"


def localized_text(b, language):
    li = LANGUAGES.index(language)
    out = [TEXT_RULE, "//-- Landmarks ----------------------------------------------", TEXT_RULE,
           "// Format: <String> Id\t<String> name <String>\tDescription", "",
           "%d\t// Number of landmarks" % len(b["landmarks"])]
    out += ["%s\t%s\t%s" % (q(lm["name"]), q(lm["localized"][li]), q(lm["description"][li])) for lm in b["landmarks"]]
    out += ["", "", "", "", TEXT_RULE, "//-- Character Teams ----------------------------------------", TEXT_RULE,
            "// Format: <token> \t<Localized name>\t<description> ", "", "%d\t// Number of teams" % len(b["teams"])]
    out += ["%s\t%s\t%s" % (q(t["name"]), q(t["localized"][li]), q("Team %s." % t["localized"][li]))
            for t in b["teams"]]
    out += ["", "", "", "", TEXT_RULE, "//-- Vehicles -----------------------------------------------", TEXT_RULE,
            "// Format: <token> \t<Localized name>\t<description> ", "", "%d\t// Number of vehicles" % len(b["vehicles"])]
    out += ["%s\t%s\t%s" % (q(v["name"]), q(v["localized"][li]), q(v["description"][li])) for v in b["vehicles"]]
    return "\n".join(out) + "\n"


# ---- What a reader builds ---------------------------------------------------------------------

def zone_expected(corners):
    """Both corners as the plan map holds them: over the floor (height 0), 10 above it."""
    return [[c[0], ZONE_RAISE, c[2]] for c in corners]


def body_expected(b):
    li = 0  # the current language is the first one
    teams = []
    characters = []
    for t in b["teams"]:
        members = []
        for c in t["characters"]:
            members.append(len(characters))
            characters.append(dict(c, team=t["name"]))
        teams.append({"name": t["name"], "kind": t["kind"], "flags": t["flags"], "members": members,
                      "starts": t["starts"], "mode": t["default"]["mode"], "speed": t["default"]["speed"],
                      "waypoints": t["default"]["waypoints"],
                      "triggers": [{"name": tp["name"], "remove_same": tp["remove_same"], "priority": tp["priority"],
                                    "trigger_count": len(tp["triggers"]), "waypoints": tp["waypoints"]}
                                   for tp in t["triggers"]],
                      "localized": t["localized"][li], "description": "Team %s." % t["localized"][li]})
    vehicles = []
    for v in b["vehicles"]:
        path = v["steps"][0]
        vehicles.append({"type": v["type"], "icon": v["icon"], "primary": v["primary"], "avoids": v["avoids"],
                         "name": v["name"], "file": v["file"], "passengers": v["passengers"], "delay": v["delay"],
                         "path_mode": path[1], "path": path[2], "speed": f32(f32(float(g(f32(f32(v["steps"][1][1]) * MPH_TO_CMS)))) * CMS_TO_MPH),
                         "localized": v["localized"][li], "description": v["description"][li]})
    return {
        "victory": b["victory"], "adversarial": b["adversarial"], "teams": teams, "characters": characters,
        # Every list comes out of a read in file order.
        "landmarks": [{"name": lm["name"], "position": lm["position"], "primary": lm["primary"],
                       "localized": lm["localized"][li], "description": lm["description"][li]}
                      for lm in b["landmarks"]],
        "objectives": list(b["objectives"]),
        "vehicles": list(vehicles),
        "touchplates": list(b["touchplates"]),
        "emitters": list(b["emitters"]),
        "insertion_zones": [{"name": "Insertion%d" % i, "corners": zone_expected(z)}
                            for i, z in enumerate(b["insertion"])],
        "extraction": {"required": b["extraction"]["required"], "corners": zone_expected(b["extraction"]["corners"])},
        "spawn_points": b["spawn_points"],
        "base_pairs": [{"name": "Base%d" % i, "description": bp["description"],
                        "sides": [zone_expected(s) for s in bp["sides"]], "side_descriptions": bp["side_descriptions"]}
                       for i, bp in enumerate(b["base_pairs"])],
    }


def briefing_text():
    lines = [q("Sample Mission"), q("The harbour"), q("June 4"), q("0400"), "",
             "2\t\t// number of mission-specific bitmaps", q("brief_map.bmp"), q("brief_face.bmp"),
             q(MISSION + ".mis"), "3\t// number of briefs", "// mission orders", '""', '""', q("orders.txt"), '""',
             q("Control"), q("control.bmp"), q("Get in quietly."), q("control.wav"),
             q("Intel"), q("intel.bmp"), q("Two guards at the stairs."), q("intel.wav")]
    return "\n".join(lines) + "\n"


BRIEFING_EXPECTED = {"info": ["Sample Mission", "The harbour", "June 4", "0400"],
                     "bitmaps": ["brief_map.bmp", "brief_face.bmp"], "orders": "orders.txt",
                     "briefers": [["Control", "control.bmp", "Get in quietly.", "control.wav"],
                                  ["Intel", "intel.bmp", "Two guards at the stairs.", "intel.wav"]]}


def generate(root):
    mission_dir = data_dir(root, "mission")
    bodies = [body(d) for d in range(3)]
    path = mission_dir / (MISSION + ".mis")
    write_text(path, header_text(), crlf=True)
    for suffix, b in zip(SUFFIXES, bodies):
        write_text(mission_dir / ("%s%s.mdf" % (MISSION, suffix)), body_text(b), crlf=True)
        for language in LANGUAGES:
            write_text(data_dir(root, "text", "mission", language) / ("%s%s.mtd" % (MISSION, suffix)),
                       localized_text(b, language), crlf=True)
    write_text(data_dir(root, "text", "briefing") / (MISSION + ".brf"), briefing_text(), crlf=True)
    actor_dir = data_dir(root, "actor")
    write_text(actor_dir / "switch_a.mso", "SwitchObject box.qob\n1 2 3\n")
    write_text(actor_dir / "bomb_a.mso", "BombObject crate_parts.qob\n")
    write_text(actor_dir / "truck.vcl", "1 2 3 4 5 6 7\n8\n9 10 11 12 13 14\nTruckBody Wheels\n15 16\nbox.qob\n0\n")
    write_expected(path, {"header": header_expected(), "difficulties": [body_expected(b) for b in bodies],
                          "briefing": BRIEFING_EXPECTED, "ground": {"min": [0.0, 0.0], "max": [1200.0, 400.0],
                                                                      "height": 0.0}})
