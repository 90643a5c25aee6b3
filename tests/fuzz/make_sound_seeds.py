#!/usr/bin/env python3
# Writes corpus/sound_files: a short WAV tone, the Ogg Vorbis tone of the
# audio tests, and that tone's first page with comment headers whose
# lengths lie (a comment list that fails part way, a vendor string claiming
# 1.9 GB). Run once from tests/fuzz; the output is committed.
import math
import os
import struct

def crc(data):
    value = 0
    for byte in data:
        value ^= byte << 24
        for _ in range(8):
            value = ((value << 1) ^ 0x04C11DB7) if value & 0x80000000 else value << 1
            value &= 0xFFFFFFFF
    return value

def page(packet, sequence):
    # One page holding one packet shorter than 255 bytes.
    header = b"OggS\0\0" + b"\0" * 8 + struct.pack("<III", 0x4C554D45, sequence, 0) + bytes([1, len(packet)])
    data = bytearray(header + packet)
    data[22:26] = struct.pack("<I", crc(data))
    return bytes(data)

def comments(vendor_claim, vendor, count, entries):
    out = b"\x03vorbis" + struct.pack("<I", vendor_claim) + vendor + struct.pack("<I", count)
    for claim, text in entries:
        out += struct.pack("<I", claim) + text
    return out + b"\x01"

def wav(samples, rate):
    data = b"".join(struct.pack("<h", s) for s in samples)
    return b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + \
        struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(data)) + data

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "sound_files")
os.makedirs(out, exist_ok=True)
tone = open(os.path.join(here, "..", "fixtures", "audio", "tone_mono.ogg"), "rb").read()
first_page = tone[:27 + 1 + tone[27]]
files = {
    "tone.ogg": tone,
    "tone.wav": wav([int(8000 * math.sin(i * 0.3)) for i in range(64)], 8000),
    "comment_list_fails.ogg": first_page + page(comments(5, b"lumen", 3, [(0xFFFFFFFF, b""), (4, b"A=bc")]), 1),
    "vendor_claims_gigabytes.ogg": first_page + page(comments(0x71000000, b"lumen", 1, [(4, b"A=bc")]), 1),
}
for name, data in files.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
