#!/usr/bin/env bash
# Finds the files that cannot join a unity batch: builds every target as one
# batch of all its files (build-unity-check/, or $VLR_BUILD_DIR), goes on past
# failures and prints, per folder, the files an error stands in (relative to
# the folder). Each goes into that folder's vlr_unity_apart(...) line; run
# again until it prints nothing, as an error can hide the next one.
# Arguments go to cmake.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VLR_BUILD_DIR:-$ROOT/build-unity-check}"
JOBS="${VLR_JOBS:-$(nproc)}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLR_UNITY=ON -DVLR_UNITY_BATCH=0 "$@" >/dev/null
status=0
cmake --build "$BUILD" -j "$JOBS" -- -k 0 > "$BUILD/unity-check.log" 2>&1 || status=$?
# An error in a file of the source tree names that file; one in a header
# names the last source file of the include chain above it.
awk -v root="$ROOT/" '
  /^FAILED: / {
    folder = ""; chain = ""
    if (match($2, /\/CMakeFiles\/[^\/]+\.dir\/Unity\//)) folder = substr($2, 1, RSTART - 1)
    next
  }
  folder == "" { next }
  /^In file included from / { chain = "" }
  /^(In file included from|[ \t]+from) / {
    path = $NF; sub(/:[0-9]+[,:]$/, "", path)
    if (path ~ /\.(cpp|c)$/ && index(path, root) == 1) chain = path
    next
  }
  /: (fatal )?error: / {
    path = $1; sub(/:[0-9]+:[0-9]+:$/, "", path)
    if (index(path, root) != 1) next
    if (path !~ /\.(cpp|c)$/) path = chain
    if (path == "") next
    sub(root, "", path)
    if (index(path, folder "/") == 1) path = substr(path, length(folder) + 2)
    if (!((folder, path) in seen)) { seen[folder, path] = 1; files[folder] = files[folder] " " path }
  }
  END { for (f in files) print f ":" files[f] }' "$BUILD/unity-check.log" | sort
if [ "$status" -ne 0 ]; then
  echo "unity-clashes: the build failed (log: $BUILD/unity-check.log); the files above go apart" >&2
fi
exit "$status"
