#!/usr/bin/env python3
"""Writes LOGO1.gif, the add-in's animated logo: a fern-green band across which a light
sweeps in eight frames, looping forever. Run it from this folder to make the file again."""
import struct

W, H, FRAMES = 240, 60, 8
# Palette: dark to light greens, then white; 16 entries.
PALETTE = [(0x10 + 8 * i, 0x40 + 10 * i, 0x18 + 6 * i) for i in range(15)] + [(0xFF, 0xFF, 0xFF)]


def lzw(pixels, min_size):
    """GIF's LZW: variable-width codes, least significant bit first."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    table = {bytes([i]): i for i in range(clear)}
    size, nxt = min_size + 1, end + 1
    out, acc, bits = bytearray(), 0, 0

    def emit(code):
        nonlocal acc, bits
        acc |= code << bits
        bits += size
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8

    emit(clear)
    cur = b""
    for p in pixels:
        nxtseq = cur + bytes([p])
        if nxtseq in table:
            cur = nxtseq
            continue
        emit(table[cur])
        if nxt < 4096:
            table[nxtseq] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {bytes([i]): i for i in range(clear)}
            size, nxt = min_size + 1, end + 1
        cur = bytes([p])
    if cur:
        emit(table[cur])
    emit(end)
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def frame_pixels(f):
    centre = (f + 0.5) * W / FRAMES
    px = []
    for y in range(H):
        for x in range(W):
            edge = min(y, H - 1 - y)
            if edge < 3:
                px.append(0)
                continue
            # a frond pattern: diagonal leaves on both sides of the middle line
            leaf = ((x + abs(y - H // 2) * 2) // 12) % 2
            light = max(0.0, 1.0 - abs(x - centre) / 40.0)
            level = 3 + 4 * leaf + int(7 * light)
            px.append(15 if abs(y - H // 2) < 1 else min(level, 14))
    return px


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out += bytes([len(chunk)]) + chunk
    return bytes(out + b"\0")


gif = bytearray(b"GIF89a" + struct.pack("<HHBBB", W, H, 0xF3, 0, 0))
for r, g, b in PALETTE:
    gif += bytes([r, g, b])
gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop forever
for f in range(FRAMES):
    gif += b"\x21\xF9\x04\x04" + struct.pack("<H", 12) + b"\x00\x00"  # 120 ms a frame
    gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, W, H, 0)
    gif += bytes([4]) + sub_blocks(lzw(frame_pixels(f), 4))
gif += b"\x3B"
open("LOGO1.gif", "wb").write(gif)
