"""Animated pictures for the project's generator scripts, written as GIF.

Frames are rows of palette indices over one global palette of 256 colours; the file loops for
ever. Only the standard library is used and the same frames always give the same bytes.
"""

import struct


def _lzw(indices):
    """GIF LZW data (minimum code size 8) of a sequence of palette indices."""
    clear, end = 256, 257
    out = bytearray()
    bits = 0
    nbits = 0

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    size = 9
    table = {}
    next_code = end + 1
    emit(clear, size)
    prefix = None
    for index in indices:
        if prefix is None:
            prefix = index
            continue
        key = (prefix, index)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, size)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            # The table is full: start a fresh one.
            emit(clear, size)
            table = {}
            next_code = end + 1
            size = 9
        prefix = index
    if prefix is not None:
        emit(prefix, size)
    emit(end, size)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def _blocks(data):
    return b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                    for i in range(0, len(data), 255)) + b"\x00"


def encode_gif(width, height, palette, frames, delay_cs):
    """GIF bytes: `palette` 256 (r, g, b) tuples, `frames` lists of rows of indices, each shown
    `delay_cs` hundredths of a second."""
    assert len(palette) == 256
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0xF7, 0, 0)  # global table of 256 colours
    for r, g, b in palette:
        out += bytes((r, g, b))
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for rows in frames:
        out += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x04, delay_cs, 0, 0)
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
        out += b"\x08" + _blocks(_lzw(i for row in rows for i in row))
    out += b"\x3B"
    return bytes(out)


def write_gif(path, width, height, palette, frames, delay_cs):
    with open(path, "wb") as f:
        f.write(encode_gif(width, height, palette, frames, delay_cs))
