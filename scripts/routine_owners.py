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
    needs nothing more. "... holds translations of all seven" counts as
    "all seven routines"; "0x454a70 and 0x454b00 are also in the network
    set" gives those routines (named somewhere as F_xxxxxx) to that set. A
    copy sentence that cannot be resolved, or whose count differs, is named
    in a warning on stderr (the rows are kept).
  - by its bare x86 address (0xAABBCC), to the section's set (the one that
    a sentence "routines named by x86 address are translations of the
    bulk set" or "all routines of this Part are translations in the bulk
    set" declares, else the section's own set), where the section gives it
    as one of its own routines:
      a row of a table of its own routines, in the section's purpose,
      interfaces or algorithms: the cell of the table's x86 column ("x86",
      "x86 address", "stub", "routine (x86)", "thunk x86"), every address
      the cell holds ("| 0x4C5BD0, 0x4C5DC0 | inits (slot 4) |"). A table
      is a callee table, and gives nothing, when the line above it speaks
      of calls, callees, helpers, services, branches, imports or thunks, or
      when its header has a column such as "answered by", "callee",
      "thunk", "Part" or "relied on"; unless that line says its routines
      are "named the same way" or are the "helpers called directly by the
      step". A row that says its routine is "not part of this system",
      "answered natively" or has no translation gives nothing; in a
      section that declares nothing, neither does a row whose address the
      section gives only to a native rewrite (`N::grade_4e81d0`). A callee
      table's row answered by "this set (this Part)" is the section's own;
      the cells of a class table's routine columns (constructor,
      destructor, deleting destructor, destroy, step, phase or display
      slot, init, control, open, return-screen routine, other routines)
      that hold nothing but addresses and role words; a column that refers
      to another section by its number, or a factory, is not one;
      a routine heading, in the interfaces or algorithms: a paragraph or a
      list entry (not a numbered step, not an indented one, not one under
      a line that speaks of callees) that opens with the routine's name and
      address before its first colon ("Rankings board online fill
      0x4CA5E0:", "- 0x4C53C0, destructor: ...", "- Constructors 0x4EB5B0,
      0x4EB8D0: as ...", "Fill 0x511B00 (active event record E):"), unless
      those words speak of calling, answering or using it, of records,
      words or tables, or refer to another section, or the address is called
      there ("end(r) = 0x43D470(lane r):");
      a destructor pair: "destructor 0x50FAE0, scalar deleting destructor
      0x510000" in a sentence that opens with "Destructor pair",
      "The destructor pair" or "Destructor:".
    Addresses in running text, in callee tables and in the N = 0 summaries
    give nothing.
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
ALSO_IN = re.compile(r"((?:\b0x[0-9a-fA-F]{6}\b(?:,| and)?\s*)+) (?:are|is) also in the (network|network-car|bulk) set")
PHRASE_SET = {"network": "network", "network-car": "network_cars", "bulk": "bulk"}
NUMBERS = {"both": 2, "two": 2, "three": 3, "four": 4, "five": 5, "six": 6, "seven": 7,
           "eight": 8, "nine": 9, "ten": 10, "eleven": 11, "twelve": 12, "thirteen": 13, "fourteen": 14, "fifteen": 15, "sixteen": 16}
COUNT_WORDS = ("two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|"
               "fifteen|sixteen|\\d+")
ALL_N = re.compile(r"\b(?:(?:all|the same) (" + COUNT_WORDS + r") routines|(?<=translations of )all ("
                   + COUNT_WORDS + r")\b|(both) routines)\b")
EVERY = re.compile(r"\b(?:every (?:one of these )?routines?|a copy of each|copies of the same routines|"
                   r"translations of the same routines)\b")
SINGLE = re.compile(r"\b(?:the same routine|a copy|an identical copy)\b")
NAMED = re.compile(r"`F_([0-9a-fA-F]{6})`|\b0x([0-9a-fA-F]{6})\b")
ENTRY = re.compile(r"^\s*(?:[-*]|\||\d+\.)\s*(?:\*\*)?`(?:vlrx86::(tr_[a-z_]+)::)?F_([0-9a-fA-F]{6})")
SENTENCE = re.compile(r"(?<=[.])\s+(?=[A-Z`0-9])")


DECLARED = re.compile(
    r"(?i)\broutines? (?:of this Part |named (?:here )?by x86 address |named here )?"
    r"(?:are|is) (?:all )?translations? (?:of|in) the (bulk|network|network-car) (?:translation )?set")
HEX = re.compile(r"\b0x([0-9a-fA-F]{6})\b")
X86_COLUMN = ("x86", "x86 address", "stub", "routine (x86)", "thunk x86")
OWN_LABEL = re.compile(r"\bnamed the same way\b|^Helpers? called directly by the step\b")
CALLEE_LABEL = re.compile(
    r"(?i)\b(?:calls?|called|callees?|calling|helpers?|services?|branches|imports?|thunks?|"
    r"routines (?:of other|used|these|called)|used|libtomcrypt)\b")
CALLEE_HEADER = re.compile(
    r"(?i)\b(?:answered by|callee|thunk|part|relied on|used by|libtomcrypt|import|called with|"
    r"how it is called|role here|what it does here)\b")
ROLE_COLUMN = re.compile(
    r"(?i)^(?:\d+ \()?(?:constructor|destructor|deleting destructor|scalar deleting destructor|"
    r"destroy slot|step slot|phase slot|display slot|init|control|open|return-screen routine|"
    r"other routines)\)?$")
ROLE_CELL = re.compile(r"^(?:[a-z][a-z -]*? )?0x[0-9a-fA-F]{6}(?:\s*[;,]\s*(?:[a-z][a-z -]*? )?0x[0-9a-fA-F]{6})*$")
HEAD = re.compile(r"^(?:[-*]\s+)?(?:\*\*)?([^:|`]{0,90}?)(?<![+\w])0x([0-9a-fA-F]{6})\b(?!\()([^:|]{0,60}):")
HEAD_NOT = re.compile(
    r"(?i)\b(?:is|are|was|call|calls|called|calling|callee|callees|answer|answers|answered|use|uses|used|"
    r"reached|reaches|no|not|none|nothing|routines of|through|with|from|by|into|returns?|the game routine|"
    r"game routines?|x86|address|at|of the|record|table|word|byte|offset|bit|stores?|writes?|reads?|"
    r"sets?|if|when|while|else|then|vtable|outside|native)\b|=")
PAIR = re.compile(r"^(?:Destructor pair|The destructor pair|Destructor:)")
PAIR_ADDRESS = re.compile(r"(?i)\b(?:scalar deleting destructor|destructor):? (?:0x)([0-9a-fA-F]{6})\b")
NATIVE = re.compile(r"(?<![\w:])(?:N|velora(?:::\w+)+)::\w+_([0-9a-f]{6})\b")
THIS_PART = re.compile(r"\|\s*this set \(this Part\)\s*\|\s*$")
ENTRY_START = re.compile(r"^\s*(?:[-*]|\d+\.)\s")
ROW_NOT = re.compile(r"(?i)not part of this system|answered natively|no translation|has no body|native rewrite")
BOLD = re.compile(r"^\*\*([^*]+)\*\*\s*$")
ROUTINE_PARTS = ("interfaces", "purpose and setting", "algorithms")
PARENTHESES = re.compile(r"\([^()]*\)")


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


def declared_set(part, lines):
    """The set a sentence of the section gives its routines, else the
    section's own."""
    for line in lines:
        m = DECLARED.search(line)
        if m:
            return PHRASE_SET[m.group(1)]
    return own_set(part[0])


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def address_rows(lines):
    """The routines the section gives as its own by bare address: rows of its
    own-routine tables, routine columns of its class tables, routine
    headings and destructor pairs. In a section that does not declare its
    routines named by address, a table row whose address the section gives
    only to a native rewrite (`N::grade_4e81d0`, `velora::...::name_4e81d0`)
    is that rewrite's."""
    declared = any(DECLARED.search(line) for line in lines)
    natives = set()
    if not declared:
        text = "\n".join(lines)
        natives = {int(a, 16) for a in NATIVE.findall(text)} - {int(a, 16) for a in BARE.findall(text)}
    found = []
    label = ""
    header = None
    bold = ""
    list_label = ""
    for line in lines + [""]:
        b = BOLD.match(line)
        if b:
            bold = b.group(1).lower()
        if line.startswith("|"):
            if header is None:
                header = cells(line)
                names = [h.lower() for h in header]
                columns = [k for k, h in enumerate(names) if h in X86_COLUMN][:1]
                own_table = bool(columns) and bold in ROUTINE_PARTS and (OWN_LABEL.search(label) or (
                    not CALLEE_LABEL.search(label) and not any(CALLEE_HEADER.search(h) for h in names)))
                roles = [k for k, h in enumerate(names) if ROLE_COLUMN.match(h)] \
                    if not CALLEE_LABEL.search(label) else []
                continue
            row = cells(line)
            if set(line.strip()) <= set("|-: "):
                continue
            if THIS_PART.search(line) and re.match(r"^0x[0-9a-fA-F]{6}\b", row[0]):
                found += [int(a, 16) for a in HEX.findall(row[0])]
            elif own_table:
                for k in columns:
                    if k < len(row) and re.match(r"^0x[0-9a-fA-F]{6}\b", row[k]) and \
                            not ROW_NOT.search(line):
                        found += [int(a, 16) for a in HEX.findall(row[k].split("(")[0])
                                  if int(a, 16) not in natives]
            for k in roles:
                if k < len(row) and ROLE_CELL.match(row[k]):
                    found += [int(a, 16) for a in HEX.findall(row[k])]
            continue
        header = None
        if not line.strip():
            continue
        label = line.strip()
        if not ENTRY_START.match(line):
            list_label = label
        m = HEAD.match(line)
        if m and bold in ("interfaces", "algorithms") and not line[0].isspace() and \
                not re.match(r"^\d+\.", line) and \
                not (ENTRY_START.match(line) and CALLEE_LABEL.search(list_label)):
            head = line[:line.index(":")]
            words = HEX.sub(" ", PARENTHESES.sub(" ", head))
            if re.search(r"[a-z]{3}", words) and "Part" not in head and not HEAD_NOT.search(words):
                found += [int(a, 16) for a in HEX.findall(PARENTHESES.sub(" ", head))]
        for sentence in SENTENCE.split(line):
            if PAIR.match(sentence.strip()):
                found += [int(a, 16) for a in PAIR_ADDRESS.findall(sentence)]
    return found


def copy_rows(part, own, mine, lines, known, warn):
    """The rows of the section's sentences that give another set copies of
    its routines."""
    rows = set()
    for line in lines:
        for sentence in SENTENCE.split(line):
            also = ALSO_IN.search(sentence)
            if also:
                target = PHRASE_SET[also.group(2)]
                rows |= {(target, int(a, 16)) for a in HEX.findall(also.group(1)) if int(a, 16) in known}
            m = COPY_PHRASE.search(sentence)
            if not m or sentence.lstrip("- ").startswith("Where"):
                continue
            target = PHRASE_SET[m.group(1).split(" ")[0]]
            if target == own_set(part[0]):
                continue
            clause = sentence[m.end():].split(";")[0]
            if "cop" not in clause and "same" not in clause and "translations of all" not in clause:
                continue
            n = ALL_N.search(clause)
            if n and not own and "vlrx86::tr_" in clause:
                continue  # qualified copies: taken by their names
            if n:
                word = n.group(1) or n.group(2) or n.group(3)
                count = NUMBERS.get(word)
                if count is None:
                    count = int(word)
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
        for a in address_rows(lines):
            rows.add((declared_set(part, lines), a))
            known.add(a)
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
