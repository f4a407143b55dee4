#!/usr/bin/env python3
"""Writes the menu icons (16 x 16, 32-bit BGRA with an AND mask) next to this script.

Each icon is a pictogram drawn from a 16-line picture: '#' is the icon's colour,
'o' a dark outline, '.' transparent. Run it again after changing a picture.
"""
import os
import struct

PICTURES = {
    # two single quotes: the quoted-string expert
    "IDI_QUOTED": ((0x20, 0x60, 0xC0), [
        "................",
        "...##......##...",
        "...##......##...",
        "...##......##...",
        "....#.......#...",
        "...#.......#....",
        "................",
        "..oooooooooooo..",
        "..o..........o..",
        "..o.########.o..",
        "..o..........o..",
        "..o.######...o..",
        "..o..........o..",
        "..oooooooooooo..",
        "................",
        "................"]),
    # a tag with a "P": the component-name prefix expert
    "IDI_PREFIX": ((0x20, 0x90, 0x20), [
        "................",
        ".oooooooooo.....",
        ".o########oo....",
        ".o#oooo####oo...",
        ".o#o##o#####oo..",
        ".o#oooo######oo.",
        ".o#o##########o.",
        ".o#o##########o.",
        ".o#o#########oo.",
        ".o##########oo..",
        ".o#########oo...",
        ".o########oo....",
        ".oooooooooo.....",
        "................",
        "..oooooooooooo..",
        "................"]),
    # a check mark: the property-correction expert
    "IDI_CORRECT": ((0x10, 0xA0, 0x30), [
        "................",
        "..............##",
        ".............###",
        "............###.",
        "...........###..",
        "..........###...",
        ".........###....",
        "##......###.....",
        "###....###......",
        ".###..###.......",
        "..######........",
        "...####.........",
        "....##..........",
        "................",
        "................",
        "................"]),
    # a play triangle: running without the debugger
    "IDI_RUN": ((0x20, 0xB0, 0x20), [
        "................",
        "...oo...........",
        "...o#o..........",
        "...o##o.........",
        "...o###o........",
        "...o####o.......",
        "...o#####o......",
        "...o######o.....",
        "...o######o.....",
        "...o#####o......",
        "...o####o.......",
        "...o###o........",
        "...o##o.........",
        "...o#o..........",
        "...oo...........",
        "................"]),
    # a pair of braces: the comment striper
    "IDI_COMMENT": ((0xC0, 0x40, 0x20), [
        "................",
        "....##....##....",
        "...#........#...",
        "...#........#...",
        "...#........#...",
        "...#........#...",
        "...#........#...",
        ".##..........##.",
        "...#........#...",
        "...#........#...",
        "...#........#...",
        "...#........#...",
        "...#........#...",
        "....##....##....",
        "................",
        "................"]),
}


def icon_bytes(colour, rows):
    size = 16
    assert len(rows) == size and all(len(r) == size for r in rows)
    r, g, b = colour
    pixels = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bottom-up
        bits = 0
        for x, ch in enumerate(row):
            if ch == "#":
                pixels += bytes((b, g, r, 0xFF))
            elif ch == "o":
                pixels += bytes((0x20, 0x20, 0x20, 0xFF))
            else:
                pixels += bytes((0, 0, 0, 0))
                bits |= 1 << (15 - x)
        mask += struct.pack(">H", bits) + b"\0\0"  # rows padded to 32 bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    directory = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + directory + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, (colour, rows) in PICTURES.items():
        with open(os.path.join(here, name + ".ico"), "wb") as f:
            f.write(icon_bytes(colour, rows))


if __name__ == "__main__":
    main()
