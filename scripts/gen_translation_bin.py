#!/usr/bin/env python3
"""Builds resources/translation.bin, the pinyin spelling of every CJK unified
ideograph from U+4E00 to U+9FA5, from the Unihan readings of Debian's
`unicode-data` package.

Usage: gen_translation_bin.py [--unihan PATH] [--output PATH]

Beside the output it writes OUTPUT.source, one line naming the Unicode version
of the data it was made from, so a check on a machine with other data can tell
"made from other data" from "the script changed".

File layout (all integers 32-bit unsigned little-endian):
  entry count N, spelling-area size S, N offsets into the spelling area
  (entry i belongs to U+4E00 + i), then S bytes of zero-terminated spellings.
Identical spellings are stored once; the area lists them in order of first use,
so the output depends only on the Unihan data.

Reading chosen per character: the first reading of kMandarin; where it has
none, the first reading of kHanyuPinyin, then of kXHC1983; for the handful of
characters none of them covers, EXTRA_READINGS below.

Spelling convention (that of pinyin input methods): lower-case ASCII letters
only, tone marks dropped (zhōng -> zhong), ü written v (nǚ -> nv, lǜ -> lv),
ê written e.
"""

import argparse
import bz2
import os
import struct
import sys
import unicodedata

FIRST = 0x4E00
LAST = 0x9FA5
SOURCES = ("kMandarin", "kHanyuPinyin", "kXHC1983")

# Characters without any Mandarin reading in Unihan. The unit characters are
# read as the words they abbreviate; the others take the Mandarin syllable that
# matches their Cantonese reading.
EXTRA_READINGS = {
    0x5159: "shike",   # 兙 decagram (十克)
    0x5161: "baike",   # 兡 hectogram (百克)
    0x55E7: "jialun",  # 嗧 gallon (加仑)
    0x685B: "long",    # 桛 Cantonese lung6
    0x70EA: "guan",    # 烪 Cantonese gwaan1
    0x74E7: "shiwa",   # 瓧 decagram (十瓦)
    0x74F0: "fenwa",   # 瓰 decigram (分瓦)
    0x74F1: "haowa",   # 瓱 milligram (毫瓦)
    0x74FC: "li",      # 瓼 Cantonese lei5
    0x7505: "liwa",    # 甅 centigram (厘瓦)
}

DEFAULT_UNIHAN = "/usr/share/unicode/Unihan_Readings.txt.bz2"


def open_readings(path):
    if path.endswith(".bz2"):
        return bz2.open(path, "rt", encoding="utf-8")
    return open(path, "rt", encoding="utf-8")


def load_readings(path):
    """Returns ({code point: {field: value}} for the range and fields we use,
    the Unicode version the file names in its header)."""
    readings = {}
    version = "unknown"
    with open_readings(path) as lines:
        for line in lines:
            if line.startswith("# Unicode version:"):
                version = line.split(":", 1)[1].strip()
            if not line.startswith("U+"):
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            cp = int(code[2:], 16)
            if FIRST <= cp <= LAST and field in SOURCES:
                readings.setdefault(cp, {})[field] = value
    return readings, version


def first_reading(field, value):
    """The first reading of a field value, tone marks still on."""
    first = value.split()[0]
    if field in ("kHanyuPinyin", "kXHC1983"):
        # "10028.100:zhōng,zhòng" or "0423.010*:guó"
        first = first.split(":", 1)[1].split(",")[0]
    return first


def to_ascii(reading):
    decomposed = unicodedata.normalize("NFD", reading.lower())
    decomposed = decomposed.replace("u\u0308", "v")  # ü, with or without tone
    letters = "".join(c for c in decomposed if not unicodedata.combining(c))
    if not letters.isascii() or not letters.isalpha():
        raise ValueError(f"reading {reading!r} does not reduce to ASCII letters")
    return letters


def spelling_of(cp, fields):
    for field in SOURCES:
        if field in fields:
            return to_ascii(first_reading(field, fields[field]))
    if cp in EXTRA_READINGS:
        return EXTRA_READINGS[cp]
    raise ValueError(f"U+{cp:04X} has no reading")


def build(readings):
    offsets = []
    area = bytearray()
    placed = {}
    for cp in range(FIRST, LAST + 1):
        spelling = spelling_of(cp, readings.get(cp, {}))
        if spelling not in placed:
            placed[spelling] = len(area)
            area += spelling.encode("ascii") + b"\0"
        offsets.append(placed[spelling])
    header = struct.pack("<II", len(offsets), len(area))
    return header + struct.pack(f"<{len(offsets)}I", *offsets) + bytes(area)


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unihan", default=DEFAULT_UNIHAN)
    parser.add_argument("--output", default=os.path.join(repo, "resources", "translation.bin"))
    args = parser.parse_args()

    readings, version = load_readings(args.unihan)
    data = build(readings)
    os.makedirs(os.path.dirname(args.output), exist_ok=True)
    with open(args.output, "wb") as out:
        out.write(data)
    with open(args.output + ".source", "w", encoding="ascii") as out:
        out.write(f"Unihan readings of Unicode {version}\n")
    print(f"{args.output}: {LAST - FIRST + 1} characters, {len(data)} bytes, Unicode {version}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
