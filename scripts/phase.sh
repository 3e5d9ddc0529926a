# Phase marks for scripts/ci-cost.sh. Sourced by the test command's scripts:
# with VLR_COST_LOG naming a file, each `vlr_phase <name>` closes the phase
# before it and appends one line to the file: name, wall seconds and the
# processor seconds (user and system) of every process the script waited
# for in that phase. Without VLR_COST_LOG a mark does nothing.
vlr__seconds() {
  # "1m2.345s" -> 62.345
  local m=${1%%m*} s=${1#*m}
  s=${s%s}
  awk -v m="$m" -v s="$s" 'BEGIN { printf "%.3f", m * 60 + s }'
}
vlr__cpu() {
  # The second line of `times` is the children's user and system time; a
  # command substitution would read its own subshell's, so the shell itself
  # writes them to a file.
  local line user sys
  times > "$VLR_COST_LOG.times"
  line=$(sed -n 2p "$VLR_COST_LOG.times")
  rm -f "$VLR_COST_LOG.times"
  user=$(vlr__seconds "${line%% *}")
  sys=$(vlr__seconds "${line##* }")
  awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f %.3f", u, s }'
}
vlr_phase() {
  [ -n "${VLR_COST_LOG:-}" ] || return 0
  local now cpu
  now=$EPOCHREALTIME
  vlr__cpu > "$VLR_COST_LOG.cpu"
  cpu=$(cat "$VLR_COST_LOG.cpu")
  rm -f "$VLR_COST_LOG.cpu"
  if [ -n "${VLR__PHASE:-}" ]; then
    awk -v n="$VLR__PHASE" -v t0="$VLR__PHASE_T" -v t1="$now" -v c0="$VLR__PHASE_C" -v c1="$cpu" \
      'BEGIN { split(c0, a, " "); split(c1, b, " ");
               printf "%s\t%.1f\t%.1f\t%.1f\n", n, t1 - t0, b[1] - a[1], b[2] - a[2] }' >> "$VLR_COST_LOG"
  fi
  VLR__PHASE=$1
  VLR__PHASE_T=$now
  VLR__PHASE_C=$cpu
}
# Closes the open phase without opening another.
vlr_phase_end() {
  [ -n "${VLR_COST_LOG:-}" ] || return 0
  vlr_phase ""
  VLR__PHASE=""
}
