#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp) in their own clang build and
# runs each for a few seconds on the seeds the test writers make. Any crash,
# sanitizer report or leak ends the script with a failure.
#   VLR_FUZZ_TOTAL_SECONDS  run time shared by all targets (default 120),
#                           at least 2 seconds each
#   VLR_FUZZ_SECONDS  run time per target instead
#   VLR_FUZZ_BUILD_DIR  build folder (default build-fuzz)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VLR_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
JOBS="${VLR_JOBS:-$(nproc)}"

CXX_14="$(command -v clang++-14 || true)"
CC_14="$(command -v clang-14 || true)"
if [ -z "$CXX_14" ] || [ -z "$CC_14" ]; then
  echo "fuzz: clang-14 is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

cmake -S "$ROOT/fuzz" -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER="$CC_14" -DCMAKE_CXX_COMPILER="$CXX_14" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$JOBS"

SEEDS="$BUILD/seeds"
rm -rf "$SEEDS"
mkdir -p "$SEEDS"
"$BUILD/fuzz_seeds" "$SEEDS"

# The list has no final newline, which read reports as end of file.
IFS=';' read -r -a TARGETS < "$BUILD/fuzz_targets.txt" || true
if [ -n "${VLR_FUZZ_SECONDS:-}" ]; then
  SECONDS_PER_TARGET="$VLR_FUZZ_SECONDS"
else
  SECONDS_PER_TARGET=$(( ${VLR_FUZZ_TOTAL_SECONDS:-120} / (${#TARGETS[@]} > 0 ? ${#TARGETS[@]} : 1) ))
  if [ "$SECONDS_PER_TARGET" -lt 2 ]; then SECONDS_PER_TARGET=2; fi
fi
for target in "${TARGETS[@]}"; do
  [ -n "$target" ] || continue
  corpus="$BUILD/corpus/$target"
  mkdir -p "$corpus"
  dirs=("$corpus")
  if [ -d "$SEEDS/$target" ]; then dirs+=("$SEEDS/$target"); fi
  echo "fuzz: $target for ${SECONDS_PER_TARGET}s"
  # New inputs go to the first folder only; the seeds stay as written.
  "$BUILD/$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=25 -rss_limit_mb=2048 \
    -print_final_stats=0 -artifact_prefix="$BUILD/crash-$target-" "${dirs[@]}" \
    > "$BUILD/$target.log" 2>&1 || {
      echo "fuzz: $target failed; its log:" >&2
      tail -n 60 "$BUILD/$target.log" >&2
      exit 1
    }
done
echo "fuzz: ${#TARGETS[@]} targets ran without a finding"
