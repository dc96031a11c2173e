"""The files the Mission Obj, Sounds, Touchplate and Single Plr pages browse for or play.

data/actor/switch.mso            the actor file every new objective object starts with
data/actor/terminal.mso          a second objective actor file to browse for
data/mission/VicCondNone.txt     the victory-condition file of a new mission
data/mission/VicCondHostages.txt the one the sample mission names
data/text/mission/plate_note.txt touchplate text files (the sample mission names the first)
data/text/mission/plate_alarm.txt
data/sound/hum.wav               a short sound for the emitters' preview: 0.1 s of a 220 Hz
                                 tone, 16-bit mono at 11025 Hz
Beside the sound, the format and samples a reader must find.
"""
import math
import struct

from .common import data_dir, write_bytes, write_expected, write_text

HUM_RATE = 11025
HUM_FRAMES = 1103
HUM_FREQUENCY = 220.0
HUM_PEAK = 8000.0


def riff_chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def hum_wave():
    samples = [int(round(HUM_PEAK * math.sin(2 * math.pi * HUM_FREQUENCY * i / HUM_RATE)))
               for i in range(HUM_FRAMES)]
    data = struct.pack("<%dh" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 1, 1, HUM_RATE, HUM_RATE * 2, 2, 16)
    body = b"WAVE" + riff_chunk(b"fmt ", fmt) + riff_chunk(b"data", data)
    return b"RIFF" + struct.pack("<I", len(body)) + body, samples, data


def generate(root):
    actors = data_dir(root, "actor")
    write_text(actors / "switch.mso", "SwitchObject box.qob\n")
    write_text(actors / "terminal.mso", "TerminalObject crate_parts.qob\n", crlf=True)

    missions = data_dir(root, "mission")
    write_text(missions / "VicCondNone.txt", "// No victory condition beyond the objectives.\n")
    write_text(missions / "VicCondHostages.txt", "// Every hostage reaches the extraction zone.\n", crlf=True)

    texts = data_dir(root, "text", "mission")
    write_text(texts / "plate_note.txt", "You hear footsteps behind the door.\n")
    write_text(texts / "plate_alarm.txt", "The alarm panel blinks red.\n", crlf=True)

    sound, samples, data = hum_wave()
    path = data_dir(root, "sound") / "hum.wav"
    write_bytes(path, sound)
    write_expected(path, {
        "channels": 1, "rate": HUM_RATE, "bits": 16, "block_align": 2, "bytes_per_second": HUM_RATE * 2,
        "data_bytes": len(data), "first_samples": samples[:8], "sample_sum": sum(samples),
    })
