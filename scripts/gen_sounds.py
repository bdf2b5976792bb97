#!/usr/bin/env python3
"""Writes the program's sounds, played by the IM audio module on its output end.

  audio/new_message.wav   the chime of a new private message: two bell-like notes (E6 then
                          B5, each a sine with a softer octave partial and an exponential
                          decay), 0.6 s of 48 kHz mono 16-bit PCM, a whole number of 20 ms
                          frames, starting from silence so a ring never clicks

Byte-for-byte the same on every run.
Usage: gen_sounds.py [res folder]   (default: resources/res)
"""

import math
import os
import struct
import sys
import wave

RATE = 48000
FRAME = RATE // 50  # 20 ms
LENGTH = 30 * FRAME  # 0.6 s
PEAK = 0.45 * 32767

# (start in s, frequency in Hz, loudness)
NOTES = [(0.0, 1318.51, 1.0), (0.16, 987.77, 0.9)]


def sample(t):
    value = 0.0
    for start, freq, loud in NOTES:
        if t < start:
            continue
        age = t - start
        attack = min(age / 0.004, 1.0)  # 4 ms rise
        envelope = loud * attack * math.exp(-age * 7.0)
        value += envelope * (math.sin(2 * math.pi * freq * age)
                             + 0.3 * math.sin(2 * math.pi * 2 * freq * age))
    return value


def chime():
    peak = max(abs(sample(i / RATE)) for i in range(LENGTH))
    fade = FRAME  # the last 20 ms fade out to silence
    out = []
    for i in range(LENGTH):
        v = sample(i / RATE) / peak * PEAK
        if i >= LENGTH - fade:
            v *= (LENGTH - i) / fade
        out.append(int(round(v)))
    return out


def write_wav(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", s) for s in samples))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "res")
    write_wav(os.path.join(root, "audio", "new_message.wav"), chime())


if __name__ == "__main__":
    main()
