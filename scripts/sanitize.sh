#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and UBSan in a
# build of its own (build-asan/) and runs the whole suite there with leak
# detection on. Leaks that the system's display and graphics libraries make
# inside themselves (loaded when a run names a display) are kept out by the
# named suppressions in scripts/lsan-system-libraries.supp; every other leak,
# and any address or undefined-behaviour report, fails its test.
#   VLR_ASAN_BUILD_DIR  build folder (default build-asan)
#   VLR_JOBS            parallel compiles and tests (default: the processors)
# Extra arguments go to ctest (for example -R MusicStream).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VLR_ASAN_BUILD_DIR:-$ROOT/build-asan}"
VLR_BUILD_DIR="$BUILD" bash "$ROOT/scripts/build.sh" -DVLR_SANITIZE=ON -DVLR_BENCHMARKS=OFF
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export VLR_MAC_RENDER_SCALE="${VLR_MAC_RENDER_SCALE:-1}"
# The display libraries that SDL and the GL dispatch load and unload again
# during a run stay loaded to its end, so that the leak checker sees their
# globals and can name them in a report (an unloaded library's frames have
# no name a suppression could match). The sanitizer runtime comes first.
# The runtime is the compiler's own, so a build of a few programs (VLR_TARGET)
# finds it as a whole build does.
preload=""
asan_runtime="$(g++ -print-file-name=libasan.so)"
asan_runtime="$(readlink -f "$asan_runtime" 2>/dev/null || true)"
if [ -n "$asan_runtime" ] && [ -e "$asan_runtime" ]; then preload="$asan_runtime"; fi
for lib in libdbus-1.so.3 libEGL_mesa.so.0 libGLX_mesa.so.0; do
  path="$(ldconfig -p | awk -v l="$lib" '$1 == l { print $NF; exit }')"
  [ -n "$path" ] && preload="$preload:$path"
done
for path in /usr/lib/*/dri/swrast_dri.so; do
  [ -e "$path" ] && preload="$preload:$path"
done
export LD_PRELOAD="$preload"
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-system-libraries.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$BUILD"
ctest --output-on-failure --no-tests=error -j "${VLR_JOBS:-$(nproc)}" "$@"
