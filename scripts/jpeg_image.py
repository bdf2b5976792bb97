"""Baseline JPEG for the project's generator scripts (backgrounds, where PNG would be large).

Only the standard library is used and the same picture always gives the same bytes. Colour
is YCbCr without subsampling; the Huffman tables are flat (every symbol one fixed length),
which is valid baseline JPEG and keeps this short; smooth pictures stay small regardless.
"""

import math
import struct

# (u, v) = (column, row) of each coefficient in the zig-zag order.
_ZIGZAG = sorted(((u, v) for u in range(8) for v in range(8)),
                 key=lambda p: (p[0] + p[1], p[1] if (p[0] + p[1]) % 2 else -p[1]))
_COS = [[math.cos((2 * x + 1) * u * math.pi / 16) * (math.sqrt(0.5) if u == 0 else 1.0) / 2
         for x in range(8)] for u in range(8)]


def _quant_table(base):
    """Quantiser of each coefficient, coarser towards high frequencies."""
    return [[base + (u + v) // 2 for u in range(8)] for v in range(8)]


_QUANT = [_quant_table(2), _quant_table(3)]  # luminance, chrominance
_DC_SYMBOLS = list(range(12))
_AC_SYMBOLS = [0x00, 0xF0] + [(run << 4) | size for run in range(16) for size in range(1, 11)]
_DC_LENGTH, _AC_LENGTH = 4, 8
_DC_CODES = {s: i for i, s in enumerate(_DC_SYMBOLS)}
_AC_CODES = {s: i for i, s in enumerate(_AC_SYMBOLS)}


class _Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc, self.count = 0, 0

    def flush(self):
        while self.count:
            self.put(1, 1)
        return bytes(self.out)


def _size(value):
    return abs(value).bit_length()


def _amplitude(value):
    return value if value >= 0 else value + (1 << _size(value)) - 1


def _fdct(block):
    rows = [[sum(_COS[u][x] * line[x] for x in range(8)) for u in range(8)] for line in block]
    return [[sum(_COS[v][y] * rows[y][u] for y in range(8)) for u in range(8)] for v in range(8)]


def _encode_block(bits, block, quant, previous_dc):
    coef = _fdct(block)
    values = [int(round(coef[v][u] / quant[v][u])) for (u, v) in _ZIGZAG]
    diff = values[0] - previous_dc
    bits.put(_DC_CODES[_size(diff)], _DC_LENGTH)
    if diff:
        bits.put(_amplitude(diff), _size(diff))
    run = 0
    for value in values[1:]:
        if value == 0:
            run += 1
            continue
        while run > 15:
            bits.put(_AC_CODES[0xF0], _AC_LENGTH)
            run -= 16
        symbol = (run << 4) | _size(value)
        bits.put(_AC_CODES[symbol], _AC_LENGTH)
        bits.put(_amplitude(value), _size(value))
        run = 0
    if run:
        bits.put(_AC_CODES[0x00], _AC_LENGTH)
    return values[0]


def _segment(marker, body):
    return struct.pack(">BBH", 0xFF, marker, len(body) + 2) + body


def _huffman_table(klass, ident, length, symbols):
    counts = [0] * 16
    counts[length - 1] = len(symbols)
    return bytes([(klass << 4) | ident]) + bytes(counts) + bytes(symbols)


def encode_jpeg(width, height, pixel):
    """JPEG bytes of a picture whose colour at (x, y) is `pixel(x, y)` as (r, g, b) in 0..255."""
    planes = [[[0.0] * width for _ in range(height)] for _ in range(3)]
    for y in range(height):
        for x in range(width):
            r, g, b = pixel(x, y)
            planes[0][y][x] = 0.299 * r + 0.587 * g + 0.114 * b - 128
            planes[1][y][x] = -0.168736 * r - 0.331264 * g + 0.5 * b
            planes[2][y][x] = 0.5 * r - 0.418688 * g - 0.081312 * b
    bits = _Bits()
    dc = [0, 0, 0]
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            for c in range(3):
                block = [[planes[c][min(by + y, height - 1)][min(bx + x, width - 1)] for x in range(8)]
                         for y in range(8)]
                dc[c] = _encode_block(bits, block, _QUANT[min(c, 1)], dc[c])
    data = bits.flush()
    quant = b"".join(bytes([t]) + bytes(_QUANT[t][v][u] for (u, v) in _ZIGZAG) for t in range(2))
    frame = struct.pack(">BHHB", 8, height, width, 3) + bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1])
    tables = (_huffman_table(0, 0, _DC_LENGTH, _DC_SYMBOLS) + _huffman_table(1, 0, _AC_LENGTH, _AC_SYMBOLS))
    scan = bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0])
    return (b"\xff\xd8" + _segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00") +
            _segment(0xDB, quant) + _segment(0xC0, frame) + _segment(0xC4, tables) +
            _segment(0xDA, scan) + data + b"\xff\xd9")


def write_jpeg(path, width, height, pixel):
    with open(path, "wb") as f:
        f.write(encode_jpeg(width, height, pixel))
