#!/usr/bin/env python3
"""The report scripts/coverage.sh prints from a merged coverage profile.

Lines, branch outcomes and conditions shown deciding their compound test
(clang's MC/DC counts) by product folder (the first path component, the
first two under translated/; tests/, fuzz/ and bench/ are not product), the
files over 150 lines that take the fewest outcomes, the list of untaken
outcomes checked against the run, the files over 150 lines that show under
70% of their conditions deciding, the one summary line, and on request one
file's untaken outcomes and its conditions never shown deciding.

Each line of the list gives its outcome a kind. Those of the machine's kind
rest on the test machine, not on the code: they are checked as the others are
(still untaken, named once) but count as untaken in every figure.
"""
import argparse
import json
import os
import subprocess
import sys

NOT_PRODUCT = ("tests", "fuzz", "bench")
BIG_FILE_LINES = 150
FILE_FLOOR = 75.0
FILE_CONDITIONS_FLOOR = 70.0
LOWEST_FILES = 15
# The kinds a line of the list gives its outcome (the list's header says what
# each means); MACHINE's count as untaken.
KINDS = ("caller", "loader", "stand-in", "memory", "library", "machine")
MACHINE = "machine"


def folder_of(rel):
    parts = rel.split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "translated" and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def percent(taken, count):
    return 100.0 * taken / count if count else 100.0


def objects_of(tests_json, build):
    """The executables the listed cases run, then every other program of the
    build (the application the end-to-end cases start, the test-support
    programs cases run): one that no case ran adds its code untaken."""
    with open(tests_json) as f:
        tests = json.load(f)["tests"]
    found = []
    for t in tests:
        command = t.get("command") or []
        if not command:
            continue
        exe = os.path.realpath(command[0])
        if exe.startswith(build + "/") and os.path.isfile(exe) and exe not in found:
            found.append(exe)
    for folder, dirs, files in os.walk(build):
        dirs[:] = [d for d in dirs if d != "CMakeFiles" and d != "profiles"]
        for name in files:
            path = os.path.realpath(os.path.join(folder, name))
            if path in found or not os.access(path, os.X_OK) or name.endswith((".sh", ".py")):
                continue
            with open(path, "rb") as f:
                if f.read(4) == b"\x7fELF":
                    found.append(path)
    return found


def llvm_cov_export(llvm_cov, profile, objects, root, build, sources=(), summary=False):
    args = [llvm_cov, "export", "-format=text", "-instr-profile", profile]
    if summary:
        args.append("-summary-only")
    else:
        args.append("-skip-expansions")
    args.append(objects[0])
    for o in objects[1:]:
        args += ["-object", o]
    args += list(sources)
    out = subprocess.run(args, check=True, stdout=subprocess.PIPE).stdout
    files = {}
    for entry in json.loads(out)["data"][0]["files"]:
        path = os.path.realpath(entry["filename"])
        if not path.startswith(root + "/") or path.startswith(build + "/"):
            continue
        files[os.path.relpath(path, root)] = entry
    return files


def outcomes_of(entry):
    """{(line, column): [true count, false count, end line, end column]}, the
    instantiations of one condition merged."""
    merged = {}
    for b in entry.get("branches", []):
        line, col, end_line, end_col, true_count, false_count = b[:6]
        key = (line, col)
        if key in merged:
            merged[key][0] += true_count
            merged[key][1] += false_count
        else:
            merged[key] = [true_count, false_count, end_line, end_col]
    return merged


# A branch region that stands for one condition of a decision clang counts
# the test vectors of (llvm's CounterMappingRegion::MCDCBranchRegion).
MCDC_BRANCH = 6


def within(inner, outer):
    """Whether span inner ((line, col), (end line, end col)) lies in outer."""
    return outer[0] <= inner[0] and inner[1] <= outer[1]


def conditions_of(entry):
    """{(line, column): shown} for each condition of a decision that clang
    counts the test vectors of, the instantiations of one decision merged
    (a condition is shown deciding when any of them shows it). A record
    gives its conditions by index only; they are its condition branch
    regions in source order, those of a decision nested in it aside. A
    record whose regions do not match its count is left out."""
    spans = []
    for r in entry.get("mcdc_records", []):
        spans.append((((r[0], r[1]), (r[2], r[3])), r[6]))
    branches = sorted({(b[0], b[1], b[2], b[3]) for b in entry.get("branches", [])
                       if len(b) > 8 and b[8] == MCDC_BRANCH})
    shown = {}
    for span, flags in spans:
        nested = [other for other, _ in spans if other != span and within(other, span)]
        mine = [(l, c) for l, c, el, ec in branches
                if within(((l, c), (el, ec)), span)
                and not any(within(((l, c), (el, ec)), n) for n in nested)]
        if len(mine) != len(flags):
            continue
        for where, flag in zip(mine, flags):
            shown[where] = shown.get(where, False) or bool(flag)
    return shown


def untaken_of(outcomes):
    result = []
    for (line, col), (t, f, _, _) in sorted(outcomes.items()):
        if t == 0:
            result.append((line, col, "true"))
        if f == 0:
            result.append((line, col, "false"))
    return result


def read_list(path):
    """[(file, line, column, outcome, list line number, kind)] and the errors."""
    listed, errors = [], []
    if not os.path.exists(path):
        return listed, errors
    with open(path) as f:
        for number, text in enumerate(f, 1):
            text = text.strip()
            if not text or text.startswith("#"):
                continue
            fields = text.split(None, 3)
            where = fields[0].rsplit(":", 2) if fields else []
            if (len(fields) < 4 or len(where) != 3 or not where[1].isdigit() or not where[2].isdigit()
                    or fields[1] not in ("true", "false", "shown")):
                errors.append(f"{path}:{number}: not 'file:line:column true|false|shown  kind: why': {text}")
                continue
            kind = fields[2][:-1] if fields[2].endswith(":") else None
            if kind not in KINDS:
                errors.append(f"{path}:{number}: no kind of {', '.join(KINDS)} before the reason: {text}")
                continue
            listed.append((where[0], int(where[1]), int(where[2]), fields[1], number, kind))
    return listed, errors


def condition_text(root, rel, line, col, end_line, end_col):
    try:
        with open(os.path.join(root, rel), errors="replace") as f:
            lines = f.readlines()
    except OSError:
        return ""
    if line - 1 >= len(lines):
        return ""
    if end_line == line:
        return lines[line - 1][col - 1:end_col - 1].strip()
    return lines[line - 1][col - 1:].strip() + " ..."


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--build", required=True)
    p.add_argument("--llvm-cov", required=True)
    p.add_argument("--profile", required=True)
    p.add_argument("--tests", required=True)
    p.add_argument("--untaken", required=True)
    p.add_argument("--file")
    a = p.parse_args()
    root, build = os.path.realpath(a.root), os.path.realpath(a.build)

    objects = objects_of(a.tests, build)
    if not objects:
        print("coverage: no executable to read", file=sys.stderr)
        return 1
    summary = llvm_cov_export(a.llvm_cov, a.profile, objects, root, build, summary=True)
    product = {rel: e["summary"] for rel, e in summary.items()
               if folder_of(rel) and rel.split("/")[0] not in NOT_PRODUCT}

    listed, errors = read_list(a.untaken)
    big_low = [rel for rel, s in product.items()
               if s["lines"]["count"] > BIG_FILE_LINES
               and percent(s["branches"]["covered"], s["branches"]["count"]) < FILE_FLOOR]
    wanted_file = None
    if a.file:
        wanted_file = os.path.relpath(os.path.realpath(os.path.join(root, a.file)), root)
    conditions = {}
    detail_files = sorted({l[0] for l in listed if l[0] in product} | set(big_low)
                          | ({wanted_file} if wanted_file in product else set()))
    details = {}
    if detail_files:
        exported = llvm_cov_export(a.llvm_cov, a.profile, objects, root, build,
                                   sources=[os.path.join(root, r) for r in detail_files])
        details = {rel: outcomes_of(e) for rel, e in exported.items()}
        conditions = {rel: conditions_of(e) for rel, e in exported.items()}
        # A header the compiler reached through the build folder is recorded
        # as build/../path, a name no source filter matches: such files come
        # from one export of every file.
        missing = [r for r in detail_files if r not in details]
        if missing:
            everything = llvm_cov_export(a.llvm_cov, a.profile, objects, root, build)
            details.update({r: outcomes_of(everything[r]) for r in missing if r in everything})
            conditions.update({r: conditions_of(everything[r]) for r in missing if r in everything})

    # The list: each line names an outcome of a branch, and one the run left
    # untaken. Only the outcomes of a kind other than the machine's count as
    # taken (named); the machine's stay untaken.
    named = set()
    machine = set()
    by_kind = {}
    listed_by_folder = {}
    # A line of "shown" names a condition whose outcomes are both taken but
    # which no pair of runs can show deciding (its decision's other
    # conditions settle the test whenever it could change): it counts as
    # shown, as a listed outcome counts as taken.
    listed_conditions = {}
    for rel, line, col, outcome, number, kind in listed:
        by_kind[kind] = by_kind.get(kind, 0) + 1
        if outcome == "shown":
            state = conditions.get(rel, {}).get((line, col))
            if state is None:
                errors.append(f"{a.untaken}:{number}: {rel}:{line}:{col} names no condition of a measured decision")
            elif state:
                errors.append(f"{a.untaken}:{number}: {rel}:{line}:{col} is shown deciding")
            elif (line, col) in listed_conditions.get(rel, set()):
                errors.append(f"{a.untaken}:{number}: {rel}:{line}:{col} shown is listed twice")
            elif kind != MACHINE:
                listed_conditions.setdefault(rel, set()).add((line, col))
            continue
        outcomes = details.get(rel, {})
        if (line, col) not in outcomes:
            errors.append(f"{a.untaken}:{number}: {rel}:{line}:{col} names no branch outcome")
            continue
        t, f, _, _ = outcomes[(line, col)]
        if (t if outcome == "true" else f) != 0:
            errors.append(f"{a.untaken}:{number}: {rel}:{line}:{col} {outcome} is taken")
            continue
        if (rel, line, col, outcome) in named or (rel, line, col, outcome) in machine:
            errors.append(f"{a.untaken}:{number}: {rel}:{line}:{col} {outcome} is listed twice")
            continue
        if kind == MACHINE:
            machine.add((rel, line, col, outcome))
            continue
        named.add((rel, line, col, outcome))
        listed_by_folder[folder_of(rel)] = listed_by_folder.get(folder_of(rel), 0) + 1

    # A condition not shown deciding counts as shown where the list names one
    # of its outcomes: the run cannot take that outcome, so no pair of runs
    # can differ in it.
    for rel, line, col, _ in named:
        if conditions.get(rel, {}).get((line, col)) is False:
            listed_conditions.setdefault(rel, set()).add((line, col))
    listed_shown_by_folder = {}
    for rel, where in listed_conditions.items():
        listed_shown_by_folder[folder_of(rel)] = listed_shown_by_folder.get(folder_of(rel), 0) + len(where)

    def mcdc(s):
        m = s.get("mcdc", {})
        return m.get("count", 0), m.get("covered", 0)

    folders = {}
    for rel, s in product.items():
        f = folders.setdefault(folder_of(rel), [0, 0, 0, 0, 0, 0])
        f[0] += s["lines"]["count"]
        f[1] += s["lines"]["covered"]
        f[2] += s["branches"]["count"]
        f[3] += s["branches"]["covered"]
        f[4] += mcdc(s)[0]
        f[5] += mcdc(s)[1]
    # Each share raw, then with the list (listed outcomes taken, listed
    # conditions shown), as the summary line counts them.
    print(f"{'folder':24} {'lines':>9} {'taken':>7} {'outcomes':>9} {'taken':>7} {'listed':>7} {'conditions':>10} "
          f"{'shown':>7} {'listed':>7}")
    for name in sorted(folders, key=lambda n: percent(folders[n][3], folders[n][2])):
        lc, lt, bc, bt, cc, ct = folders[name]
        print(f"{name:24} {lc:9} {percent(lt, lc):6.1f}% {bc:9} {percent(bt, bc):6.1f}% "
              f"{percent(bt + listed_by_folder.get(name, 0), bc):6.1f}% {cc:10} {percent(ct, cc):6.1f}% "
              f"{percent(ct + listed_shown_by_folder.get(name, 0), cc):6.1f}%")
    lines_count = sum(f[0] for f in folders.values())
    lines_taken = sum(f[1] for f in folders.values())
    count = sum(f[2] for f in folders.values())
    taken = sum(f[3] for f in folders.values())
    conditions_count = sum(f[4] for f in folders.values())
    conditions_shown = sum(f[5] for f in folders.values())
    all_listed = sum(listed_by_folder.values())
    all_listed_shown = sum(listed_shown_by_folder.values())
    print(f"{'all':24} {lines_count:9} {percent(lines_taken, lines_count):6.1f}% {count:9} {percent(taken, count):6.1f}% "
          f"{percent(taken + all_listed, count):6.1f}% {conditions_count:10} {percent(conditions_shown, conditions_count):6.1f}% "
          f"{percent(conditions_shown + all_listed_shown, conditions_count):6.1f}%")

    print(f"\nThe {LOWEST_FILES} files over {BIG_FILE_LINES} lines that take the fewest branch outcomes:")
    big = [(percent(s["branches"]["covered"], s["branches"]["count"]), rel, s) for rel, s in product.items()
           if s["lines"]["count"] > BIG_FILE_LINES and s["branches"]["count"]]
    for pct, rel, s in sorted(big)[:LOWEST_FILES]:
        cc, ct = mcdc(s)
        print(f"  {rel:60} {pct:5.1f}% of {s['branches']['count']} ({s['lines']['count']} lines); "
              f"conditions {percent(ct, cc):5.1f}% of {cc}")
    print(f"\nThe {LOWEST_FILES} files over {BIG_FILE_LINES} lines that show the fewest conditions deciding:")
    big = [(percent(mcdc(s)[1], mcdc(s)[0]), rel, s) for rel, s in product.items()
           if s["lines"]["count"] > BIG_FILE_LINES and mcdc(s)[0]]
    for pct, rel, s in sorted(big)[:LOWEST_FILES]:
        print(f"  {rel:60} {pct:5.1f}% of {mcdc(s)[0]} ({s['lines']['count']} lines)")

    def file_shown(rel, s):
        cc, ct = mcdc(s)
        return percent(ct + len(listed_conditions.get(rel, set())), cc)
    big_few = sorted((file_shown(rel, s), rel, s) for rel, s in product.items()
                     if s["lines"]["count"] > BIG_FILE_LINES and mcdc(s)[0]
                     and file_shown(rel, s) < FILE_CONDITIONS_FLOOR)
    print(f"\nThe {len(big_few)} files over {BIG_FILE_LINES} lines that show under {FILE_CONDITIONS_FLOOR:.0f}% "
          f"of their conditions deciding (listed conditions count as shown):")
    for pct, rel, s in big_few:
        print(f"  {rel:60} {pct:5.1f}% of {mcdc(s)[0]} ({s['lines']['count']} lines)")

    unnamed = []
    for rel in big_low:
        left = [u for u in untaken_of(details.get(rel, {})) if (rel,) + u not in named]
        if left or rel not in details:
            unnamed.append(rel)

    if wanted_file is not None:
        print(f"\nUntaken outcomes in {wanted_file}:")
        if wanted_file not in details:
            print("  (no product file of that name in the run)")
        else:
            outcomes = details[wanted_file]
            for line, col, outcome in untaken_of(outcomes):
                mark = ("  (listed)" if (wanted_file, line, col, outcome) in named else
                        "  (the machine's: untaken)" if (wanted_file, line, col, outcome) in machine else "")
                _, _, end_line, end_col = outcomes[(line, col)]
                text = condition_text(root, wanted_file, line, col, end_line, end_col)
                print(f"  {wanted_file}:{line}:{col} {outcome:5}  {text}{mark}")
            print(f"\nConditions in {wanted_file} never shown deciding their test:")
            for (line, col), shown in sorted(conditions.get(wanted_file, {}).items()):
                if shown:
                    continue
                mark = "  (listed)" if (line, col) in listed_conditions.get(wanted_file, set()) else ""
                end = [v for k, v in outcomes.items() if k == (line, col)]
                text = condition_text(root, wanted_file, line, col, end[0][2], end[0][3]) if end else ""
                print(f"  {wanted_file}:{line}:{col}  {text}{mark}")

    print("\nThe list by kind: " + ", ".join(f"{k} {by_kind.get(k, 0)}" for k in KINDS)
          + f"; the machine's {by_kind.get(MACHINE, 0)} count as untaken")
    for e in errors:
        print(e, file=sys.stderr)
    lowest = min(folders, key=lambda n: percent(folders[n][3] + listed_by_folder.get(n, 0), folders[n][2]))
    lowest_pct = percent(folders[lowest][3] + listed_by_folder.get(lowest, 0), folders[lowest][2])
    measured = [n for n in folders if folders[n][4]]
    if measured:
        def shown_share(n):
            return percent(folders[n][5] + listed_shown_by_folder.get(n, 0), folders[n][4])
        lowest_conditions = min(measured, key=shown_share)
        conditions_line = (f"conditions shown deciding: {conditions_shown} of {conditions_count} "
                           f"({percent(conditions_shown, conditions_count):.1f}%); lowest folder "
                           f"{lowest_conditions} at {shown_share(lowest_conditions):.1f}%; files over {BIG_FILE_LINES} lines under "
                           f"{FILE_CONDITIONS_FLOOR:.0f}% of their conditions: {len(big_few)}")
    else:
        conditions_line = "conditions shown deciding: not counted (a compiler without MC/DC)"
    print(f"coverage: {taken} of {count} branch outcomes taken ({percent(taken, count):.1f}%); "
          f"lowest folder {lowest} at {lowest_pct:.1f}%; files over {BIG_FILE_LINES} lines under "
          f"{FILE_FLOOR:.0f}%: {len(unnamed)}; {conditions_line}")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
