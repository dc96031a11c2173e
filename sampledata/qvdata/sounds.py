"""Short WAVE sounds in data/sound: the sound emitters' and the start sound of the sample
mission, in the layouts game files use (16-bit and 8-bit PCM, a longer format chunk, a list
chunk after the samples). Beside each, the format and samples a reader must find."""
import math
import struct

from .common import data_dir, write_bytes, write_expected


def chunk(tag, body):
    out = tag + struct.pack("<I", len(body)) + body
    return out + (b"\0" if len(body) % 2 else b"")


def wave(channels, rate, bits, data, extra_format=b"", trailer=b""):
    align = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * align, align, bits) + extra_format
    body = b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"data", data) + trailer
    return b"RIFF" + struct.pack("<I", len(body)) + body


def tone_16(frames, rate, freqs, peak):
    samples = []
    for i in range(frames):
        for f in freqs:
            samples.append(int(round(peak * math.sin(2 * math.pi * f * i / rate))))
    return samples


SOUNDS = [
    # name, channels, rate, bits, frames, tone frequencies (one per channel), extras
    ("siren.wav", 1, 22050, 16, 2205, [660.0], b"", b""),
    ("start_alarm.wav", 2, 22050, 16, 1103, [440.0, 880.0], b"", b""),
    # 8-bit mono at 11025 Hz with an 18-byte format chunk and a list chunk after the samples.
    ("radio.wav", 1, 11025, 8, 1001, [300.0], struct.pack("<H", 0),
     chunk(b"LIST", b"INFO" + chunk(b"ICMT", b"sample radio\0"))),
]


def generate(root):
    folder = data_dir(root, "sound")
    for name, channels, rate, bits, frames, freqs, extra, trailer in SOUNDS:
        if bits == 16:
            samples = tone_16(frames, rate, freqs, 12000.0)
            data = struct.pack("<%dh" % len(samples), *samples)
        else:
            samples = [128 + int(round(100 * math.sin(2 * math.pi * freqs[0] * i / rate))) for i in range(frames)]
            data = bytes(samples)
        path = folder / name
        write_bytes(path, wave(channels, rate, bits, data, extra, trailer))
        write_expected(path, {
            "channels": channels, "rate": rate, "bits": bits, "block_align": channels * bits // 8,
            "bytes_per_second": rate * channels * bits // 8, "data_bytes": len(data),
            "first_samples": samples[:8], "sample_sum": sum(samples),
        })
