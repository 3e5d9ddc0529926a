#!/usr/bin/env bash
# What the differential targets execute of the bodies they compare: the nine
# twins_* targets built with clang-19's source-based coverage (each leaf
# condition of a test counted true and false) and its MC/DC counts (which
# conditions of a compound test two runs show deciding it: runs in which
# only that condition and the test's result differ) in a folder of their own,
# sanitizers kept, then run twice each: their seeds replayed alone
# (-runs=0), and the run scripts/fuzz.sh makes (a fresh corpus, its flags,
# its share of inputs past the replay). It prints, for the pairs each target
# lists as reached (kTwinPairsReached):
#   - per pair, how often each body ran, every branch outcome never taken
#     and every condition of a compound test never shown deciding it in the
#     fuzz.sh-like run, as file:line:column, the outcome or the condition's
#     index in its test, and the condition's text;
#   - per family, the lines, branch outcomes and conditions shown deciding
#     of the native bodies and of the translations apart, seeds alone and
#     fuzz.sh-like;
#   - last, a line a check can read:
#     `twins coverage: N of M branch outcomes taken (P%), L listed;
#     conditions shown deciding: C of D (R%); lowest family F at Q%;
#     untaken and unlisted: U; pairs run one way only: K`, Q the lowest
#     share over a family's native and translated outcomes and conditions.
# The native bodies are what the twin registry's scan names for a pair (a
# dispatch row, a function that an opening comment names, a function named
# after the address: tests/app/twin_registry_test.cpp), with the row
# function of a table's entry that such a comment opens and the functions a
# file's "Game routines answered by x86 address:" list names (the body the
# rows route to, which a target may call itself); the translations
# are the set lists' bodies (`X(address, F_x, ...)`), an outcome taken if
# any instantiation took it (a condition shown deciding if any instantiation
# showed it). The case labels that open a dispatch row are the
# dispatcher's, not the row's: they are left out, the row's body count saying
# that it ran. fuzz/twins_untaken.txt lists the outcomes that no caller, peer
# or file can take, with why; they leave the outcomes' denominators, and a
# condition one of whose outcomes is listed leaves the conditions'.
# The script fails on a listed outcome that is taken, on a listed line that
# names no branch outcome of a measured body, on a pair of a target's list of
# which that target never ran one body, and on a target that stopped at a
# finding. Run by hand, as scripts/sanitize.sh is.
#   VLR_TWINS_COV_BUILD_DIR  build folder (default build-twins-cov)
#   VLR_TWINS_COV_REUSE      set: measure the profiles of the last run again
#                            (no build, no runs), e.g. after editing the list
#   VLR_TWINS_COV_TARGETS    the families to run (default all nine), e.g.
#                            "lan_session lan_race"; the others' figures
#                            come from their last run's profiles
#   VLR_JOBS                 compile jobs and targets at a time (default 3)
#   VLR_FUZZ_TWIN_RUNS, VLR_FUZZ_TWIN_SECONDS, VLR_FUZZ_TWIN_SEED  as for
#                            scripts/fuzz.sh
set -euo pipefail
if [ "$#" -gt 0 ]; then
  sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d' | sed 's/^# \{0,1\}//'
  [ "$1" = "--help" ] || [ "$1" = "-h" ] && exit 0
  exit 2
fi
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VLR_TWINS_COV_BUILD_DIR:-$ROOT/build-twins-cov}"
JOBS="${VLR_JOBS:-3}"
FAMILIES=(course frontend lan_race lan_screens lan_session lan_transport modules netlib traffic)
read -r -a RUN_FAMILIES <<< "${VLR_TWINS_COV_TARGETS:-${FAMILIES[*]}}"
bash "$ROOT/scripts/install-deps.sh" coverage
for tool in clang-19 clang++-19 llvm-profdata-19 llvm-cov-19; do
  command -v "$tool" >/dev/null || { echo "twins coverage: $tool is not installed" >&2; exit 1; }
done

if [ -z "${VLR_TWINS_COV_REUSE:-}" ]; then
  # The fuzz build's own lists, with the coverage's options on top: the
  # counters it adds are the profile's, apart from libFuzzer's own.
  cov="-fprofile-instr-generate -fcoverage-mapping -fcoverage-mcdc"
  cmake -S "$ROOT/fuzz" -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS=$cov" "-DCMAKE_CXX_FLAGS=$cov" \
    -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate -DCMAKE_SHARED_LINKER_FLAGS=-fprofile-instr-generate >/dev/null
  echo "twins coverage: building the targets in $BUILD"
  built=(fuzz_seeds)
  for f in "${FAMILIES[@]}"; do built+=("twins_${f}_fuzz"); done
  cmake --build "$BUILD" -j "$JOBS" --target "${built[@]}" > "$BUILD/build.log" 2>&1 || {
    echo "twins coverage: the build failed; its log:" >&2
    tail -n 60 "$BUILD/build.log" >&2
    exit 1
  }
  SEEDS="$BUILD/seeds"
  rm -rf "$SEEDS"
  mkdir -p "$SEEDS" "$BUILD/profiles"
  LLVM_PROFILE_FILE="$BUILD/profiles/seed-writer.profraw" "$BUILD/fuzz_seeds" "$SEEDS" >/dev/null

  # One target's two runs, each into profiles of its own.
  TWIN_MAX_LEN=258
  run_family() {
    local family=$1 target="twins_$1_fuzz" dir="$BUILD/profiles/$1" corpus="$BUILD/corpus/$1" longest status=0
    rm -rf "$dir" "$corpus"
    mkdir -p "$dir/seeds" "$dir/ci" "$corpus"
    longest=$(find "$SEEDS/$target" -type f -printf '%s\n' | sort -n | tail -n 1)
    [ -n "$longest" ] && [ "$longest" -gt "$TWIN_MAX_LEN" ] || longest=$TWIN_MAX_LEN
    local -a flags=(-len_control=0 -max_len="$longest" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1)
    LLVM_PROFILE_FILE="$dir/seeds/%p.profraw" "$BUILD/$target" "${flags[@]}" -runs=0 \
      -artifact_prefix="$BUILD/crash-$target-" "$SEEDS/$target" > "$BUILD/$target.seeds.log" 2>&1 || status=$?
    # As scripts/fuzz.sh runs it: the replayed files twice over and its
    # share past them, from its random seed.
    local replayed
    replayed=$(find "$SEEDS/$target" -type f | wc -l)
    LLVM_PROFILE_FILE="$dir/ci/%p.profraw" "$BUILD/$target" "${flags[@]}" -seed="${VLR_FUZZ_TWIN_SEED:-1}" \
      -runs=$(( 2 * replayed + ${VLR_FUZZ_TWIN_RUNS:-5000} )) -max_total_time="${VLR_FUZZ_TWIN_SECONDS:-300}" \
      -artifact_prefix="$BUILD/crash-$target-" "$corpus" "$SEEDS/$target" > "$BUILD/$target.ci.log" 2>&1 || status=$?
    echo "$status" > "$BUILD/$target.status"
  }
  echo "twins coverage: running ${RUN_FAMILIES[*]}, $JOBS at a time"
  for family in "${RUN_FAMILIES[@]}"; do
    rm -f "$BUILD/twins_${family}_fuzz.status"
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
    run_family "$family" &
  done
  wait
fi

# The profiles merged and exported, a target and the library together.
mkdir -p "$BUILD/export"
# (The translations' headers are named through the build folder, a path
# a source filter does not match: what is left out goes by its name.)
ignored='(^/usr/|/tests/|/fuzz/)'
for family in "${FAMILIES[@]}"; do
  dir="$BUILD/profiles/$family"
  for run in seeds ci; do
    out="$BUILD/export/$family.$run.json"
    rm -f "$out"
    shopt -s nullglob
    raw=("$dir/$run"/*.profraw)
    shopt -u nullglob
    [ "${#raw[@]}" -gt 0 ] || continue
    llvm-profdata-19 merge -sparse "${raw[@]}" -o "$dir/$run.profdata"
    llvm-cov-19 export -format=text -skip-expansions -instr-profile "$dir/$run.profdata" \
      -ignore-filename-regex="$ignored" "$BUILD/twins_${family}_fuzz" -object "$BUILD/libvlr_fuzz_program.so" > "$out" 2> "$out.log"
  done
done

python3 - "$ROOT" "$BUILD" "${FAMILIES[@]}" <<'PY' | tee "$BUILD/twins-coverage.txt"
import bisect, json, os, re, sys
from collections import defaultdict

root, build, families = sys.argv[1], sys.argv[2], sys.argv[3:]
faults = []

def read(path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return f.read()

# The registry's pairs and each target's reached list.
pairs = {}
for m in re.finditer(r"X\((0x[0-9A-Fa-f]+),\s*([a-z_]+)\)", read("tests/support/twin_registry.h")):
    pairs[int(m.group(1), 16)] = m.group(2)
reached = {}
for fam in families:
    text = read(f"fuzz/twins/{fam}/twins_{fam}_fuzz.cpp")
    m = re.search(r"kTwinPairsReached\[\]\s*=\s*\{(.*?)\};", text, re.S)
    body = re.sub(r"//[^\n]*", "", m.group(1)) if m else ""
    reached[fam] = [int(v, 16) for v in re.findall(r"0[xX][0-9A-Fa-f]+", body)]

# The set lists' bodies: X(address, F_x, ...).
translations = defaultdict(set)
listdir = os.path.join(root, "translated")
for d in sorted(os.listdir(listdir)):
    p = os.path.join(listdir, d, f"{d}_list.h")
    if os.path.isfile(p):
        for m in re.finditer(r"\bX\((0x[0-9A-Fa-f]+),\s*(F_[0-9a-f]{6}),\s*\w+,\s*\w+,\s*body::(\w+)", read(p)):
            translations[int(m.group(1), 16)].add((m.group(2), m.group(3)))

# The registry test's scan of the native folders, its three forms.
NATIVE = ["bridge", "install", "runtime", "metal", "d3d9", "render", "audio", "input", "race", "vehicle",
          "race_core", "race_end", "effects", "frontend", "network", "traffic", "race_area", "robots",
          "thrill_chase", "hud", "lan", "app", "mac"]
STATEMENTS = set("return if for while switch case else using namespace typedef static_assert do goto throw "
                 "delete new break continue default public private protected template struct class enum union "
                 "extern friend".split())
HEX = "0123456789abcdefABCDEF"
UPPER = "0123456789ABCDEF"
wordc = lambda c: c.isalnum() or c == "_"

def six(text, at, digits):
    if at + 6 > len(text) or any(c not in digits for c in text[at:at + 6]):
        return None
    if at + 6 < len(text) and wordc(text[at + 6]):
        return None
    return int(text[at:at + 6], 16)

def scan(file, text):
    lines = text.split("\n")
    found, prev_comment = [], False
    for n, line in enumerate(lines):
        at = line.find("case 0x")
        while at != -1:
            if not (at > 0 and wordc(line[at - 1])):
                v, ln = None, 6
                if line[at + 7:at + 9] == "00":
                    v = six(line, at + 9, HEX)
                    ln = 8
                if v is None:
                    v, ln = six(line, at + 7, HEX), 6
                if v is not None:
                    k = at + 7 + ln
                    while k < len(line) and line[k] == " ":
                        k += 1
                    if k < len(line) and line[k] == ":":
                        found.append((v, file, n + 1, "row", at))
            at = line.find("case 0x", at + 1)
        t = line.lstrip(" \t")
        comment = t.startswith("//")
        if comment and not prev_comment:
            b = t[2:]
            if b.startswith(" "):
                b = b[1:]
            if b.startswith("x86 "):
                b = b[4:]
            if b.startswith("0x") and six(b, 2, UPPER) is not None:
                head = b.split(":")[0]
                at = head.find("0x")
                while at != -1:
                    if (at == 0 or not wordc(head[at - 1])):
                        v = six(head, at + 2, UPPER)
                        if v is not None:
                            found.append((v, file, n + 1, "comment", 0))
                    at = head.find("0x", at + 1)
        # A file's opening list of the routines it answers ("Game routines
        # answered by x86 address: 0x43EB60 get_y_position_prog, ..."), read
        # here beside the registry's forms: the function each entry names.
        if comment and "answered by x86 address:" in t:
            k = n
            while k < len(lines) and lines[k].lstrip(" \t").startswith("//"):
                for m in re.finditer(r"\b0x([0-9A-F]{6}) ([A-Za-z_][A-Za-z0-9_]*)", lines[k]):
                    found.append((int(m.group(1), 16), file, k + 1, "list:" + m.group(2), 0))
                k += 1
        prev_comment = comment
        if not line or not (line[0].isalpha() or line[0] == "_"):
            continue
        w = 0
        while w < len(line) and wordc(line[w]):
            w += 1
        if line[:w] in STATEMENTS:
            continue
        op = line.find("(")
        if op <= 0 or ";" in line[:op] or "=" in line[:op]:
            continue
        end = op
        while end > 0 and line[end - 1] == " ":
            end -= 1
        start = end
        while start > 0 and wordc(line[start - 1]):
            start -= 1
        name = line[start:end]
        if len(name) <= 7 or name[-7] != "_":
            continue
        v = six(name, len(name) - 6, HEX)
        if v is None:
            continue
        rest = line[op:]
        for k in range(n + 1, min(len(lines), n + 9)):
            if "{" in rest or ";" in rest:
                break
            rest += lines[k]
        br, sc = rest.find("{"), rest.find(";")
        if br != -1 and (sc == -1 or br < sc):
            found.append((v, file, n + 1, "definition", 0))
    return found

named = defaultdict(list)
for folder in NATIVE:
    base = os.path.join(root, folder)
    files = []
    for dp, _, fs in os.walk(base):
        files += [os.path.join(dp, f) for f in fs if f.endswith((".h", ".cpp", ".c"))]
    for p in sorted(files):
        rel = os.path.relpath(p, root)
        with open(p, encoding="utf-8", errors="replace") as f:
            for v, file, line, form, col in scan(rel, f.read()):
                named[v].append((file, line, form))

# The profiles: per run, per file, the function records (start, end, entry
# count, name) and every branch outcome with its counts.
def load(fam, run):
    path = os.path.join(build, "export", f"{fam}.{run}.json")
    if not os.path.isfile(path):
        return None
    with open(path) as f:
        data = json.load(f)["data"][0]
    funcs = defaultdict(list)     # file -> [(start, end, count, name, regions)]
    branches = defaultdict(dict)  # file -> {(line, col, end_line, end_col): [true, false]}
    # file -> {(line, col): [shown, index, decision's (line, col)]}: each
    # condition of a test that clang counts the test vectors of.
    conditions = defaultdict(dict)
    for fn in data["functions"]:
        names = fn["filenames"]
        regs = [r for r in fn["regions"] if r[7] == 0]
        if not regs:
            continue
        main = os.path.relpath(names[regs[0][5]], root)
        funcs[main].append((regs[0][0], regs[0][2], fn["count"], fn["name"], regs))
        for b in fn["branches"]:
            file = os.path.relpath(names[b[6]], root)
            key = (b[0], b[1], b[2], b[3])
            got = branches[file].setdefault(key, [0, 0])
            got[0] += b[4]
            got[1] += b[5]
        for file, where, flags, decision in decided(fn, names):
            for index, (key, flag) in enumerate(zip(where, flags)):
                got = conditions[file].setdefault(key, [False, index, decision])
                got[0] = got[0] or bool(flag)
    segs = {}
    for fe in data["files"]:
        segs[os.path.relpath(fe["filename"], root)] = fe["segments"]
    return funcs, branches, segs, conditions

# A condition of a decision clang counts the test vectors of is a branch
# region of its own kind (llvm's MCDCBranchRegion); a decision's record
# gives its conditions by index only: they are its condition regions in
# source order, those of a decision nested in it aside. A record whose
# regions do not match its count is left out.
MCDC_BRANCH = 6
def decided(fn, names):
    within = lambda inner, outer: outer[0] <= inner[0] and inner[1] <= outer[1]
    spans = [((r[4], (r[0], r[1]), (r[2], r[3])), r[6]) for r in fn.get("mcdc_records", [])]
    regions = sorted({(b[6], (b[0], b[1]), (b[2], b[3])) for b in fn["branches"]
                      if len(b) > 8 and b[8] == MCDC_BRANCH})
    out = []
    for span, flags in spans:
        inside = lambda r, sp: r[0] == sp[0] and within((r[1], r[2]), (sp[1], sp[2]))
        nested = [o for o, _ in spans if o != span and inside(o, span)]
        mine = [r for r in regions if inside(r, span) and not any(inside(r, n) for n in nested)]
        if len(mine) == len(flags):
            out.append((os.path.relpath(names[span[0]], root), [r[1] for r in mine], flags, span[1]))
    return out

source_lines = {}
def src(file):
    if file not in source_lines:
        try:
            source_lines[file] = read(file).split("\n")
        except OSError:
            source_lines[file] = []
    return source_lines[file]

def condition(file, ls, cs, le, ce):
    lines = src(file)
    if ls - 1 >= len(lines):
        return "?"
    if ls == le:
        text = lines[ls - 1][cs - 1:ce - 1]
    else:
        text = " ".join([lines[ls - 1][cs - 1:]] + [l.strip() for l in lines[ls:le - 1]] +
                        [lines[le - 1][:ce - 1].strip()])
    return " ".join(text.split())

# A body: (file, first line, last line, how often it ran, its form).
def lines_to_next_row(file, line, last):
    lines = src(file)
    label = re.compile(r"^\s*(case\b[^:]*|default\s*):\s*(\{\s*)?$")
    end = line
    # Rows that share the code of the last of them run on to its end; a
    # row with code of its own stops at the next.
    while end < last and end < len(lines) and label.match(lines[end - 1]) and label.match(lines[end]):
        end += 1
    while end < last and end < len(lines) and not re.search(r"\bcase\b|\bdefault\s*:", lines[end]):
        end += 1
    return end

# The definitions of a function by its name, in the native folders (or in
# one file), every overload and instantiation together.
def by_name(name, funcs, form, only=None):
    pat = re.compile(r"(?<![0-9])%d%s[EIC]" % (len(name), name))
    out = []
    for other, ofl in funcs.items():
        if (other == only) if only else other.startswith(tuple(f + "/" for f in NATIVE)):
            got = [f for f in ofl if pat.search(f[3])]
            if got:
                out.append((other, min(f[0] for f in got), max(f[1] for f in got), sum(f[2] for f in got), form))
    return out

def native_bodies(address, prof):
    funcs = prof[0]
    bodies = []
    for file, line, form in named.get(address, []):
        if form.startswith("list:"):
            bodies += by_name(form[5:], funcs, "list")
            continue
        fl = funcs.get(file, [])
        outer = [f for f in fl if f[0] < line <= f[1]]
        if form == "row" or (form == "comment" and outer):
            # A row of a dispatch, or a comment inside a body over the code
            # it opens: its own lines, to the next row of the switch.
            if not outer:
                continue
            end = lines_to_next_row(file, line, min(f[1] for f in outer))
            count = max((r[4] for f in outer for r in f[4] if line <= r[0] <= end), default=0)
            bodies.append((file, line, end, count, form))
            continue
        if form == "definition":
            # The function the name opens (every instantiation starts on
            # its line), not one defined a few lines below it.
            cands = [f for f in fl if line <= f[0] <= line + 8]
            cands = [f for f in cands if f[0] == min(g[0] for g in cands)]
        else:
            # The definition after the comment, or the one a declaration
            # there names.
            lines = src(file)
            k = line
            while k < len(lines) and lines[k].lstrip().startswith("//"):
                k += 1
            cands = [f for f in fl if k + 1 <= f[0] <= k + 9]
            if not cands and k < len(lines):
                # A table's entry after the comment names its row's function
                # ({0x48F970, &row_zero, ...}): the one of this file.
                m = re.match(r"\s*\{\s*0x[0-9A-Fa-f]+\s*,\s*&([A-Za-z_][A-Za-z0-9_]*)", lines[k])
                if m:
                    bodies += by_name(m.group(1), funcs, form, only=file)
                    continue
                m = re.search(r"([A-Za-z_][A-Za-z0-9_]*)\s*\(", lines[k])
                if m and m.group(1) not in STATEMENTS:
                    bodies += by_name(m.group(1), funcs, form)
                    continue
        if not cands:
            continue
        # The first definition in the window is the one named (its
        # instantiations share its start); a short function after it is
        # another's.
        first = min(f[0] for f in cands)
        cands = [f for f in cands if f[0] == first]
        s, e = first, max(f[1] for f in cands)
        bodies.append((file, s, e, sum(f[2] for f in cands), form))
    return bodies

def translation_bodies(address, prof):
    # The row's body (a routine's own, or a template several rows share),
    # every instantiation of it; how often it ran for this address, from the
    # wrapper each set's row makes (bridge/translation_list.h).
    funcs = prof[0]
    bodies = []
    for row, body in sorted(translations.get(address, [])):
        pat = re.compile(r"4body%d%s[IE]" % (len(body), body))
        wrapper = re.compile(r"[0-9]tr_[a-z0-9_]+%d%sE" % (len(row), row))
        ran = sum(f[2] for f in funcs.get("bridge/translation_list.h", []) if wrapper.search(f[3]))
        for file, fl in funcs.items():
            if not file.startswith("translated/"):
                continue
            cands = [f for f in fl if pat.search(f[3])]
            if cands:
                bodies.append((file, min(f[0] for f in cands), max(f[1] for f in cands), ran, row))
                ran = 0
    return bodies

def row_label(file, form, start, key):
    # The case labels that open a dispatch row belong to the dispatcher's
    # switch, not to the row: the switch is entered with the pair's address
    # alone, and a label beside it names another pair's row. That the row
    # ran is its body count.
    if form != "row":
        return False
    lines = src(file)
    ln = start
    while ln <= len(lines) and re.match(r"\s*(case\b|default\s*:)", lines[ln - 1]):
        ln += 1
    if not start <= key[0] < ln:
        return False
    return re.match(r"(case\b|default\b)", lines[key[0] - 1][key[1] - 1:]) is not None

def outcomes(bodies, prof):
    out = {}
    for file, s, e, _, form in bodies:
        for key, (t, f) in prof[1].get(file, {}).items():
            if s <= key[0] <= e and not row_label(file, form, s, key):
                out[(file,) + key + (True,)] = t
                out[(file,) + key + (False,)] = f
    return out

def conditions_in(bodies, prof):
    out = {}
    for file, s, e, _, _ in bodies:
        for key, (shown, index, decision) in prof[3].get(file, {}).items():
            if s <= key[0] <= e:
                out[(file,) + key] = (shown, index, decision)
    return out

def lines_of(bodies, prof):
    # llvm-cov's own line rule: a line counts if a region starts on it, or
    # the region that wraps it has a count; taken if either ran.
    total = taken = 0
    seen = set()
    for file, s, e, _, _ in bodies:
        segs = prof[2].get(file, [])
        starts_at = [sg[0] for sg in segs]
        for ln in range(s, e + 1):
            if (file, ln) in seen:
                continue
            seen.add((file, ln))
            lo, hi = bisect.bisect_left(starts_at, ln), bisect.bisect_right(starts_at, ln)
            wrap = segs[lo - 1] if lo > 0 else None
            starts = segs[lo:hi]
            mapped = [sg for sg in starts if sg[3] and sg[4] and not sg[5]]
            executable = bool(mapped) or (wrap is not None and wrap[3] and not wrap[5])
            if not executable:
                continue
            total += 1
            counts = [sg[2] for sg in mapped] + ([wrap[2]] if wrap is not None and wrap[3] else [])
            if max(counts, default=0) > 0:
                taken += 1
    return taken, total

# The untaken list: each line's form (its kind, and the places its reason
# names) first, then the outcomes it lists.
listed = {}
upath = os.path.join(root, "fuzz", "twins_untaken.txt")
sys.path.insert(0, os.path.join(root, "scripts"))
import twins_untaken_check
if os.path.isfile(upath):
    faults.extend(twins_untaken_check.check(root, upath))
    for n, raw in enumerate(open(upath, encoding="utf-8"), 1):
        if not raw.strip() or raw.lstrip().startswith("#"):
            continue
        m = re.match(r"\s*(\S+):(\d+):(\d+)\s+(true|false)\s+(\S.*)$", raw.rstrip("\n"))
        if not m:
            faults.append(f"fuzz/twins_untaken.txt:{n}: not `file:line:column true|false  why`")
            continue
        listed[(m.group(1), int(m.group(2)), int(m.group(3)), m.group(4) == "true")] = n

def pct(a, b):
    return 100.0 * a / b if b else 100.0

def condition_listed(k):
    return (k[0], k[1], k[2], True) in listed or (k[0], k[1], k[2], False) in listed

rows, summary_n, summary_m, summary_c, summary_d, one_way = [], 0, 0, 0, 0, 0
listed_measured, unlisted_untaken = set(), set()
lowest = None
measured_keys = set()
print("twins coverage: per pair, each body's calls (native/translation) and the outcomes never taken")
for fam in families:
    runs = {run: load(fam, run) for run in ("seeds", "ci")}
    if runs["ci"] is None:
        faults.append(f"twins coverage: {fam} has no profile of its run")
        continue
    status_path = os.path.join(build, f"twins_{fam}_fuzz.status")
    status = open(status_path).read().strip() if os.path.isfile(status_path) else "?"
    if status != "0":
        faults.append(f"twins coverage: twins_{fam}_fuzz ended with status {status} "
                      f"(its logs: {build}/twins_{fam}_fuzz.seeds.log, .ci.log)")
    fig = {}
    for run, prof in runs.items():
        if prof is None:
            continue
        nat_out, tr_out, nat_b, tr_b, nat_c, tr_c = {}, {}, [], [], {}, {}
        for a in reached[fam]:
            nb, tb = native_bodies(a, prof), translation_bodies(a, prof)
            nat_b += nb
            tr_b += tb
            no, to = outcomes(nb, prof), outcomes(tb, prof)
            nc, tc = conditions_in(nb, prof), conditions_in(tb, prof)
            # A body two pairs share is counted once: an outcome is taken, or
            # a condition shown, when either pair's instantiations take it.
            for into, got in ((nat_out, no), (tr_out, to)):
                for k, v in got.items():
                    into[k] = max(into.get(k, 0), v)
            for into, got in ((nat_c, nc), (tr_c, tc)):
                for k, v in got.items():
                    into[k] = v if k not in into or (v[0] and not into[k][0]) else into[k]
            if run != "ci":
                continue
            ncount = max((b[3] for b in nb), default=0)
            tcount = sum(b[3] for b in tb)
            where = ", ".join(sorted({f"{b[0]}:{b[1]}" for b in nb}))
            print(f"{fam} 0x{a:06X}: native {ncount} ({where or 'no body found'}), translation {tcount} "
                  f"({', '.join(sorted({b[4] for b in tb})) or 'no body found'})")
            if not nb or not tb or ncount == 0 or tcount == 0:
                one_way += 1
                faults.append(f"twins coverage: twins_{fam}_fuzz lists 0x{a:06X} as reached and never ran its "
                              f"{'native body' if not nb or ncount == 0 else 'translation'}")
            for side, o, c in (("native", no, nc), ("translation", to, tc)):
                for k in sorted(o):
                    if o[k] == 0:
                        note = "  (listed)" if (k[0], k[1], k[2], k[5]) in listed else ""
                        print(f"  untaken {side} {k[0]}:{k[1]}:{k[2]} {'true' if k[5] else 'false'}: "
                              f"{condition(*k[:5])}{note}")
                for k in sorted(c):
                    shown, index, decision = c[k]
                    if not shown:
                        note = "  (listed)" if condition_listed(k) else ""
                        ends = [b for b in o if b[:3] == k]
                        text = condition(*ends[0][:5]) if ends else "?"
                        print(f"  undecided {side} {k[0]}:{k[1]}:{k[2]} condition {index} of the test at "
                              f"{decision[0]}:{decision[1]}: {text}{note}")
        # Listed outcomes leave the denominator, as do the conditions one of
        # whose outcomes is listed: no run takes that outcome, so no two runs
        # can show the condition deciding.
        def share(o):
            counted = [v for k, v in o.items() if (k[0], k[1], k[2], k[5]) not in listed]
            return sum(1 for v in counted if v > 0), len(counted)
        def decide(c):
            counted = [v for k, v in c.items() if not condition_listed(k)]
            return sum(1 for v in counted if v[0]), len(counted)
        fig[run] = (lines_of(nat_b, prof), share(nat_out), lines_of(tr_b, prof), share(tr_out),
                    decide(nat_c), decide(tr_c))
        if run == "ci":
            for o in (nat_out, tr_out):
                for k, v in o.items():
                    measured_keys.add((k[0], k[1], k[2], k[5]))
                    if v == 0:
                        if (k[0], k[1], k[2], k[5]) in listed:
                            listed_measured.add((k[0], k[1], k[2], k[5]))
                        else:
                            unlisted_untaken.add((k[0], k[1], k[2], k[5]))
                    if v > 0 and (k[0], k[1], k[2], k[5]) in listed:
                        faults.append(f"fuzz/twins_untaken.txt:{listed[(k[0], k[1], k[2], k[5])]}: "
                                      f"{k[0]}:{k[1]}:{k[2]} {'true' if k[5] else 'false'} is taken ({v} times)")
    rows.append((fam, fig))
    ci = fig["ci"]
    summary_n += ci[1][0] + ci[3][0]
    summary_m += ci[1][1] + ci[3][1]
    summary_c += ci[4][0] + ci[5][0]
    summary_d += ci[4][1] + ci[5][1]
    q = min(pct(*ci[1]), pct(*ci[3]), pct(*ci[4]), pct(*ci[5]))
    if lowest is None or q < lowest[1]:
        lowest = (fam, q)

for k, n in listed.items():
    if k not in measured_keys:
        faults.append(f"fuzz/twins_untaken.txt:{n}: {k[0]}:{k[1]}:{k[2]} names no branch outcome of a measured body")

def cell(t):
    return f"{t[0]:,} of {t[1]:,} ({pct(*t):.0f}%)"

print()
print("| family | run | native lines | native outcomes | native conditions | translation lines "
      "| translation outcomes | translation conditions |")
print("| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |")
for fam, fig in rows:
    for run, label in (("seeds", "seeds alone"), ("ci", "CI-like")):
        if run in fig:
            nl, no, tl, to, nc, tc = fig[run]
            print(f"| {fam} | {label} | {cell(nl)} | {cell(no)} | {cell(nc)} | {cell(tl)} | {cell(to)} | {cell(tc)} |")
print()
for f in faults:
    print(f)
lf = lowest or ("none", 100.0)
print(f"twins coverage: {summary_n} of {summary_m} branch outcomes taken ({pct(summary_n, summary_m):.1f}%), "
      f"{len(listed_measured)} listed; conditions shown deciding: {summary_c} of {summary_d} "
      f"({pct(summary_c, summary_d):.1f}%); lowest family {lf[0]} at {lf[1]:.1f}%; "
      f"untaken and unlisted: {len(unlisted_untaken)}; pairs run one way only: {one_way}")
sys.exit(1 if faults else 0)
PY
