#!/usr/bin/env python3
"""Writes big.chm: a help file whose compressed section spans several LZX frames and
reset intervals, from two generated topics that the reader's tests generate again:
words.htm (40000 words "w<n> ") and noise.htm (40000 bytes of little redundancy), both
from the generator x = (x * 1103515245 + 12345) mod 2^31 starting at x = 1.
Needs Free Pascal's chmcmd; run it from this folder."""
import os
import shutil
import subprocess
import tempfile


def generator():
    x = 1
    while True:
        x = (x * 1103515245 + 12345) % (1 << 31)
        yield x


g = generator()
words = "".join("w%d " % ((next(g) >> 8) % 3000) for _ in range(40000)).encode()
noise = bytes((next(g) >> 16) & 0xFF for _ in range(40000))
work = tempfile.mkdtemp()
open(os.path.join(work, "words.htm"), "wb").write(words)
open(os.path.join(work, "noise.htm"), "wb").write(noise)
open(os.path.join(work, "big.hhp"), "w").write(
    "[OPTIONS]\nCompiled file=big.chm\nDefault topic=words.htm\nTitle=Big\n\n[FILES]\nwords.htm\nnoise.htm\n")
subprocess.run(["chmcmd", "--no-html-scan", "big.hhp"], cwd=work, check=True, stdout=subprocess.DEVNULL)
shutil.copy(os.path.join(work, "big.chm"), "big.chm")
shutil.rmtree(work)
