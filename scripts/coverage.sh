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
#   (R%); lowest folder G at S%
# F and Q count the outcomes scripts/coverage_untaken.txt names as taken,
# and G and S a condition one of whose outcomes it names as shown; K counts
# the files under 75% that leave an outcome untaken which the list does not
# name. Outcomes the list gives the machine's kind count as untaken in all
# of these. The script fails when a case fails, when a listed outcome is
# taken, when a listed line names no branch outcome, and when it gives no
# known kind.
#   VLR_COVERAGE_BUILD_DIR  build folder (default build-cov)
#   VLR_COVERAGE_FILE       a product file (as the table names it, or a path)
#                           whose untaken outcomes are printed with their
#                           conditions
#   VLR_JOBS                parallel compiles (default: the processors)
#   VLR_TEST_JOBS           parallel cases (default: VLR_JOBS)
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
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export VLR_MAC_RENDER_SCALE="${VLR_MAC_RENDER_SCALE:-1}"
# A pool of four files an executable, which its processes merge into, so
# that the thousands of processes the suite starts (one a case, and the
# programs cases start) leave a few hundred files rather than one each.
PROFILES="$BUILD/profiles"
rm -rf "$PROFILES"
mkdir -p "$PROFILES"
export LLVM_PROFILE_FILE="$PROFILES/%4m.profraw"
status=0
(cd "$BUILD" && ctest --output-on-failure --no-tests=error -j "${VLR_TEST_JOBS:-${VLR_JOBS:-$(nproc)}}" "$@") || status=$?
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
