#!/usr/bin/env python3
"""Writes the room emoji pictures into resources/res/ from a colour-emoji font.

The pictures are the colour bitmaps of Noto Color Emoji (Debian package fonts-noto-color-emoji,
SIL Open Font License 1.1; see resources/README.md), taken from the font's CBDT table and scaled
down here:
- emoji/emoji_ID.png: the service's demo room emoji (service/seed.cpp copies them), 64 x 64;
- emoji/emoji_2_result_N.png: the three hands of the game emoji 猜拳;
- emoji/emoji_1_result_N.png: the six faces of the game emoji 骰子, drawn here (a white die with
  red pips, as the font has no die faces);
- stickers/face/faceNNN.png: the local sticker set "face" of the emoji panel (private chat's
  picker offers it too), 24 faces;
- emoji/chat_XXXXX.png and emoji.xml: the faces that private chat writes as tags ("[微笑]"), in
  two categories (the picker offers the first), 48 x 48;
- stickers/ajmd/ajmdNNN.png: private chat's sticker set "ajmd", 16 pictures, 96 x 96.
Only the standard library is used and the output is the same on every run.
Usage: gen_emoji_pictures.py [output folder]
"""

import os
import struct
import sys
import zlib

from png_image import write_png

FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
SIZE = 64

# (file name below the output folder, code point)
EMOJI = [
    ("emoji/emoji_1.png", 0x1F3B2),  # 骰子
    ("emoji/emoji_2.png", 0x270A),   # 猜拳
    ("emoji/emoji_3.png", 0x1F604),  # 开心
    ("emoji/emoji_4.png", 0x1F60A),  # 害羞
    ("emoji/emoji_5.png", 0x1F60D),  # 爱你
    ("emoji/emoji_6.png", 0x1F44F),  # 鼓掌
    ("emoji/emoji_2_result_1.png", 0x270A),  # rock
    ("emoji/emoji_2_result_2.png", 0x270C),  # scissors
    ("emoji/emoji_2_result_3.png", 0x270B),  # paper
]
STICKER_SET = "face"
STICKER_FIRST = 0x1F600
STICKER_COUNT = 24
DIE_FACES = 6

# Private chat's emoji table: (category, [(tag name, code point)]). The picker shows the first.
CHAT_FACE_SIZE = 48
CHAT_FACES = [
    ("默认", [
        ("微笑", 0x1F642), ("大笑", 0x1F600), ("哈哈", 0x1F604), ("憨笑", 0x1F601),
        ("笑哭", 0x1F602), ("捂脸", 0x1F926), ("眨眼", 0x1F609), ("害羞", 0x1F60A),
        ("色", 0x1F60D), ("飞吻", 0x1F618), ("亲亲", 0x1F617), ("调皮", 0x1F61C),
        ("吐舌", 0x1F61B), ("得意", 0x1F60E), ("思考", 0x1F914), ("嘘", 0x1F92B),
        ("无语", 0x1F611), ("撇嘴", 0x1F612), ("白眼", 0x1F644), ("尴尬", 0x1F62C),
        ("困", 0x1F62A), ("睡", 0x1F634), ("流汗", 0x1F613), ("难过", 0x1F61E),
        ("委屈", 0x1F97A), ("哭", 0x1F622), ("大哭", 0x1F62D), ("生气", 0x1F620),
        ("发怒", 0x1F621), ("惊讶", 0x1F62E), ("吃惊", 0x1F632), ("惊恐", 0x1F631),
        ("晕", 0x1F635), ("生病", 0x1F637), ("呕吐", 0x1F92E), ("天使", 0x1F607),
        ("恶魔", 0x1F608), ("骷髅", 0x1F480), ("便便", 0x1F4A9), ("鬼脸", 0x1F92A),
        ("坏笑", 0x1F60F), ("可爱", 0x1F970), ("抱抱", 0x1F917), ("再见", 0x1F44B),
        ("强", 0x1F44D), ("弱", 0x1F44E), ("握手", 0x1F91D), ("胜利", 0x270C),
        ("拜托", 0x1F64F), ("好的", 0x1F44C), ("鼓掌", 0x1F44F), ("爱心", 0x2764),
        ("心碎", 0x1F494), ("玫瑰", 0x1F339), ("凋谢", 0x1F940), ("礼物", 0x1F381),
        ("蛋糕", 0x1F382), ("咖啡", 0x2615), ("啤酒", 0x1F37A), ("太阳", 0x2600),
        ("月亮", 0x1F319), ("炸弹", 0x1F4A3), ("庆祝", 0x1F389), ("红包", 0x1F9E7),
    ]),
    ("动物", [
        ("猫", 0x1F431), ("狗", 0x1F436), ("兔子", 0x1F430), ("熊猫", 0x1F43C),
        ("猴子", 0x1F435), ("老虎", 0x1F42F), ("青蛙", 0x1F438), ("小鸡", 0x1F424),
        ("企鹅", 0x1F427), ("猪头", 0x1F437), ("狐狸", 0x1F98A), ("熊", 0x1F43B),
    ]),
]
CHAT_STICKER_SET = "ajmd"
CHAT_STICKER_SIZE = 96
CHAT_STICKERS = [0x1F638, 0x1F639, 0x1F63A, 0x1F63B, 0x1F63C, 0x1F63D, 0x1F63E, 0x1F63F,
                 0x1F640, 0x1F648, 0x1F649, 0x1F64A, 0x1F436, 0x1F43B, 0x1F43C, 0x1F428]


def tables(font):
    count = struct.unpack(">H", font[4:6])[0]
    found = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        found[tag.decode()] = (offset, length)
    return found


def glyph_of(font, cmap_offset, code):
    """The glyph id of `code` from the font's format 12 cmap subtable."""
    count = struct.unpack(">H", font[cmap_offset + 2:cmap_offset + 4])[0]
    for i in range(count):
        _, _, offset = struct.unpack(">HHI", font[cmap_offset + 4 + 8 * i:cmap_offset + 12 + 8 * i])
        table = cmap_offset + offset
        if struct.unpack(">H", font[table:table + 2])[0] != 12:
            continue
        groups = struct.unpack(">I", font[table + 12:table + 16])[0]
        for g in range(groups):
            start, end, first = struct.unpack(">III", font[table + 16 + 12 * g:table + 28 + 12 * g])
            if start <= code <= end:
                return first + code - start
    raise KeyError("U+%04X is not in the font" % code)


def png_of(font, cblc, cbdt, glyph):
    """The PNG bytes of `glyph` in the font's first bitmap strike."""
    array_offset, subtables = struct.unpack(">II", font[cblc + 8:cblc + 16])
    for s in range(subtables):
        first, last, additional = struct.unpack(
            ">HHI", font[cblc + array_offset + 8 * s:cblc + array_offset + 8 + 8 * s])
        if not first <= glyph <= last:
            continue
        sub = cblc + array_offset + additional
        index_format, image_format, data_offset = struct.unpack(">HHI", font[sub:sub + 8])
        if index_format == 1:
            at = sub + 8 + 4 * (glyph - first)
            start = struct.unpack(">I", font[at:at + 4])[0]
        elif index_format == 3:
            at = sub + 8 + 2 * (glyph - first)
            start = struct.unpack(">H", font[at:at + 2])[0]
        else:
            raise ValueError("index format %d" % index_format)
        data = cbdt + data_offset + start
        if image_format == 17:  # small metrics (5 bytes), then the length and the PNG
            length = struct.unpack(">I", font[data + 5:data + 9])[0]
            return font[data + 9:data + 9 + length]
        if image_format == 18:  # big metrics (8 bytes)
            length = struct.unpack(">I", font[data + 8:data + 12])[0]
            return font[data + 12:data + 12 + length]
        raise ValueError("image format %d" % image_format)
    raise KeyError("glyph %d has no bitmap" % glyph)


def decode_png(data):
    """(width, height, rows of RGBA tuples) of an 8-bit, non-interlaced PNG (RGB, palette, RGBA)."""
    pos, idat, palette, alpha = 8, b"", [], []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and colour in (2, 3, 6)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            alpha = list(body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    bpp = {2: 3, 3: 1, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 0xFF
        prev = line
        if colour == 3:
            rows.append([palette[i] + ((alpha[i] if i < len(alpha) else 255),) for i in line])
        elif colour == 2:
            rows.append([tuple(line[i:i + 3]) + (255,) for i in range(0, stride, 3)])
        else:
            rows.append([tuple(line[i:i + 4]) for i in range(0, stride, 4)])
    return width, height, rows


def scaled(width, height, rows, size):
    """The picture centred in a square and averaged down to size x size (alpha-weighted)."""
    side = max(width, height)
    left, top = (side - width) // 2, (side - height) // 2
    out = []
    for y in range(size):
        line = bytearray()
        y0, y1 = y * side // size, max(y * side // size + 1, (y + 1) * side // size)
        for x in range(size):
            x0, x1 = x * side // size, max(x * side // size + 1, (x + 1) * side // size)
            r = g = b = a = n = 0
            for sy in range(y0, y1):
                for sx in range(x0, x1):
                    n += 1
                    py, px = sy - top, sx - left
                    if 0 <= py < height and 0 <= px < width:
                        pr, pg, pb, pa = rows[py][px]
                        r += pr * pa
                        g += pg * pa
                        b += pb * pa
                        a += pa
            line += bytes((r // a, g // a, b // a, a // n) if a else (0, 0, 0, 0))
        out.append(bytes(line))
    return out


def die_face(pips, size):
    """A white die seen from above with `pips` red pips, drawn with soft edges."""
    spots = {1: [(2, 2)], 2: [(1, 1), (3, 3)], 3: [(1, 1), (2, 2), (3, 3)],
             4: [(1, 1), (3, 1), (1, 3), (3, 3)], 5: [(1, 1), (3, 1), (2, 2), (1, 3), (3, 3)],
             6: [(1, 1), (3, 1), (1, 2), (3, 2), (1, 3), (3, 3)]}[pips]
    margin, radius, corner = size * 0.06, size * 0.085, size * 0.18
    rows = []
    for y in range(size):
        line = bytearray()
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            # Distance outside the rounded square (negative inside).
            qx = max(abs(px - size / 2) - (size / 2 - margin - corner), 0)
            qy = max(abs(py - size / 2) - (size / 2 - margin - corner), 0)
            edge = (qx * qx + qy * qy) ** 0.5 - corner
            body = min(max(0.5 - edge, 0), 1)
            pip = 0.0
            for sx, sy in spots:
                cx, cy = margin + (size - 2 * margin) * sx / 4, margin + (size - 2 * margin) * sy / 4
                d = ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5 - radius
                pip = max(pip, min(max(0.5 - d, 0), 1))
            shade = 0.93 + 0.07 * (1 - y / size)
            r = round((255 * shade) * (1 - pip) + 0xE5 * pip)
            g = round((255 * shade) * (1 - pip) + 0x39 * pip)
            b = round((255 * shade) * (1 - pip) + 0x35 * pip)
            line += bytes((r, g, b, round(255 * body)))
        rows.append(bytes(line))
    return rows


def chat_face_file(code):
    return "chat_%x.png" % code


def write_emoji_xml(path):
    """res/emoji.xml: a root, its categories, and their emoji with "Tag" and "File"."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Written by scripts/gen_emoji_pictures.py: private chat's faces as tags. The first",
             "     category is the picker's; every category's tags are recognised in texts. -->",
             "<Emoticons>"]
    for name, faces in CHAT_FACES:
        lines.append('  <Catalog Title="%s">' % name)
        for tag, code in faces:
            lines.append('    <Item Tag="[%s]" File="%s"/>' % (tag, chat_face_file(code)))
        lines.append("  </Catalog>")
    lines.append("</Emoticons>")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "res")
    with open(FONT, "rb") as f:
        font = f.read()
    found = tables(font)
    cmap, cblc, cbdt = found["cmap"][0], found["CBLC"][0], found["CBDT"][0]
    pictures = [(name, code, SIZE) for name, code in EMOJI]
    for i in range(STICKER_COUNT):
        pictures.append(("stickers/%s/%s%03d.png" % (STICKER_SET, STICKER_SET, i + 1), STICKER_FIRST + i, SIZE))
    for _, faces in CHAT_FACES:
        for _, code in faces:
            pictures.append(("emoji/" + chat_face_file(code), code, CHAT_FACE_SIZE))
    for i, code in enumerate(CHAT_STICKERS):
        pictures.append(("stickers/%s/%s%03d.png" % (CHAT_STICKER_SET, CHAT_STICKER_SET, i + 1), code,
                         CHAT_STICKER_SIZE))
    for name, code, size in pictures:
        width, height, rows = decode_png(png_of(font, cblc, cbdt, glyph_of(font, cmap, code)))
        path = os.path.join(out_dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, size, size, scaled(width, height, rows, size))
    write_emoji_xml(os.path.join(out_dir, "emoji.xml"))
    for pips in range(1, DIE_FACES + 1):
        write_png(os.path.join(out_dir, "emoji", "emoji_1_result_%d.png" % pips), SIZE, SIZE,
                  die_face(pips, SIZE))


if __name__ == "__main__":
    main()
