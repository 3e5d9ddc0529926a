#!/usr/bin/env bash
# Builds the program and every test with clang-19's source-based coverage
# and its MC/DC counts in a build of its own (build-cov/), runs the suite
# there, and reports the lines, the branch outcomes (each leaf condition of
# a compound test with its true and its false outcome) and the conditions
# shown deciding their compound test (two runs of the test in which only
# that condition and the test's result differ) that the suite takes, by product folder, and the files over 150 lines that
# take the fewest. The last line is the one a check reads:
#   coverage: N of M branch outcomes taken (P%); lowest folder F at Q%;
#   files over 150 lines under 75%: K; conditions shown deciding: C of D
#   (R%); lowest folder G at S%; files over 150 lines under 70% of their
#   conditions: J
# F and Q count the outcomes scripts/coverage_untaken.txt names as taken,
# G, S and J a condition it names as shown or one of whose outcomes it
# names; K counts
# the files under 75% that leave an outcome untaken which the list does not
# name. Outcomes the list gives the machine's kind count as untaken in all
# of these. The script fails when a case fails, when a listed outcome is
# taken, when a listed line names no branch outcome (or, for shown, no
# condition never shown deciding), and when it gives no known kind.
#   VLR_COVERAGE_BUILD_DIR  build folder (default build-cov)
#   VLR_COVERAGE_FILE       a product file (as the table names it, or a path)
#                           whose untaken outcomes are printed with their
#                           conditions
#   VLR_JOBS                parallel compiles (default: the processors)
#   VLR_TEST_JOBS           parallel cases (default: VLR_JOBS)
# The cases labelled display run with SDL's X11 driver on a virtual X display
# (Xvfb) and again on a screen of 100 frames a second (Xorg's dummy driver,
# which takes root), the others on SDL's dummy drivers.
# Extra arguments go to ctest (for example -R MusicStream); the report then
# covers what those cases take.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VLR_COVERAGE_BUILD_DIR:-$ROOT/build-cov}"
bash "$ROOT/scripts/install-deps.sh" coverage
CXX_19="$(command -v clang++-19 || true)"
CC_19="$(command -v clang-19 || true)"
PROFDATA="$(command -v llvm-profdata-19 || true)"
COV="$(command -v llvm-cov-19 || true)"
if [ -z "$CXX_19" ] || [ -z "$CC_19" ] || [ -z "$PROFDATA" ] || [ -z "$COV" ]; then
  echo "coverage: clang-19 and its llvm-profdata-19 and llvm-cov-19 are needed (scripts/install-deps.sh coverage)" >&2
  exit 2
fi
VLR_BUILD_DIR="$BUILD" bash "$ROOT/scripts/build.sh" -DVLR_COVERAGE=ON -DVLR_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER="$CC_19" -DCMAKE_CXX_COMPILER="$CXX_19"
export VLR_MAC_RENDER_SCALE="${VLR_MAC_RENDER_SCALE:-1}"
# A pool of four files an executable, which its processes merge into, so
# that the thousands of processes the suite starts (one a case, and the
# programs cases start) leave a few hundred files rather than one each.
PROFILES="$BUILD/profiles"
rm -rf "$PROFILES"
mkdir -p "$PROFILES"
export LLVM_PROFILE_FILE="$PROFILES/%4m.profraw"
status=0
JOBS="${VLR_TEST_JOBS:-${VLR_JOBS:-$(nproc)}}"
count_of() { (cd "$BUILD" && ctest -N "$@") | sed -n 's/^Total Tests: //p'; }
if [ "$(count_of "$@")" = "0" ]; then
  echo "coverage: no case to run" >&2
  exit 1
fi
# Each case on the drivers it needs: those labelled display on a display
# someone watches (SDL's X11 driver on a virtual X display of their own),
# the rest on SDL's dummy video and audio drivers.
(cd "$BUILD" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  ctest --output-on-failure --no-tests=ignore -j "$JOBS" -LE display "$@") || status=$?
# The display cases run twice: on a virtual X display (Xvfb), which reports
# no refresh rate, and on an X server of the dummy video driver with a screen
# of 100 frames a second (scripts/fast_screen.conf), which takes the paths of
# a fast screen.
run_on_display() {  # name, then the server's command, given -displayfd 3
  local name="$1"
  shift
  rm -f "$BUILD/$name.display"
  "$@" 3>"$BUILD/$name.display" 2>"$BUILD/$name.log" &
  local server=$!
  for _ in $(seq 100); do
    [ -s "$BUILD/$name.display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$BUILD/$name.display" ]; then
    echo "coverage: the $name display did not start (see $BUILD/$name.log)" >&2
    kill "$server" 2>/dev/null || true
    exit 2
  fi
  trap "kill $server 2>/dev/null || true" EXIT
  # One case at a time: windows on one display take the keyboard focus from
  # each other, and a case that waits for its window's focus must get it.
  (cd "$BUILD" && DISPLAY=":$(head -n1 "$BUILD/$name.display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    ctest --output-on-failure -j 1 -L display "${ctest_args[@]}") || status=$?
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  trap - EXIT
}
ctest_args=("$@")
if [ "$(count_of -L display "$@")" != "0" ]; then
  if ! command -v Xvfb >/dev/null || ! command -v Xorg >/dev/null; then
    echo "coverage: the windowed cases need Xvfb and Xorg's dummy driver (scripts/install-deps.sh coverage)" >&2
    exit 2
  fi
  run_on_display xvfb Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp
  # Xorg takes a configuration outside its own folders from root only.
  run_on_display fast-screen Xorg -displayfd 3 -config "$ROOT/scripts/fast_screen.conf" -noreset -nolisten tcp \
    -logfile "$BUILD/fast-screen.xorg.log"
fi
unset LLVM_PROFILE_FILE
shopt -s nullglob
raw=("$PROFILES"/*.profraw)
if [ ${#raw[@]} -eq 0 ]; then
  echo "coverage: the run left no profile" >&2
  exit 1
fi
"$PROFDATA" merge -sparse "${raw[@]}" -o "$BUILD/coverage.profdata"
# Every executable a case runs, and the program the end-to-end cases start.
(cd "$BUILD" && ctest --show-only=json-v1 "$@") >"$BUILD/coverage-tests.json"
python3 "$ROOT/scripts/coverage_report.py" --root "$ROOT" --build "$BUILD" --llvm-cov "$COV" \
  --profile "$BUILD/coverage.profdata" --tests "$BUILD/coverage-tests.json" \
  --untaken "$ROOT/scripts/coverage_untaken.txt" ${VLR_COVERAGE_FILE:+--file "$VLR_COVERAGE_FILE"} || status=$?
exit $status
