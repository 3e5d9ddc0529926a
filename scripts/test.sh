#!/usr/bin/env bash
# Installs what is missing, builds everything (benchmarks included) and runs
# every test. Exits non-zero when any test fails.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VLR_BUILD_DIR:-$ROOT/build}"
# shellcheck source=phase.sh
source "$ROOT/scripts/phase.sh"
vlr_phase "dependency check"
bash "$ROOT/scripts/install-deps.sh"
vlr_phase "main configure and build"
bash "$ROOT/scripts/build.sh"
vlr_phase_end
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The 3D device draws on the processor: runs under test draw at 640 x 480.
export VLR_MAC_RENDER_SCALE="${VLR_MAC_RENDER_SCALE:-1}"
# The pack readers' fuzz targets run first (a separate clang build), so that
# the test summary is the last thing the run prints.
bash "$ROOT/scripts/fuzz.sh"
# The audio thread and the main thread sharing the mixer, and the drawing
# layer's tile workers, under ThreadSanitizer: a build of its own holding
# only the thread tests (label tsan) and what they link.
TSAN_BUILD="${VLR_TSAN_BUILD_DIR:-$ROOT/build-tsan}"
vlr_phase "thread-sanitizer build"
for target in app_thread_tests metal_thread_tests; do
  VLR_BUILD_DIR="$TSAN_BUILD" VLR_TARGET="$target" bash "$ROOT/scripts/build.sh" -DVLR_TSAN=ON -DVLR_BENCHMARKS=OFF
done
vlr_phase "thread-sanitizer run"
(cd "$TSAN_BUILD" && TSAN_OPTIONS="halt_on_error=1" ctest --output-on-failure --no-tests=error -L tsan)
vlr_phase "test run"
cd "$BUILD"
status=0
# Three tests a processor, and two more: a good share of them wait on
# peers, clocks and child processes rather than compute (the LAN copies run
# at the game's pace, some fifteen seconds each for a second of processor
# time), and on two processors the run takes a fifth less time than with
# two more tests than processors.
ctest --output-on-failure --no-tests=error -j "${VLR_JOBS:-$(( 3 * $(nproc) + 2 ))}" "$@" || status=$?
vlr_phase_end
exit "$status"
