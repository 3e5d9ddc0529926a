#!/usr/bin/env bash
# Builds the program and every test with clang-14's source-based coverage
# in a build of its own (build-cov/), runs the suite there, and reports the
# lines and branch outcomes (each leaf condition of a compound test with its
# true and its false outcome) that the suite takes, by product folder, and
# the files over 150 lines that take the fewest. The last line is the one a
# check reads:
#   coverage: N of M branch outcomes taken (P%); lowest folder F at Q%;
#   files over 150 lines under 75%: K
# F and Q count the outcomes scripts/coverage_untaken.txt names as taken; K
# counts the files under 75% that leave an outcome untaken which the list
# does not name. The script fails when a case fails, when a listed outcome is
# taken, and when a listed line names no branch outcome.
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
CXX_14="$(command -v clang++-14 || true)"
CC_14="$(command -v clang-14 || true)"
PROFDATA="$(command -v llvm-profdata-14 || true)"
COV="$(command -v llvm-cov-14 || true)"
if [ -z "$CXX_14" ] || [ -z "$CC_14" ] || [ -z "$PROFDATA" ] || [ -z "$COV" ]; then
  echo "coverage: clang-14 and its llvm-profdata-14 and llvm-cov-14 are needed (scripts/install-deps.sh)" >&2
  exit 2
fi
VLR_BUILD_DIR="$BUILD" bash "$ROOT/scripts/build.sh" -DVLR_COVERAGE=ON -DVLR_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER="$CC_14" -DCMAKE_CXX_COMPILER="$CXX_14"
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
