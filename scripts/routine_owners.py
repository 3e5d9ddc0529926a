#!/usr/bin/env python3
"""Writes tests/translated/routine_owners.inc: one R(set, address) row for
every routine that the given markdown documents assign to a translation set.

    python3 scripts/routine_owners.py DOC.md... > tests/translated/routine_owners.inc

A document is cut into sections by its level-one headings numbered "N.M";
only sections whose N is one of the translated subsystems count (the
subsystem's own sections, never the N = 0 summaries of what one subsystem
uses of another). Inside such a section a routine is assigned:
  - by a qualified name vlrx86::tr_bulk::F_xxxxxx, vlrx86::tr_network::F_xxxxxx
    or vlrx86::tr_network_cars::F_xxxxxx, to that set;
  - by a bare F_xxxxxx, to the section's own set (N 20-37 the bulk set,
    38-39 the network-car set, 40-51 the network set).
Rows come out sorted by set, then address, each once.
"""
import re
import sys

TRANSLATED = set(range(20, 32)) | set(range(33, 44)) | set(range(46, 52))
NAMESPACES = {"tr_bulk": "bulk", "tr_network": "network", "tr_network_cars": "network_cars"}
ORDER = ["bulk", "network", "network_cars"]
HEADING = re.compile(r"^# Part (\d+)\.(\d+)\b")
QUALIFIED = re.compile(r"vlrx86::(tr_[a-z_]+)::F_([0-9a-fA-F]{6})\b")
BARE = re.compile(r"(?<![:\w])F_([0-9a-fA-F]{6})\b")


def own_set(n):
    return "bulk" if n <= 37 else ("network_cars" if n <= 39 else "network")


def main(paths):
    rows = set()
    for path in paths:
        section = None
        with open(path, encoding="utf-8") as f:
            for line in f:
                m = HEADING.match(line)
                if m:
                    section = int(m.group(1))
                    continue
                if line.startswith("# "):
                    section = None
                    continue
                if section not in TRANSLATED:
                    continue
                for ns, a in QUALIFIED.findall(line):
                    if ns in NAMESPACES:
                        rows.add((NAMESPACES[ns], int(a, 16)))
                for a in BARE.findall(line):
                    rows.add((own_set(section), int(a, 16)))
    out = sys.stdout
    out.write("// The routines that the translated sets are meant to hold: one\n")
    out.write("// R(set, address) row each, sorted by set and address.\n")
    out.write("// Made by scripts/routine_owners.py (see its head for how); do not edit\n")
    out.write("// by hand, run it again.\n")
    for s, a in sorted(rows, key=lambda r: (ORDER.index(r[0]), r[1])):
        out.write("R(%s, 0x%06X)\n" % (s, a))
    counts = {s: sum(1 for r in rows if r[0] == s) for s in ORDER}
    out.write("// Rows: " + ", ".join("%s %d" % (s, counts[s]) for s in ORDER) + "\n")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: routine_owners.py DOC.md... > tests/translated/routine_owners.inc")
    main(sys.argv[1:])
