#!/usr/bin/env bash
# Configures and builds the project in build/ (or $VLR_BUILD_DIR).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VLR_BUILD_DIR:-$ROOT/build}"
JOBS="${VLR_JOBS:-$(nproc)}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
if [ -n "${VLR_TARGET:-}" ]; then
  # Several targets may be named, separated by spaces.
  read -r -a targets <<< "$VLR_TARGET"
  cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}"
else
  cmake --build "$BUILD" -j "$JOBS"
fi
