#!/usr/bin/env python3
"""Writes the seeds of the help file targets, compiled by Free Pascal's chmcmd:
fuzz_chm/small.chm, a help file of two topics with a context map, and
fuzz_chm/multi.chm, whose one topic of 70000 repetitive bytes spans two reset intervals
of its compressed section yet decompresses quickly; and fuzz_lzx/*.lzx: the LZX streams
of both files' compressed sections, one per reset interval, the first one of
tests/data/help/big.chm, and two streams of a block with aligned offsets written here,
each after the 5 bytes fuzz_lzx reads first (window bits - 15, the length to produce - 1
in 20 bits, the frame base in frames).
Run it from this folder."""
import os
import shutil
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
INDEX = b"""<html><head><title>Fernhold &amp; help</title><style>p { color: red }</style></head>
<body><h1>Contents</h1><p>See <a href="topic.htm">the topic</a>.</p><ul><li>one &lt;1&gt;</li>
<li>two&nbsp;&#169;&#x41;</li></ul><!-- a comment --><script>var x = "<p>";</script><br>end</body></html>
"""
TOPIC = b"<html><head><title>Topic</title></head><body><p>The topic text: text text text.</p><pre>code</pre></body></html>\n"
PROJECT = """[OPTIONS]
Compiled file=small.chm
Default topic=index.htm
Title=Small

[FILES]
index.htm
topic.htm

[ALIAS]
IDH_CONTENTS=index.htm
IDH_TOPIC=topic.htm

[MAP]
#define IDH_CONTENTS 1
#define IDH_TOPIC 2
"""


MULTI = """[OPTIONS]
Compiled file=multi.chm
Default topic=long.htm
Title=Multi

[FILES]
long.htm
"""
LONG = b"<html><body><p>" + b"text, " * 11664 + b"</p></body></html>"


def compile_chm(name, files):
    work = tempfile.mkdtemp()
    try:
        for file, data in files:
            open(os.path.join(work, file), "wb").write(data)
        subprocess.run(["chmcmd", "--no-html-scan", name + ".hhp"], cwd=work, check=True, stdout=subprocess.DEVNULL)
        return open(os.path.join(work, name + ".chm"), "rb").read()
    finally:
        shutil.rmtree(work)


def entries(chm):
    """The directory of a help file: name -> (section, offset, length); and the content offset."""
    version, = struct.unpack_from("<I", chm, 4)
    dir_offset, dir_length = struct.unpack_from("<QQ", chm, 0x48)
    content = struct.unpack_from("<Q", chm, 0x58)[0] if version >= 3 else dir_offset + dir_length
    d = chm[dir_offset:dir_offset + dir_length]
    header_length, = struct.unpack_from("<I", d, 8)
    chunk_size, = struct.unpack_from("<I", d, 0x10)
    chunk, = struct.unpack_from("<i", d, 0x20)
    found = {}
    while chunk >= 0:
        c = d[header_length + chunk * chunk_size:header_length + (chunk + 1) * chunk_size]
        free, = struct.unpack_from("<I", c, 4)
        p, end = 0x14, chunk_size - free

        def encint():
            nonlocal p
            v = 0
            while True:
                b = c[p]
                p += 1
                v = (v << 7) | (b & 0x7F)
                if not b & 0x80:
                    return v
        while p < end:
            n = encint()
            name = c[p:p + n].decode("latin-1")
            p += n
            found[name] = (encint(), encint(), encint())
        chunk, = struct.unpack_from("<i", c, 0x10)
    return found, content


def lzx_streams(chm, most):
    found, content = entries(chm)

    def read(name):
        _, offset, length = found[name]
        return chm[content + offset:content + offset + length]
    base = "::DataSpace/Storage/MSCompressed/"
    data = read(base + "Content")
    control = read(base + "ControlData")
    table = read(base + "Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable")
    version, reset, window = struct.unpack_from("<III", control, 8)
    if version == 2:
        reset *= 32768
        window *= 32768
    bits = window.bit_length() - 1
    count, _, header_length = struct.unpack_from("<III", table, 4)
    total, = struct.unpack_from("<Q", table, 0x10)
    points = [struct.unpack_from("<Q", table, header_length + 8 * i)[0] for i in range(count)]
    frames = reset // 32768
    start = 0
    while start < total and start // reset < most:
        frame = start // 32768
        to = points[frame + frames] if frame + frames < count else len(data)
        length = min(reset, total - start)
        head = bytes([bits - 15]) + struct.pack("<I", length - 1)[:3] + bytes([frame % 256])
        yield start // reset, head + data[points[frame]:to]
        start += reset


class Bits:
    """Bits into 16-bit little-endian words, each filled from its top bit down."""
    def __init__(self): self.bits = []
    def put(self, value, count):
        for i in range(count - 1, -1, -1): self.bits.append((value >> i) & 1)
    def align16(self):
        while len(self.bits) % 16: self.bits.append(0)
    def data(self):
        self.align16()
        out = bytearray()
        for w in range(0, len(self.bits), 16):
            v = 0
            for b in self.bits[w:w + 16]: v = (v << 1) | b
            out += struct.pack("<H", v)
        return bytes(out)

def canonical(lengths):
    """symbol -> (code, length) as the decoder assigns them."""
    codes, code = {}, 0
    for l in range(1, 17):
        for s, ls in enumerate(lengths):
            if ls == l:
                codes[s] = (code, l); code += 1
        code <<= 1
    return codes

def put_lengths(bits, lengths, previous):
    # pre-tree: all 20 symbols of 5 bits, so symbol z is coded as z in 5 bits
    for _ in range(20): bits.put(5, 4)
    for new, old in zip(lengths, previous):
        bits.put((old - new) % 17, 5)

def aligned_stream(window_bits=16, intel_size=0):
    """One block with aligned offsets (which chmcmd never writes): 37 literals, an E8
    call among them, then matches whose offsets take aligned and verbatim bits; with
    `intel_size`, the call translation is on. Trees of few code lengths, so that the
    stream is easy to follow: a pre-tree of 20 codes of 5 bits, 9-bit main codes, no
    length tree, 3-bit aligned codes."""
    slots = {15: 30, 16: 32, 17: 34, 18: 36, 19: 38, 20: 42, 21: 50}[window_bits]
    main_symbols = 256 + 8 * slots
    extra = [0 if i < 4 else min(i // 2 - 1, 17) for i in range(51)]
    base, b = [], 0
    for i in range(51): base.append(b); b += 1 << extra[i]
    history = bytes(range(0x30, 0x30 + 32)) + b"\xe8\x10\x00\x00\x00tail"
    # the matches: (slot, verbatim bits, aligned symbol, length header)
    matches = [(8, 0, 3, 0), (9, 0, 7, 4), (10, 1, 2, 6), (3, 0, 0, 1), (11, 1, 5, 2)]
    main = [0] * main_symbols
    for c in set(history): main[c] = 9
    for slot, _, _, lh in matches: main[256 + slot * 8 + lh] = 9
    main_codes = canonical(main)
    aligned = [3] * 8
    bits = Bits()
    out = bytearray(history)
    for slot, verb, al, lh in matches:
        length = lh + 2
        if slot > 2:
            dist = base[slot] - 2 + ((verb << 3) + al if extra[slot] >= 3 else 0)
        else:
            dist = 0
        start = len(out) - dist
        for k in range(length): out.append(out[start + k])
    bits.put(1 if intel_size else 0, 1)
    if intel_size: bits.put(intel_size >> 16, 16); bits.put(intel_size & 0xFFFF, 16)
    bits.put(2, 3)
    bits.put(len(out) >> 8, 16); bits.put(len(out) & 0xFF, 8)
    for l in aligned: bits.put(l, 3)
    put_lengths(bits, main[:256], [0] * 256)
    put_lengths(bits, main[256:], [0] * (main_symbols - 256))
    put_lengths(bits, [0] * 249, [0] * 249)
    for c in history:
        code, l = main_codes[c]; bits.put(code, l)
    for slot, verb, al, lh in matches:
        code, l = main_codes[256 + slot * 8 + lh]; bits.put(code, l)
        if extra[slot] >= 3:
            if extra[slot] > 3: bits.put(verb, extra[slot] - 3)
            bits.put(al, 3)
        elif slot > 2:
            bits.put(0, extra[slot])
    return bits.data(), bytes(out)


def main():
    small = compile_chm("small", (("index.htm", INDEX), ("topic.htm", TOPIC), ("small.hhp", PROJECT.encode())))
    multi = compile_chm("multi", (("long.htm", LONG), ("multi.hhp", MULTI.encode())))
    os.makedirs(os.path.join(HERE, "fuzz_chm"), exist_ok=True)
    os.makedirs(os.path.join(HERE, "fuzz_lzx"), exist_ok=True)
    open(os.path.join(HERE, "fuzz_chm", "small.chm"), "wb").write(small)
    open(os.path.join(HERE, "fuzz_chm", "multi.chm"), "wb").write(multi)
    big = open(os.path.join(HERE, "..", "..", "tests", "data", "help", "big.chm"), "rb").read()
    for label, chm, most in (("small", small, 4), ("multi", multi, 4), ("big", big, 1)):
        for index, stream in lzx_streams(chm, most):
            open(os.path.join(HERE, "fuzz_lzx", "%s-%d.lzx" % (label, index)), "wb").write(stream)
    for name, intel in (("aligned", 0), ("aligned-e8", 12000000)):
        stream, out = aligned_stream(16, intel)
        head = bytes([1]) + struct.pack("<I", len(out) - 1)[:3] + bytes([0])
        open(os.path.join(HERE, "fuzz_lzx", name + ".lzx"), "wb").write(head + stream)


if __name__ == "__main__":
    main()
