#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, and only
# those that are missing. apt-get update runs at most once, and only when
# something has to be installed.
#   install-deps.sh            what the build and the test command need
#   install-deps.sh coverage   that and clang-19 with its llvm tools and
#                              runtime, which the two coverage scripts build
#                              with (their MC/DC counts need clang 18 or later),
#                              and the virtual X displays scripts/coverage.sh
#                              runs the windowed cases on (Xvfb, and Xorg's
#                              dummy driver for a screen of 100 frames a
#                              second)
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev zlib1g-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libvorbis-dev libogg-dev
  libtommath-dev libtomcrypt-dev
  clang-14 libclang-rt-14-dev lld
  libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
)
for group in "$@"; do
  case "$group" in
    coverage) PACKAGES+=(clang-19 llvm-19 libclang-rt-19-dev xvfb xserver-xorg-core xserver-xorg-video-dummy) ;;
    *) echo "install-deps: no package group '$group' (coverage is the one there is)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
