#!/usr/bin/env python3
"""Writes test signals as 16-bit PCM WAV files into a folder, the same bytes on every run:

    make_signals.py FOLDER

Noise, sweeps, tones, near-silence and silence, mono and stereo, at the three MPEG-1 sample rates:
inputs that drive an encoder's psychoacoustic model through its loud, quiet and empty paths.
"""
import math
import os
import struct
import sys

SECONDS = 2.5


class Noise:
    """White noise from a fixed linear congruential generator (independent of Python's random)."""

    def __init__(self, seed):
        self.state = seed

    def __call__(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def sweep(rate, start=20.0):
    """A logarithmic sweep from START Hz to nine tenths of the Nyquist frequency."""
    end = 0.45 * rate
    total = SECONDS * rate
    k = math.log(end / start) / total
    return lambda n: math.sin(2 * math.pi * start * (math.exp(k * n) - 1) / k / rate)


def signals():
    """(name, rate, channel functions of the sample index): one function per channel."""
    noise_l, noise_r, quiet = Noise(1), Noise(2), Noise(3)
    return [
        ("noise_stereo_48k", 48000, [lambda n: 0.5 * noise_l(), lambda n: 0.5 * noise_r()]),
        ("noise_mono_32k", 32000, [lambda n: 0.7 * noise_l()]),
        ("sweep_stereo_44k", 44100, [sweep(44100), lambda n: 0.5 * sweep(44100, 40.0)(n)]),
        ("sweep_mono_48k", 48000, [sweep(48000)]),
        ("tones_stereo_32k", 32000,
         [lambda n: 0.3 * math.sin(2 * math.pi * 440 * n / 32000)
          + 0.2 * math.sin(2 * math.pi * 3150 * n / 32000),
          lambda n: 0.3 * math.sin(2 * math.pi * 660 * n / 32000)]),
        ("near_silence_stereo_44k", 44100, [lambda n: 0.0005 * quiet(), lambda n: 0.0]),
        ("silence_stereo_48k", 48000, [lambda n: 0.0, lambda n: 0.0]),
        ("silence_mono_44k", 44100, [lambda n: 0.0]),
    ]


def write(path, rate, channels):
    frames = int(SECONDS * rate)
    samples = bytearray()
    for n in range(frames):
        for channel in channels:
            value = max(-32768, min(32767, round(channel(n) * 32767)))
            samples += struct.pack("<h", value)
    count = len(channels)
    fmt = struct.pack("<HHIIHH", 1, count, rate, rate * 2 * count, 2 * count, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(samples)) + bytes(samples)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, rate, channels in signals():
        write(os.path.join(folder, name + ".wav"), rate, channels)
        print(name)


if __name__ == "__main__":
    main()
