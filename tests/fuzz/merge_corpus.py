#!/usr/bin/env python3
"""Folds new inputs into a kept corpus, keeping it small.

    merge_corpus.py FUZZER KEPT_DIR NEW_DIR... [-- libFuzzer options]

The fuzzer measures every input of KEPT_DIR and the NEW_DIRs (libFuzzer's
merge pass, which writes nothing here). The corpus then holds the inputs
with names of their own (the regression cases, always kept) and as few more
as reach every code edge any input reaches, most new edges first, then the
smaller. Chosen new inputs are named by their SHA-1, as libFuzzer names them;
hashed inputs no longer chosen are removed.
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

HASHED = re.compile(r"^[0-9a-f]{40}$")


def main(argv):
    options = []
    if "--" in argv:
        cut = argv.index("--")
        argv, options = argv[:cut], argv[cut + 1:]
    if len(argv) < 4:
        sys.exit(__doc__)
    fuzzer, kept, sources = argv[1], argv[2], argv[3:]

    with tempfile.TemporaryDirectory() as work:
        control = os.path.join(work, "control")
        empty = os.path.join(work, "out")
        os.mkdir(empty)
        run = subprocess.run([fuzzer, "-merge=1", "-merge_control_file=" + control, *options, empty, kept,
                              *sources], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            sys.stderr.write(run.stderr)
            sys.exit("the merge pass failed")
        with open(control) as f:
            lines = f.read().splitlines()

    count = int(lines[0])
    files = lines[2:2 + count]
    edges = {}
    for line in lines[2 + count:]:
        if line.startswith("COV "):
            parts = line.split()
            edges[int(parts[1])] = set(map(int, parts[2:]))

    def named(path):
        return os.path.dirname(os.path.abspath(path)) == os.path.abspath(kept) and \
            not HASHED.match(os.path.basename(path))

    chosen = [i for i, path in enumerate(files) if named(path)]
    covered = set().union(*(edges.get(i, set()) for i in chosen))
    wanted = set().union(*edges.values()) if edges else set()
    sizes = {i: os.path.getsize(path) for i, path in enumerate(files)}
    candidates = [i for i in range(count) if i in edges and i not in chosen]
    while covered != wanted:
        best = max(candidates, key=lambda i: (len(edges[i] - covered), -sizes[i]))
        chosen.append(best)
        covered |= edges[best]
        candidates.remove(best)

    keep = set()
    for i in chosen:
        path = files[i]
        if named(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        name = hashlib.sha1(data).hexdigest()
        keep.add(name)
        target = os.path.join(kept, name)
        if not os.path.exists(target):
            shutil.copyfile(path, target)
    for name in os.listdir(kept):
        if HASHED.match(name) and name not in keep:
            os.remove(os.path.join(kept, name))
    print(f"{kept}: {len(chosen)} inputs reach {len(wanted)} edges")


if __name__ == "__main__":
    main(sys.argv)
