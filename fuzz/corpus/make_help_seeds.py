#!/usr/bin/env python3
"""Writes the seeds of the help file target, compiled by Free Pascal's chmcmd:
fuzz_chm/small.chm, a help file of two topics with a context map, and
fuzz_chm/multi.chm, whose one topic of 70000 repetitive bytes spans two reset intervals
of its compressed section yet decompresses quickly.
Run it from this folder."""
import os
import shutil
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


def main():
    small = compile_chm("small", (("index.htm", INDEX), ("topic.htm", TOPIC), ("small.hhp", PROJECT.encode())))
    multi = compile_chm("multi", (("long.htm", LONG), ("multi.hhp", MULTI.encode())))
    os.makedirs(os.path.join(HERE, "fuzz_chm"), exist_ok=True)
    open(os.path.join(HERE, "fuzz_chm", "small.chm"), "wb").write(small)
    open(os.path.join(HERE, "fuzz_chm", "multi.chm"), "wb").write(multi)


if __name__ == "__main__":
    main()
