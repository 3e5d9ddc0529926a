#!/usr/bin/env bash
# Installs what is missing, builds everything (benchmarks included) and runs
# every test. Exits non-zero when any test fails.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VLR_BUILD_DIR:-$ROOT/build}"
bash "$ROOT/scripts/install-deps.sh"
bash "$ROOT/scripts/build.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The pack readers' fuzz targets run first (a separate clang build), so that
# the test summary is the last thing the run prints.
bash "$ROOT/scripts/fuzz.sh"
cd "$BUILD"
ctest --output-on-failure --no-tests=error -j "${VLR_JOBS:-$(nproc)}" "$@"
