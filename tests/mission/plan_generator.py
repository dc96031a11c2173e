#!/usr/bin/env python3
"""Random valid game plans from the plan language's grammar, each with the element dump a
reader must build from it. Written apart from the C++ reader (standard library only), so the
two readings of the grammar are checked against each other.

    plan_generator.py OUTPUT_DIR COUNT SEED

writes plan_N.txt and plan_N.dump for N in 0 .. COUNT - 1.
"""

import random
import struct
import sys
from pathlib import Path

MODE_WORDS = ["Engage", "SilentEngage", "Recon", "Escort", "Investigate", "Defend", "Advance",
              "TerroristEscort", "Hostage", "HostageCaptive"]
SPEED_WORDS = ["Cautious", "Normal", "Blitz"]
ANIMATIONS = [("ReactGunButtToBackCaptive", 71), ("ReactGunButtToFrontCaptive", 72),
              ("ReactFrontalHitToHeadKneeling", 73), ("ReactBackHitToHeadKneeling", 74),
              ("ReactQuickPhoneCallUpright", 76), ("ReactNudgingBodyWithFootUpright", 77),
              ("ReactCheckingBodyWithHandUpright", 78), ("TerroristHandGesture1", 70),
              ("TerroristHandGesture2", 84), ("TerroristHandGesture3", 85),
              ("TerroristHandGesture4", 86)]
VOICE_CUES = ("RightBehindYou LeadTheWay AmISafe GetMeOut IllWaitHere IllStayHere PleaseDontLeave "
              "PleaseDontGo HostageStartle1 HostageStartle2 HostageScream1 HostageScream2 "
              "HostagePanic1 HostagePanic2 HostagePanic3 HostageWound1 HostageWound2 HostageIncap1 "
              "HostageIncap2 TerroristYawn1 TerroristYawn2 TerroristCough1 TerroristCough2 "
              "TerroristStartle1 TerroristStartle2 TerroristStartle3 WhatWasThat WhoIsThere Huh Hmmm "
              "What Intruders SoundTheAlarm LetsGo ThisWay OverHere WhereAreThey Come Stay Hurry "
              "Excellent OhYeah OneDown Yeah GotHim CantTakeIt FallBack RunRun Nooo SmallScream "
              "ISurrender IGiveUp DontShoot Grenade Run TerroristWound1 TerroristWound2 "
              "TerroristWound3 TerroristIncap1 TerroristIncap2 TerroristIncap3 SayGoodbye EndOfStory "
              "YouAskedForIt ThisIsIt").split()
DEATH_TYPES = ["BulletToHeadFront", "BulletToHeadBack", "BulletToHeadLeftSide",
               "BulletToHeadRightSide", "BulletToChestFront", "BulletToChestBack",
               "BulletToChestLeftSide", "BulletToChestRightSide", "ExplosionToChestFront",
               "ExplosionToChestBack", "ExplosionToChestLeftSide", "ExplosionToChestRightSide"]
KEYWORDS = ["MoveTo", "WaitFor", "ROE", "Sleep", "PlanLoop", "PlanTrack", "SearchAndDestroy",
            "Snipe", "Cover", "Defend", "GrenadeRoom", "BreachDoor", "SetBreachingCharge",
            "DetonateBreachingCharge", "ActivateTeam", "Wait", "RadioCheckIn", "UseRadio",
            "Surrender", "EscortHostage", "EngageHostagesOn", "EngageHostagesOff", "TargetActor",
            "ManipulateObject", "AddZone", "ClearZones", "PatrolZones", "PlayAnimation",
            "PlaySound", "GuardSpot", "KillSelf", "ScanForThreats"]
NAME_LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.[]()'!"


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def dump_float(value):
    return "%.9g" % f32(value)


class Generator:
    def __init__(self, rng):
        self.rng = rng

    # ---- tokens -------------------------------------------------------------------------

    def number(self):
        # Quarters up to a thousand: exact in 32 bits and within six significant digits.
        value = self.rng.randint(-4000, 4000) / 4.0
        if value == int(value) and self.rng.random() < 0.5:
            text = str(int(value))
        else:
            text = repr(value)
            if self.rng.random() < 0.3:
                text += "0"
        return text, value

    def integer(self):
        value = self.rng.choice([self.rng.randint(-5, 5), self.rng.randint(-2**31, 2**31 - 1)])
        return str(value), value

    def name(self):
        """A name token as written and the text the reader keeps."""
        kind = self.rng.random()
        if kind < 0.4:
            text = "".join(self.rng.choice(NAME_LETTERS) for _ in range(self.rng.randint(1, 12)))
            return text, text
        if kind < 0.9:
            words = ["".join(self.rng.choice(NAME_LETTERS) for _ in range(self.rng.randint(1, 6)))
                     for _ in range(self.rng.randint(1, 3))]
            text = self.rng.choice([" ", "  ", "\t"]).join(words)
            if self.rng.random() < 0.2:
                text = "//" + text
            return '"%s"' % text, text
        return '""', ""

    def word(self, table):
        if self.rng.random() < 0.85:
            word = self.rng.choice(table)
            return word, word
        return self.name()

    # ---- elements -----------------------------------------------------------------------

    def element(self, depth, lines, dump, indent):
        keyword = self.rng.choice(KEYWORDS)
        if keyword in ("PlanLoop", "PlanTrack", "EscortHostage") and depth >= 4:
            keyword = "Sleep"
        pad = indent * "  "
        parts = [keyword]
        if keyword == "MoveTo":
            nums = [self.number() for _ in range(3)]
            flag = self.integer()
            parts += [n[0] for n in nums] + [flag[0]]
            dump.append(pad + "MoveTo %s %s %s %d" % (*[dump_float(n[1]) for n in nums], flag[1] != 0))
        elif keyword in ("WaitFor", "AddZone"):
            value = self.integer()
            parts.append(value[0])
            dump.append(pad + "%s %d" % (keyword, value[1]))
        elif keyword == "ROE":
            token, text = self.word(MODE_WORDS + SPEED_WORDS)
            parts.append(token)
            dump.append(pad + "ROE [%s]" % text)
        elif keyword in ("SearchAndDestroy", "ActivateTeam", "TargetActor", "ManipulateObject"):
            token, text = self.name()
            parts.append(token)
            dump.append(pad + "%s [%s]" % (keyword, text))
        elif keyword in ("Snipe", "Cover"):
            nums = [self.number() for _ in range(6)]
            value = self.integer()
            parts += [n[0] for n in nums] + [value[0]]
            dump.append(pad + keyword + " " + " ".join(dump_float(n[1]) for n in nums) + " %d" % value[1])
        elif keyword in ("Defend", "BreachDoor"):
            nums = [self.number() for _ in range(3)]
            value = self.integer()
            parts += [n[0] for n in nums] + [value[0]]
            dump.append(pad + keyword + " " + " ".join(dump_float(n[1]) for n in nums) + " %d" % value[1])
        elif keyword == "SetBreachingCharge":
            nums = [self.number() for _ in range(3)]
            parts += [n[0] for n in nums]
            dump.append(pad + keyword + " " + " ".join(dump_float(n[1]) for n in nums))
        elif keyword == "GrenadeRoom":
            token, text = self.word(["Flashbang", "Fragmentation", "Smoke"])
            value = self.integer()
            nums = [self.number() for _ in range(3)]
            parts += [token, value[0]] + [n[0] for n in nums]
            dump.append(pad + "GrenadeRoom [%s] %d " % (text, value[1]) +
                        " ".join(dump_float(n[1]) for n in nums))
        elif keyword == "Wait":
            seconds = self.number()
            parts.append(seconds[0])
            dump.append(pad + "Wait " + dump_float(seconds[1]))
        elif keyword == "RadioCheckIn":
            count = self.rng.randint(-2, 4)
            delays = [self.number() for _ in range(max(count, 0))]
            interval = self.number()
            parts += [str(count)] + [d[0] for d in delays] + [interval[0]]
            dump.append(pad + "RadioCheckIn %d" % len(delays) +
                        "".join(" " + dump_float(d[1]) for d in delays) + " " + dump_float(interval[1]))
        elif keyword == "PlayAnimation":
            token, text = self.word([a[0] for a in ANIMATIONS])
            codes = dict(ANIMATIONS)
            parts.append(token)
            dump.append(pad + ("PlayAnimation %d []" % codes[text] if text in codes
                               else "PlayAnimation -1 [%s]" % text))
        elif keyword == "PlaySound":
            token, text = self.word(VOICE_CUES)
            parts.append(token)
            dump.append(pad + ("PlaySound %d []" % VOICE_CUES.index(text) if text in VOICE_CUES
                               else "PlaySound -1 [%s]" % text))
        elif keyword == "KillSelf":
            token = self.rng.choice(DEATH_TYPES)
            parts.append(token)
            dump.append(pad + "KillSelf %d" % DEATH_TYPES.index(token))
        elif keyword == "GuardSpot":
            seconds = self.number()
            if self.rng.random() < 0.5:
                crouch = self.integer()
                parts += ["plus", seconds[0], crouch[0]]
                dump.append(pad + "GuardSpot %s %d" % (dump_float(seconds[1]), crouch[1] != 0))
            else:
                parts.append(seconds[0])
                dump.append(pad + "GuardSpot %s 0" % dump_float(seconds[1]))
        elif keyword in ("PlanLoop", "PlanTrack"):
            lines.append(" ".join(parts))
            dump.append(pad + keyword)
            for _ in range(self.rng.randint(0, 4)):
                self.element(depth + 1, lines, dump, indent + 1)
            lines.append("EndLoop" if keyword == "PlanLoop" else "EndTrack")
            dump.append(pad + "end")
            return
        elif keyword == "EscortHostage":
            token, text = self.name()
            lines.append(" ".join(parts + [token]))
            dump.append(pad + "EscortHostage [%s]" % text)
            lines.append("BeginPlan")
            for _ in range(self.rng.randint(0, 4)):
                self.element(depth + 1, lines, dump, indent + 1)
            lines.append("EndPlan")
            dump.append(pad + "end")
            return
        elif keyword == "ScanForThreats":
            pass
        else:
            dump.append(pad + keyword)
        lines.append(self.join(parts))

    def join(self, parts):
        text = parts[0]
        for part in parts[1:]:
            text += self.rng.choice([" ", "  ", "\t", " /* c */ "]) + part
        return text

    def plan(self):
        lines, dump = ["BeginPlan"], []
        for _ in range(self.rng.randint(0, 12)):
            self.element(0, lines, dump, 0)
        lines.append("EndPlan")
        out = []
        for line in lines:
            choice = self.rng.random()
            if choice < 0.15:
                line += "\t// " + "".join(self.rng.choice(NAME_LETTERS) for _ in range(8))
            elif choice < 0.2:
                out.append("/* a comment\n   over two lines */")
            out.append(self.rng.choice(["", " ", "\t"]) + line)
        ending = "\r\n" if self.rng.random() < 0.3 else "\n"
        return ending.join(out) + ending, "".join(d + "\n" for d in dump)


def main():
    out_dir, count, seed = Path(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    out_dir.mkdir(parents=True, exist_ok=True)
    generator = Generator(random.Random(seed))
    for i in range(count):
        text, dump = generator.plan()
        (out_dir / ("plan_%d.txt" % i)).write_bytes(text.encode("latin-1"))
        (out_dir / ("plan_%d.dump" % i)).write_bytes(dump.encode("latin-1"))


if __name__ == "__main__":
    main()
