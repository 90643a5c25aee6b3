#!/usr/bin/env python3
# Writes corpus/font_loading/tiny.ttf: the smallest TrueType font that walks
# every table the font check and stb_truetype read (cmap format 4, head,
# hhea, hmtx, maxp, short loca, glyf with one simple and one composite
# glyph, kern). Run once; the output is committed.
import struct

def glyph_square():
    # One contour, four on-curve points, coordinates as 16-bit deltas.
    return struct.pack(">hhhhh", 1, 100, 0, 500, 600) + struct.pack(">HH", 3, 0) + bytes([1] * 4) + \
        struct.pack(">hhhh", 100, 400, 0, -400) + struct.pack(">hhhh", 0, 0, 600, 0)

def glyph_composite():
    # The square again, moved right by 50: xy values, 16-bit arguments.
    return struct.pack(">hhhhh", -1, 150, 0, 550, 600) + struct.pack(">HHhh", 0x0003, 1, 50, 0)

def pad(data):
    return data + b"\0" * (-len(data) % 4)

glyphs = [b"", pad(glyph_square()), pad(glyph_composite())]
glyf = b"".join(glyphs)
offsets = [0]
for g in glyphs:
    offsets.append(offsets[-1] + len(g))
loca = b"".join(struct.pack(">H", o // 2) for o in offsets)

head = struct.pack(">IIIIHH", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000) + b"\0" * 16 + \
    struct.pack(">hhhhHHhhh", 0, 0, 550, 600, 0, 8, 2, 0, 0)
hhea = struct.pack(">IhhhHhhhhhh", 0x00010000, 800, -200, 0, 600, 0, 0, 550, 1, 0, 0) + b"\0" * 8 + \
    struct.pack(">hH", 0, 3)
maxp = struct.pack(">IH", 0x00005000, 3)
hmtx = struct.pack(">HhHhHh", 500, 0, 600, 100, 650, 150)
segments = struct.pack(">HHHHHHHH", 4, 4, 1, 0, 0x42, 0xFFFF, 0, 0x41) + \
    struct.pack(">HHHHHH", 0xFFFF, (1 - 0x41) & 0xFFFF, 1, 0, 0, 0)
cmap_subtable = struct.pack(">HHH", 4, 6 + len(segments), 0) + segments
cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + cmap_subtable
kern = struct.pack(">HHHHHHHHHHHh", 0, 1, 0, 20, 0x0001, 1, 6, 0, 0, 1, 2, -50)

tables = {b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx, b"kern": kern,
          b"loca": loca, b"maxp": maxp}
count = len(tables)
out = struct.pack(">IHHHH", 0x00010000, count, 64, 3, count * 16 - 64)
offset = 12 + 16 * count
body = b""
for tag in sorted(tables):
    data = pad(tables[tag])
    out += tag + struct.pack(">III", 0, offset + len(body), len(tables[tag]))
    body += data
open("corpus/font_loading/tiny.ttf", "wb").write(out + body)
