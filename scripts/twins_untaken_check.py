#!/usr/bin/env python3
"""Checks the form of fuzz/twins_untaken.txt, each line on its own: the
outcome, its kind and why, and where the reason can be read, every caller of
the body (or every producer of the value the test reads, or the earlier check
that refuses such input) by file:line. A reason that names no place cannot
be checked by a reader, and a kind outside the list (the test machine's, say)
is no reason. scripts/twins-coverage.sh runs it before it builds; it runs
alone as well:

    python3 scripts/twins_untaken_check.py [list]

It prints each fault as list:line: what, and exits 1 if there is one."""
import os
import re
import sys

KINDS = ("caller", "loader", "stand-in", "memory", "library")
TRAILERS = ("callers", "producers", "checked at")
LINE = re.compile(r"\s*(\S+):(\d+):(\d+)\s+(true|false)\s+(\S.*)$")
REASON = re.compile(r"(" + "|".join(re.escape(k) for k in KINDS) + r"): (.+?); ("
                    + "|".join(re.escape(t) for t in TRAILERS) + r"): (.+)$")
REF = re.compile(r"^([A-Za-z0-9_./-]+\.(?:cpp|h|txt|cmake|py|sh)):(\d+)(?:-(\d+))?$")


def lines_of(root, path, cache):
    if path not in cache:
        full = os.path.join(root, path)
        cache[path] = sum(1 for _ in open(full, encoding="utf-8", errors="replace")) \
            if os.path.isfile(full) else None
    return cache[path]


def split_places(text):
    """Splits at the commas outside parentheses, so a place's words may hold one."""
    out, depth, cur = [], 0, ""
    for ch in text:
        depth += ch == "("
        depth -= ch == ")"
        if ch == "," and depth == 0:
            out.append(cur.strip())
            cur = ""
        else:
            cur += ch
    out.append(cur.strip())
    return out


def check(root, list_path):
    faults, cache = [], {}
    rel = os.path.relpath(list_path, root)
    for n, raw in enumerate(open(list_path, encoding="utf-8"), 1):
        if not raw.strip() or raw.lstrip().startswith("#"):
            continue
        m = LINE.match(raw.rstrip("\n"))
        if not m:
            faults.append(f"{rel}:{n}: not `file:line:column true|false  kind: why; callers: file:line, ...`")
            continue
        if lines_of(root, m.group(1), cache) is None:
            faults.append(f"{rel}:{n}: {m.group(1)} is no file of the tree")
        r = REASON.match(m.group(5))
        if not r:
            faults.append(f"{rel}:{n}: the reason lacks `kind: why; callers|producers|checked at: file:line, ...`"
                          f" (kinds: {', '.join(KINDS)})")
            continue
        refs = split_places(r.group(4))
        if not refs or any(not x for x in refs):
            faults.append(f"{rel}:{n}: an empty place in its {r.group(3)}")
            continue
        for ref in refs:
            # A place may carry a word on what it is: "lan/x.cpp:12 (the parse)".
            ref = re.sub(r"\s*\(.*\)$", "", ref)
            p = REF.match(ref)
            if not p:
                faults.append(f"{rel}:{n}: `{ref}` is not file:line")
                continue
            count = lines_of(root, p.group(1), cache)
            last = int(p.group(3) or p.group(2))
            if count is None:
                faults.append(f"{rel}:{n}: {p.group(1)} (in its {r.group(3)}) is no file of the tree")
            elif not 1 <= int(p.group(2)) <= last <= count:
                faults.append(f"{rel}:{n}: {ref} lies past the end of {p.group(1)} ({count} lines)")
    return faults


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    list_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "fuzz", "twins_untaken.txt")
    faults = check(root, list_path)
    for f in faults:
        print(f, file=sys.stderr)
    if faults:
        print(f"twins untaken list: {len(faults)} faults", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
