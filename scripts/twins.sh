#!/usr/bin/env bash
# After a build: the twin registry's pairs (tests/support/twin_registry.h,
# printed by build/tests/vlr_twin_registry) by family, how many of each
# family a differential target reaches (the kTwinPairsReached array of each
# fuzz/twins/<family>/twins_<family>_fuzz.cpp), each pair no target reaches with its reason
# (fuzz/twins_unreached.txt), the pairs the project's own flows reach (those
# scripts/twins-record.sh saw, fuzz/recorded/reached.txt, and those it kept
# a call of in fuzz/recorded) and how many of them a target seeds, each
# flows' pair with no recorded seed, and last the
# totals. A target that
# names an address that is no pair, an array it does not close, or a reason
# for an address that is no pair or that a target reaches ends the script
# with a failure (after the totals).
#   VLR_BUILD_DIR  build folder (default build)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VLR_BUILD_DIR:-$ROOT/build}"
TOOL="$BUILD/tests/vlr_twin_registry"
if [ ! -x "$TOOL" ]; then
  echo "twins: $TOOL is not built (VLR_TARGET=vlr_twin_registry bash scripts/build.sh)" >&2
  exit 2
fi
registry="$("$TOOL")"
shopt -s nullglob
targets=("$ROOT"/fuzz/twins/*/twins_*_fuzz.cpp)
reasons="$ROOT/fuzz/twins_unreached.txt"
[ -f "$reasons" ] || reasons=/dev/null

# The registry's lines, then each target's reached addresses (`R file
# address`, or `E file text` for a malformed array), then the reasons
# (`W address reason`), into one awk pass.
{
  printf '%s\n' "$registry" | sed 's/^/P /'
  for f in "${targets[@]}"; do
    awk -v file="${f#"$ROOT"/}" '
      /kTwinPairsReached\[\][[:space:]]*=[[:space:]]*\{/ { inside = 1; found = 1; sub(/.*\{/, "") }
      inside {
        line = $0
        closed = index(line, "};") > 0
        if (closed) line = substr(line, 1, index(line, "};") - 1)
        gsub(/\/\/.*/, "", line)
        n = split(line, parts, /[[:space:],]+/)
        for (i = 1; i <= n; i++) {
          if (parts[i] == "") continue
          if (parts[i] ~ /^0[xX][0-9A-Fa-f]+[uU]?$/) { v = parts[i]; sub(/[uU]$/, "", v); print "R " file " " v }
          else print "E " file " holds " parts[i] " in kTwinPairsReached, where only hexadecimal literals go"
        }
        if (closed) inside = 0
      }
      END {
        if (!found) print "E " file " has no kTwinPairsReached array"
        else if (inside) print "E " file " does not close kTwinPairsReached with };"
      }' "$f"
  done
  awk '!/^[[:space:]]*(#|$)/ { a = $1; $1 = ""; sub(/^ /, ""); print "W " a " " $0 }' "$reasons"
  # The flows' pairs whose calls are kept none of, with why (`U address reason`).
  [ -f "$ROOT/fuzz/twins_unrecorded.txt" ] &&
    awk '!/^[[:space:]]*(#|$)/ { a = $1; $1 = ""; sub(/^ /, ""); print "U " a " " $0 }' "$ROOT/fuzz/twins_unrecorded.txt"
  # The calls kept from the project's own flows (`C family address`), and
  # the families whose target reads them as cases and seeds (`S family`).
  for f in "$ROOT"/fuzz/recorded/*/*.twin; do
    name="$(basename "$f")"
    echo "C $(basename "$(dirname "$f")") ${name%%_*}"
  done
  # Every pair a flow reached, a call of it kept or not (`F family address`).
  [ -f "$ROOT/fuzz/recorded/reached.txt" ] && awk '!/^[[:space:]]*(#|$)/ { print "F " $1 " " $2 }' "$ROOT/fuzz/recorded/reached.txt"
  for f in "${targets[@]}"; do
    sed -n -e 's/.*twin_family_fuzz("\([a-z_]*\)".*/S \1/p' -e 's/.*recorded_cases("\([a-z_]*\)".*/S \1/p' \
      -e 's/.*recorded_calls("\([a-z_]*\)".*/S \1/p' "$f"
  done
} | awk '
  function norm(v) { v = toupper(v); sub(/^0X/, "", v); while (length(v) < 6) v = "0" v; return "0x" v }
  $1 == "P" { a = norm($3); family[a] = $2; order[++pairs] = a; count[$2]++
              if (!($2 in seen)) { seen[$2] = 1; families[++nf] = $2 } ; next }
  $1 == "R" { a = norm($3)
              if (!(a in family)) { bad[++nbad] = "twins: " $2 " reaches " a ", which is no registry pair"; next }
              if (!(a in reached)) { reached[a] = $2; hit[family[a]]++ } ; next }
  $1 == "E" { $1 = ""; sub(/^ /, ""); bad[++nbad] = "twins: " $0; next }
  $1 == "W" { a = norm($2); $1 = ""; $2 = ""; sub(/^  /, ""); why[a] = $0; ruled[++nr] = a; next }
  $1 == "C" { a = norm($3); calls++
              if (!(a in family) || family[a] != $2) { bad[++nbad] = "twins: fuzz/recorded/" $2 " holds a call of " a ", which is no pair of that family"; next }
              if (!(a in flown)) { flown[a] = 1; order_flown[++nflown] = a; flows[$2]++ } ; next }
  $1 == "F" { a = norm($3)
              if (!(a in family) || family[a] != $2) { bad[++nbad] = "twins: fuzz/recorded/reached.txt names " a ", which is no pair of " $2; next }
              if (!(a in went)) { went[a] = 1; order_went[++nwent] = a } ; next }
  $1 == "U" { a = norm($2); $1 = ""; $2 = ""; sub(/^  /, ""); unrecorded[a] = $0; next }
  $1 == "S" { seeded[$2] = 1; next }
  END {
    # The pairs the flows reached whose calls were none of them kept.
    for (i = 1; i <= nwent; i++) {
      a = order_went[i]
      if (a in flown) continue
      unkept[a] = 1; order_unkept[++nunkept] = a; flows[family[a]]++; unkept_in[family[a]]++
    }
    printf "%-14s %6s %8s %6s %7s\n", "family", "pairs", "reached", "flows", "seeded"
    for (i = 1; i <= nf; i++) {
      f = families[i]
      printf "%-14s %6d %8d %6d %7d\n", f, count[f], hit[f], flows[f], (f in seeded) ? flows[f] - unkept_in[f] : 0
    }
    for (i = 1; i <= nr; i++) {
      a = ruled[i]
      note = "twins: fuzz/twins_unreached.txt gives a reason for " a
      if (!(a in family)) bad[++nbad] = note ", which is no registry pair"
      else if (a in reached) bad[++nbad] = note ", which " reached[a] " reaches"
    }
    for (i = 1; i <= nbad; i++) print bad[i]
    m = 0
    for (i = 1; i <= pairs; i++) {
      a = order[i]
      if (a in reached) { m++; continue }
      printf "not reached: %s %s: %s\n", family[a], a, (a in why && why[a] != "") ? why[a] : "no reason given"
    }
    unseeded = 0
    for (i = 1; i <= nflown; i++) {
      a = order_flown[i]
      if (family[a] in seeded) continue
      unseeded++
      printf "no recorded seed: %s %s: its family target reads no recorded cases\n", family[a], a
    }
    for (i = 1; i <= nunkept; i++) {
      a = order_unkept[i]
      nflown++; unseeded++
      if (a in unrecorded) printf "no recorded seed: %s %s: left out (fuzz/twins_unrecorded.txt): %s\n", family[a], a, unrecorded[a]
      else printf "no recorded seed: %s %s: the flows reached it and kept none of its calls\n", family[a], a
    }
    printf "twins: %d pairs, %d reached by a differential target, %d not reached\n", pairs, m, pairs - m
    printf "twins: the project'"'"'s own flows reach %d pairs (%d calls kept, fuzz/recorded), %d of them with a recorded seed\n", nflown, calls, nflown - unseeded
    exit nbad > 0 ? 1 : 0
  }'
