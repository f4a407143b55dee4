#!/usr/bin/env python3
"""Writes the seeds of the help file targets, compiled by Free Pascal's chmcmd:
fuzz_chm/small.chm, a help file of two topics with a context map, and
fuzz_chm/multi.chm, whose one topic of 70000 repetitive bytes spans two reset intervals
of its compressed section yet decompresses quickly; and fuzz_lzx/*.lzx, the LZX streams
of the compressed sections of both and of tests/data/help/big.chm, one per reset
interval (at most four), each after the 5 bytes fuzz_lzx reads first (window bits - 15,
the length to produce - 1 in 20 bits, the frame base in frames).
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


def lzx_streams(chm):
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
    while start < total and start // reset < 4:
        frame = start // 32768
        to = points[frame + frames] if frame + frames < count else len(data)
        length = min(reset, total - start)
        head = bytes([bits - 15]) + struct.pack("<I", length - 1)[:3] + bytes([frame % 256])
        yield start // reset, head + data[points[frame]:to]
        start += reset


def main():
    small = compile_chm("small", (("index.htm", INDEX), ("topic.htm", TOPIC), ("small.hhp", PROJECT.encode())))
    multi = compile_chm("multi", (("long.htm", LONG), ("multi.hhp", MULTI.encode())))
    os.makedirs(os.path.join(HERE, "fuzz_chm"), exist_ok=True)
    os.makedirs(os.path.join(HERE, "fuzz_lzx"), exist_ok=True)
    open(os.path.join(HERE, "fuzz_chm", "small.chm"), "wb").write(small)
    open(os.path.join(HERE, "fuzz_chm", "multi.chm"), "wb").write(multi)
    big = open(os.path.join(HERE, "..", "..", "tests", "data", "help", "big.chm"), "rb").read()
    for label, chm in (("small", small), ("multi", multi), ("big", big)):
        for index, stream in lzx_streams(chm):
            open(os.path.join(HERE, "fuzz_lzx", "%s-%d.lzx" % (label, index)), "wb").write(stream)


if __name__ == "__main__":
    main()
