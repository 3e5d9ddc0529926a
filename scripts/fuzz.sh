#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/readers/*_fuzz.cpp and
# fuzz/twins/<family>/twins_<family>_fuzz.cpp) in their own clang build and
# runs each for a few seconds on the seeds the test writers make. Any crash,
# sanitizer report or leak ends the script with a failure. The targets run
# side by side, one a processor, on a fixed budget of processor time, so
# every target gets the same seconds on any machine and the run takes the
# budget divided by the processors.
#   VLR_FUZZ_TOTAL_SECONDS  processor seconds shared by the readers' targets
#                           (default 120): each gets an even share, at least 1
#   VLR_FUZZ_TWIN_RUNS      inputs each differential target (twins_*) runs
#                           past its seeds' replay (default 5000), on top of
#                           the readers' share
#   VLR_FUZZ_TWIN_SECONDS   the most time a differential target may take for
#                           them (default 300); one that stops short says so
#   VLR_FUZZ_TWIN_SEED      the differential targets' random seed (default
#                           1, so that a tree's run makes the same inputs
#                           each time; 0 draws a fresh one, for a campaign)
#   VLR_FUZZ_SECONDS  run time per target instead, the differential ones too
#                     (then with no input count)
#   VLR_FUZZ_JOBS  targets at a time (default: VLR_JOBS, else the processors)
#   VLR_FUZZ_BUILD_DIR  build folder (default build-fuzz)
set -euo pipefail
# It takes no arguments: asked for help, it prints the lines above rather
# than starting a build and a run.
if [ "$#" -gt 0 ]; then
  sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d' | sed 's/^# \{0,1\}//'
  [ "$1" = "--help" ] || [ "$1" = "-h" ] && exit 0
  exit 2
fi
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VLR_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
JOBS="${VLR_JOBS:-$(nproc)}"
# shellcheck source=phase.sh
source "$ROOT/scripts/phase.sh"
vlr_phase "fuzz build"

CXX_14="$(command -v clang++-14 || true)"
CC_14="$(command -v clang-14 || true)"
if [ -z "$CXX_14" ] || [ -z "$CC_14" ]; then
  echo "fuzz: clang-14 is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

cmake -S "$ROOT/fuzz" -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER="$CC_14" -DCMAKE_CXX_COMPILER="$CXX_14" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The build's own lines only when it fails, so the run prints a line a target.
echo "fuzz: building the targets in $BUILD"
cmake --build "$BUILD" -j "$JOBS" > "$BUILD/build.log" 2>&1 || {
  echo "fuzz: the build failed; its log:" >&2
  tail -n 60 "$BUILD/build.log" >&2
  exit 1
}

vlr_phase "fuzz runs"
SEEDS="$BUILD/seeds"
rm -rf "$SEEDS"
mkdir -p "$SEEDS"
"$BUILD/fuzz_seeds" "$SEEDS"

# The report of a failed run from its first line (a long stack would push it
# out of a plain tail), then where the input that failed was written.
report() {
  local log="$BUILD/$1.log" first
  echo "fuzz: $1 failed; its log ($log):"
  first=$(grep -n -m1 -E 'ERROR: |runtime error:|deadly signal|Timeout|out-of-memory' "$log" | cut -d: -f1 || true)
  if [ -n "$first" ]; then tail -n +"$first" "$log" | head -n 60; else tail -n 60 "$log"; fi
  grep -E '^SUMMARY: |Test unit written to' "$log" || true
}

# The list has no final newline, which read reports as end of file.
IFS=';' read -r -a LISTED < "$BUILD/fuzz_targets.txt" || true
# The differential targets first: each runs its own longer time, and the
# readers' short runs fill the processors around them.
TWINS=() READERS=()
for target in "${LISTED[@]}"; do
  case "$target" in
    "") ;;
    twins_*) TWINS+=("$target") ;;
    *) READERS+=("$target") ;;
  esac
done
TARGETS=("${TWINS[@]}" "${READERS[@]}")
TOTAL="${VLR_FUZZ_TOTAL_SECONDS:-120}"
FUZZ_JOBS="${VLR_FUZZ_JOBS:-$JOBS}"
if [ -n "${VLR_FUZZ_SECONDS:-}" ]; then
  SECONDS_PER_TARGET="$VLR_FUZZ_SECONDS"
  SECONDS_PER_TWIN="$VLR_FUZZ_SECONDS"
  TWIN_RUNS=""
else
  SECONDS_PER_TARGET=$(( TOTAL / (${#READERS[@]} > 0 ? ${#READERS[@]} : 1) ))
  if [ "$SECONDS_PER_TARGET" -lt 1 ]; then SECONDS_PER_TARGET=1; fi
  SECONDS_PER_TWIN="${VLR_FUZZ_TWIN_SECONDS:-300}"
  TWIN_RUNS="${VLR_FUZZ_TWIN_RUNS:-5000}"
fi
# A differential input is a case and a list of ops: with libFuzzer's length
# control it stays a few ops long for minutes, so the twins run without it,
# up to 64 ops of four bytes after the case's two (what the LAN rigs read)
# or the longest seed where a target reads a longer layout.
TWIN_MAX_LEN=258
# A target left to start from nothing rarely gets past its header checks.
for target in "${TARGETS[@]}"; do
  if [ -n "$target" ] && [ ! -d "$SEEDS/$target" ]; then
    echo "fuzz: $target has no seeds (fuzz/readers/*_seeds.cpp or fuzz/twins/<family>/twins_<family>_seeds.cpp writes them)" >&2
    exit 1
  fi
done

# One target; its exit status goes to <target>.status, read once all ended.
run_target() {
  local target=$1 corpus="$BUILD/corpus/$1" status=0 seconds=$SECONDS_PER_TARGET longest
  local -a flags=()
  mkdir -p "$corpus"
  case "$target" in
    twins_*)
      seconds=$SECONDS_PER_TWIN
      longest=$(find "$SEEDS/$target" -type f -printf '%s\n' | sort -n | tail -n 1)
      [ -n "$longest" ] && [ "$longest" -gt "$TWIN_MAX_LEN" ] || longest=$TWIN_MAX_LEN
      flags=(-len_control=0 -max_len="$longest" -seed="${VLR_FUZZ_TWIN_SEED:-1}")
      # A count of inputs rather than seconds, so that a slow machine runs
      # as many. libFuzzer counts its start-up among the runs, the replay of
      # the corpus and the seeds, which runs up to a sixth of the files
      # again as it takes them: twice the files are added, and the count
      # printed below is of the runs past the start-up.
      if [ -n "$TWIN_RUNS" ]; then
        local replayed
        replayed=$(find "$corpus" "$SEEDS/$target" -type f | wc -l)
        flags+=(-runs=$(( 2 * replayed + TWIN_RUNS )))
      fi
      ;;
  esac
  # New inputs go to the first folder only; the seeds stay as written.
  "$BUILD/$target" -max_total_time="$seconds" "${flags[@]}" -timeout=25 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$BUILD/crash-$target-" "$corpus" "$SEEDS/$target" \
    > "$BUILD/$target.log" 2>&1 || status=$?
  echo "$status" > "$BUILD/$target.status"
}

# A differential target's inputs past its seeds' replay (the runs libFuzzer
# counts at its INITED line) and the time they took, from its log.
twin_count() {
  local log="$BUILD/$1.log" inited total seconds
  inited=$(grep -m1 -oE '^#[0-9]+[[:space:]]+INITED' "$log" | grep -oE '[0-9]+' || echo 0)
  total=$(grep -m1 -oE '^stat::number_of_executed_units:[[:space:]]*[0-9]+' "$log" | grep -oE '[0-9]+$' || echo 0)
  seconds=$(grep -m1 -oE '^Done [0-9]+ runs in [0-9]+ second' "$log" | grep -oE '[0-9]+ second' | grep -oE '[0-9]+' || echo 0)
  echo "$(( total - inited )) $inited $seconds"
}

if [ -n "$TWIN_RUNS" ]; then
  echo "fuzz: ${#READERS[@]} targets for ${SECONDS_PER_TARGET}s each and ${#TWINS[@]} differential ones for $TWIN_RUNS inputs each (at most ${SECONDS_PER_TWIN}s), $FUZZ_JOBS at a time"
else
  echo "fuzz: ${#READERS[@]} targets for ${SECONDS_PER_TARGET}s each and ${#TWINS[@]} differential ones for ${SECONDS_PER_TWIN}s, $FUZZ_JOBS at a time"
fi
START=$SECONDS
for target in "${TARGETS[@]}"; do
  [ -n "$target" ] || continue
  rm -f "$BUILD/$target.status"
  while [ "$(jobs -rp | wc -l)" -ge "$FUZZ_JOBS" ]; do wait -n || true; done
  run_target "$target" &
done
wait
failed=0
for target in "${TARGETS[@]}"; do
  [ -n "$target" ] || continue
  status=$(cat "$BUILD/$target.status" 2>/dev/null || echo missing)
  if [ "$status" != 0 ]; then
    report "$target" >&2
    failed=1
  fi
done
# Each differential target's inputs, the figure its share is set by.
for target in "${TWINS[@]}"; do
  [ "$(cat "$BUILD/$target.status" 2>/dev/null)" = 0 ] || continue
  read -r inputs inited took < <(twin_count "$target")
  short=""
  if [ -n "$TWIN_RUNS" ] && [ "$inputs" -lt "$TWIN_RUNS" ]; then
    short=" (short of $TWIN_RUNS"
    [ "$took" -lt "$SECONDS_PER_TWIN" ] || short+=": the ${SECONDS_PER_TWIN}s cap ended it"
    short+=")"
  fi
  echo "fuzz: $target ran $inputs inputs past its start-up ($inited runs), ${took}s in all$short"
done
vlr_phase_end
if [ "$failed" -ne 0 ]; then exit 1; fi
echo "fuzz: ${#TARGETS[@]} targets ran without a finding in $(( SECONDS - START ))s"
