#!/usr/bin/env bash
# After a build: the twin registry's pairs (tests/support/twin_registry.h,
# printed by build/tests/vlr_twin_registry) by family, how many of each
# family a differential target reaches (the kTwinPairsReached array of each
# fuzz/twins_<family>_fuzz.cpp), each pair no target reaches with its reason
# (fuzz/twins_unreached.txt), and last one line of totals. A target that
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
targets=("$ROOT"/fuzz/twins_*_fuzz.cpp)
reasons="$ROOT/fuzz/twins_unreached.txt"
[ -f "$reasons" ] || reasons=/dev/null

# The registry's lines, then each target's reached addresses (`R file
# address`, or `E file text` for a malformed array), then the reasons
# (`W address reason`), into one awk pass.
{
  printf '%s\n' "$registry" | sed 's/^/P /'
  for f in "${targets[@]}"; do
    awk -v file="fuzz/$(basename "$f")" '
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
} | awk '
  function norm(v) { v = toupper(v); sub(/^0X/, "", v); while (length(v) < 6) v = "0" v; return "0x" v }
  $1 == "P" { a = norm($3); family[a] = $2; order[++pairs] = a; count[$2]++
              if (!($2 in seen)) { seen[$2] = 1; families[++nf] = $2 } ; next }
  $1 == "R" { a = norm($3)
              if (!(a in family)) { bad[++nbad] = "twins: " $2 " reaches " a ", which is no registry pair"; next }
              if (!(a in reached)) { reached[a] = $2; hit[family[a]]++ } ; next }
  $1 == "E" { $1 = ""; sub(/^ /, ""); bad[++nbad] = "twins: " $0; next }
  $1 == "W" { a = norm($2); $1 = ""; $2 = ""; sub(/^  /, ""); why[a] = $0; ruled[++nr] = a; next }
  END {
    printf "%-14s %6s %8s\n", "family", "pairs", "reached"
    for (i = 1; i <= nf; i++) printf "%-14s %6d %8d\n", families[i], count[families[i]], hit[families[i]]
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
    printf "twins: %d pairs, %d reached by a differential target, %d not reached\n", pairs, m, pairs - m
    exit nbad > 0 ? 1 : 0
  }'
