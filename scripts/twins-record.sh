#!/usr/bin/env bash
# Keeps the twin calls that the project's own flows make as the differential
# targets' recorded cases (fuzz/recorded/<family>/<address>_<n>.twin, read
# by fuzz/twins/shared/twins_recorded.h and written as seeds by fuzz_seeds): runs the
# two-copy lobby, room and race cases (LanFresh and LanTransportCopies of
# tests/lan/*copies*_test.cpp) and the LAN screens' cases (SCREEN_FLOWS
# below; the hostile peers' cases are left out, as their states are no
# flow's), and the race end to end (the EndToEnd cases of tests/app/e2e,
# over the program built with the recorder), with VLR_TWIN_RECORD set, as
# built and again
# with VLR_NET_TR=all, then keeps a few calls a pair (one of each flow that
# made it, that of the most changed state first) and replaces fuzz/recorded with them,
# with the list of every pair a flow reached (fuzz/recorded/reached.txt); a
# pair fuzz/twins_unrecorded.txt names keeps none.
# A kept call's state is the guest bytes the flow had changed since the
# module started, so a call is kept only while its file stays small.
#   VLR_BUILD_DIR        build folder with lan_tests, app_e2e_tests and the
#                        recording program built (default build)
#   VLR_TWINS_PER_PAIR   calls kept a pair (default 3)
#   VLR_TWINS_MOST_BYTES largest call file kept (default 262144)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VLR_BUILD_DIR:-$ROOT/build}"
TESTS="$BUILD/tests/lan/lan_tests"
E2E="$BUILD/tests/app/app_e2e_tests"
PROGRAM="$BUILD/recording/VeloraMac"
for built in "$TESTS" "$E2E" "$PROGRAM"; do
  if [ ! -x "$built" ]; then
    echo "twins-record: $built is not built (bash scripts/build.sh builds it)" >&2
    exit 2
  fi
done
PER_PAIR="${VLR_TWINS_PER_PAIR:-3}"
MOST="${VLR_TWINS_MOST_BYTES:-262144}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# The flows: every LanFresh and LanTransportCopies case of the copies files,
# and the cases of the files that drive the LAN screens, dialogs, lists and
# widgets through the started module (the frontend's calls of the screens'
# factories, slots and services among them).
SCREEN_FLOWS=(screens rooms wait_screens dialogs_screens host_list host_list_cases message_box message_box_cases
  widgets bulk_screens windows setup lobby)
filter=$( {
  grep -ho '^TEST(\(LanFresh\|LanTransportCopies\), [A-Za-z0-9_]*' "$ROOT"/tests/lan/*copies*_test.cpp
  for f in "${SCREEN_FLOWS[@]}"; do grep -ho '^TEST(Lan[A-Za-z0-9_]*, [A-Za-z0-9_]*' "$ROOT/tests/lan/${f}_test.cpp"; done
} | grep -v Hostile | sed 's/^TEST(//; s/, /./' | sort -u | paste -sd: -)
echo "twins-record: $(tr ':' '\n' <<< "$filter" | wc -l) flows, as built and all translated"
# The race end to end (the EndToEnd cases of tests/app/e2e), the program
# built with the recorder (build/recording/VeloraMac) standing in for it;
# each case names its flow to the program.
races=$(grep -ho '^TEST(EndToEnd[A-Za-z0-9_]*, [A-Za-z0-9_]*' "$ROOT"/tests/app/e2e/*_test.cpp | sed 's/^TEST(//; s/, /./' | sort -u)
echo "twins-record: $(wc -l <<< "$races") race runs, as built and all translated"
# The two runs side by side, each copy in a process of its own.
run_flows() {
  local mode=$1 status=0 race
  if [ "$mode" = all ]; then tr=(env VLR_NET_TR=all); else tr=(env -u VLR_NET_TR); fi
  "${tr[@]}" VLR_TWIN_RECORD="$WORK/raw" "$TESTS" --gtest_filter="$filter" > "$WORK/$mode.log" 2>&1 || status=$?
  for race in $races; do
    [ "$status" = 0 ] || break
    "${tr[@]}" VLR_TWIN_RECORD="$WORK/raw" VLR_TWIN_FLOW="$race" VLR_BINARY_DIR="$BUILD/recording" \
      "$E2E" --gtest_filter="$race" >> "$WORK/$mode.log" 2>&1 || status=$?
  done
  echo "$status" > "$WORK/$mode.status"
}
run_flows native &
run_flows all &
wait
for mode in native all; do
  if [ "$(cat "$WORK/$mode.status")" != 0 ]; then
    echo "twins-record: a flow failed ($mode); its log:" >&2
    grep -E '^\[  FAILED  \]' "$WORK/$mode.log" >&2 || tail -n 40 "$WORK/$mode.log" >&2
    exit 1
  fi
done

python3 - "$WORK/raw" "$ROOT/fuzz/recorded" "$PER_PAIR" "$MOST" "$ROOT/fuzz/twins_unrecorded.txt" <<'EOF'
import os, shutil, struct, sys
raw, out, per_pair, most = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
# The pairs whose calls are kept none of (fuzz/twins_unrecorded.txt).
left_out = set()
if os.path.exists(sys.argv[5]):
    for line in open(sys.argv[5]):
        if line.strip() and not line.lstrip().startswith('#'):
            left_out.add('%06X' % int(line.split()[0], 16))

def where(path):
    b = open(path, 'rb').read()
    at = 8 + 8
    (n,) = struct.unpack_from('<I', b, at); at += 4 + 4 * n
    (runs,) = struct.unpack_from('<I', b, at); at += 4
    for _ in range(runs):
        _, length = struct.unpack_from('<II', b, at); at += 8 + length
    (n,) = struct.unpack_from('<I', b, at)
    return b[at + 4:at + 4 + n].decode()

shutil.rmtree(out, ignore_errors=True)
kept = 0
# Every pair a flow reached, kept or not (scripts/twins.sh holds each one
# against the calls kept).
reached = []
for family in sorted(os.listdir(raw)):
    for address in sorted({name.split('-')[0] for name in os.listdir(os.path.join(raw, family))}):
        reached.append('%s 0x%s' % (family, address))
for family in sorted(os.listdir(raw)):
    pairs = {}
    for name in os.listdir(os.path.join(raw, family)):
        path = os.path.join(raw, family, name)
        size = os.path.getsize(path)
        if size <= most:
            pairs.setdefault(name.split('-')[0], []).append((where(path), size, name, path))
    for address, calls in sorted(pairs.items()):
        if address in left_out:
            continue
        calls.sort()
        chosen, flows = [], []
        # One of each flow first, the two-copy flows before the screens'
        # cases, the one that met the most changed state (the furthest into
        # its flow), then the next smallest of any.
        copies = lambda where: 0 if where.startswith(('LanChild.', 'LanFresh.', 'LanTransportCopies.')) else 1
        for c in sorted(calls, key=lambda c: (copies(c[0]), c[0], -c[1], c[2])):
            if c[0] not in flows and len(chosen) < per_pair:
                flows.append(c[0]); chosen.append(c)
        for c in calls:
            if c not in chosen and len(chosen) < per_pair:
                chosen.append(c)
        os.makedirs(os.path.join(out, family), exist_ok=True)
        for k, c in enumerate(sorted(chosen, key=lambda c: (c[1], c[0]))):
            shutil.copyfile(c[3], os.path.join(out, family, '%s_%d.twin' % (address, k)))
            kept += 1
os.makedirs(out, exist_ok=True)
with open(os.path.join(out, 'reached.txt'), 'w') as f:
    f.write('# The pairs the flows reached (family, address), written by scripts/twins-record.sh.\n')
    f.write('\n'.join(reached) + '\n')
print('twins-record: the flows reached %d pairs; kept %d calls in %s' % (len(reached), kept, out))
EOF
