#!/usr/bin/env bash
# What a cold run of the test command (`bash .ci/run`) costs, phase by phase:
# wall time and processor seconds (user + system). Cold means no build
# folders and an empty compiler cache: the run builds in folders of its own
# under a new build-cost.* folder of the checkout (its build/ is left alone)
# with a new ccache directory, all removed at the end. Inside the checkout,
# as CI's build folders are, the compiler cache's base directory lets the
# thread-sanitizer build's uninstrumented compiles hit the main build's.
#   bash scripts/ci-cost.sh                   on every processor
#   taskset -c 0,1 bash scripts/ci-cost.sh    on two
#   VLR_COST_KEEP=1   keep the temporary folders (their path is printed)
# Extra arguments go to ctest, as for the test command.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WORK="$(mktemp -d "$ROOT/build-cost.XXXXXX")"
if [ -z "${VLR_COST_KEEP:-}" ]; then trap 'rm -rf "$WORK"' EXIT; else echo "ci-cost: folders kept in $WORK"; fi
export CCACHE_DIR="$WORK/ccache"
export VLR_BUILD_DIR="$WORK/build" VLR_FUZZ_BUILD_DIR="$WORK/build-fuzz" VLR_TSAN_BUILD_DIR="$WORK/build-tsan"
export VLR_COST_LOG="$WORK/phases.tsv"
: > "$VLR_COST_LOG"
procs=$(nproc)
start=$EPOCHREALTIME
status=0
bash "$ROOT/scripts/test.sh" "$@" > "$WORK/run.log" 2>&1 || status=$?
end=$EPOCHREALTIME
echo "ci-cost: cold run on $procs processors, $(git -C "$ROOT" rev-parse --short HEAD), exit status $status"
awk -F'\t' -v t0="$start" -v t1="$end" '
  BEGIN { printf "%-28s %9s %10s %10s %10s\n", "phase", "wall s", "user s", "system s", "cpu min" }
  { printf "%-28s %9.1f %10.1f %10.1f %10.1f\n", $1, $2, $3, $4, ($3 + $4) / 60; w += $2; u += $3; s += $4 }
  END { printf "%-28s %9.1f %10.1f %10.1f %10.1f\n", "total", t1 - t0, u, s, (u + s) / 60 }' "$VLR_COST_LOG"
# The test count, so that a cheaper run is seen to run as many tests.
grep -E "tests passed|tests failed out of" "$WORK/run.log" | tail -n 1 || true
if [ "$status" -ne 0 ]; then
  echo "ci-cost: the run failed; the end of its log ($WORK/run.log):" >&2
  tail -n 40 "$WORK/run.log" >&2
fi
exit "$status"
