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
    38-39 the network-car set, 40-51 the network set);
  - by a sentence saying that another set carries or holds copies of the
    section's routines, to that set:
      "... carries copies of `F_48e4d0`, `F_48e510` and `F_48e570` ..." or
      "... carries copies of 0x44C190 and 0x49F3A0 ...": the routines named
      there (before any ";"; a bare 0xXXXXXX counts only where some section
      names it as F_xxxxxx);
      "... carries copies of all seven routines ...", "... the same seven
      routines ...", "... both routines ...": every routine of the section
      (one that an entry of its lists or tables begins with, bare or
      qualified with its own set), whose count must match; the same
      for "a copy of each", "every routine of this Part" and the like;
      "... carries the same routine ...", "... a copy ...": the one routine
      of the section that the sentence names, else the one of the list
      entry the sentence is in, else the section's only routine, else the
      first one it names.
    A sentence that names its copies qualified (vlrx86::tr_network::F_x)
    needs nothing more. A copy sentence that cannot be resolved, or whose
    count differs, is named in a warning on stderr (the rows are kept).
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

COPY_PHRASE = re.compile(
    r"\b(network translation set|network set|network-car (?:translation )?set|"
    r"bulk (?:translation )?set) (?:also )?(?:carries|holds) (?!no\b)")
PHRASE_SET = {"network": "network", "network-car": "network_cars", "bulk": "bulk"}
NUMBERS = {"both": 2, "two": 2, "three": 3, "four": 4, "five": 5, "six": 6, "seven": 7,
           "eight": 8, "nine": 9, "ten": 10, "eleven": 11, "twelve": 12}
ALL_N = re.compile(r"\b(?:(?:all|the same) (two|three|four|five|six|seven|eight|nine|ten|"
                   r"eleven|twelve|\d+) routines|(both) routines)\b")
EVERY = re.compile(r"\b(?:every (?:one of these )?routines?|a copy of each|copies of the same routines|"
                   r"translations of the same routines)\b")
SINGLE = re.compile(r"\b(?:the same routine|a copy|an identical copy)\b")
NAMED = re.compile(r"`F_([0-9a-fA-F]{6})`|\b0x([0-9a-fA-F]{6})\b")
ENTRY = re.compile(r"^\s*(?:[-*]|\||\d+\.)\s*(?:\*\*)?`(?:vlrx86::(tr_[a-z_]+)::)?F_([0-9a-fA-F]{6})")
SENTENCE = re.compile(r"(?<=[.])\s+(?=[A-Z`0-9])")


def own_set(n):
    return "bulk" if n <= 37 else ("network_cars" if n <= 39 else "network")


def read_parts(paths):
    """[(part, [lines])] of the translated subsystems' sections, in order."""
    parts = []
    for path in paths:
        current = None
        with open(path, encoding="utf-8") as f:
            for line in f:
                m = HEADING.match(line)
                if m or line.startswith("# "):
                    current = None
                    if m and int(m.group(1)) in TRANSLATED:
                        current = (int(m.group(1)), int(m.group(2)))
                        parts.append((current, []))
                    continue
                if current is not None:
                    parts[-1][1].append(line.rstrip("\n"))
    return parts


def copy_rows(part, own, mine, lines, known, warn):
    """The rows of the section's sentences that give another set copies of
    its routines."""
    rows = set()
    for line in lines:
        for sentence in SENTENCE.split(line):
            m = COPY_PHRASE.search(sentence)
            if not m or sentence.lstrip("- ").startswith("Where"):
                continue
            target = PHRASE_SET[m.group(1).split(" ")[0]]
            if target == own_set(part[0]):
                continue
            clause = sentence[m.end():].split(";")[0]
            if "cop" not in clause and "same" not in clause:
                continue
            n = ALL_N.search(clause)
            if n:
                count = NUMBERS.get(n.group(1) or n.group(2))
                if count is None:
                    count = int(n.group(1))
                if count != len(own):
                    warn("Part %d.%d: \"%s\", but the section's own routines are %d (%s)" % (
                        part[0], part[1], n.group(0), len(own),
                        " ".join("0x%06X" % a for a in own)))
                rows |= {(target, a) for a in own}
                continue
            if EVERY.search(clause):
                if not own:
                    warn("Part %d.%d: copies of every routine, but the section names none of its own" % part)
                rows |= {(target, a) for a in own}
                continue
            named = [int(a or b, 16) for a, b in NAMED.findall(clause)]
            named = [a for a in named if a in known]
            if named:
                rows |= {(target, a) for a in named}
                continue
            if any(ns in clause for ns in ("vlrx86::tr_",)):
                continue  # qualified copies: taken by their names
            if SINGLE.search(clause):
                # The one routine: the sentence's own, else the list entry's
                # the sentence stands in, else the section's only one, else
                # the one the section opens with.
                in_sentence = {int(a or b, 16) for a, b in NAMED.findall(sentence)} & set(mine)
                entry = ENTRY.match(line)
                if len(in_sentence) == 1:
                    one = sorted(in_sentence)
                elif entry:
                    one = [int(entry.group(2), 16)]
                elif len(own) == 1:
                    one = own
                else:
                    one = mine[:1]
                if one:
                    rows.add((target, one[0]))
                    continue
            warn("Part %d.%d: a copy in the %s set whose routines are not resolved: \"%s\"" % (
                part[0], part[1], target, sentence.strip()[:140]))
    return rows


def main(paths):
    parts = read_parts(paths)
    rows = set()
    named_by = {}  # part -> routines it names as its own set's, in order
    known = set()
    for part, lines in parts:
        mine = []
        for line in lines:
            for ns, a in QUALIFIED.findall(line):
                if ns in NAMESPACES:
                    rows.add((NAMESPACES[ns], int(a, 16)))
                    known.add(int(a, 16))
                    if NAMESPACES[ns] == own_set(part[0]):
                        mine.append(int(a, 16))
            for a in BARE.findall(line):
                rows.add((own_set(part[0]), int(a, 16)))
                known.add(int(a, 16))
                mine.append(int(a, 16))
        named_by[part] = mine
    warnings = []
    for part, lines in parts:
        # The section's own routines are those an entry of its lists or
        # tables begins with ("- `vlrx86::tr_bulk::F_48c520` (x86 ...): ...");
        # the rest of its names are callees and neighbours.
        own = []
        for line in lines:
            m = ENTRY.match(line)
            if m and (m.group(1) is None or NAMESPACES.get(m.group(1)) == own_set(part[0])):
                a = int(m.group(2), 16)
                if a not in own:
                    own.append(a)
        rows |= copy_rows(part, own, named_by[part], lines, known, warnings.append)
    for w in warnings:
        sys.stderr.write("routine_owners.py: warning: %s\n" % w)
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
