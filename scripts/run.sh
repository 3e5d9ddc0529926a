#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it with the
# arguments given (for example --data=/path/to/the/game).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VLR_BUILD_DIR:-$ROOT/build}"
bash "$ROOT/scripts/install-deps.sh"
VLR_BUILD_DIR="$BUILD" VLR_TARGET=VeloraMac bash "$ROOT/scripts/build.sh"
exec "$BUILD/VeloraMac" "$@"
