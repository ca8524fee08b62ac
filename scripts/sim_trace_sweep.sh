#!/bin/bash
# Plays both scripted skirmishes of sim_trace over many seeds, several at a
# time, and fails when the watch reports anything (units on ground they
# cannot stand on, units that stop getting closer to their goal, ...).
# usage: sim_trace_sweep.sh <sim_trace> [first seed] [seeds] [ticks] [jobs]
set -u
tool=$1
first=${2:-1}
count=${3:-36}
ticks=${4:-7200}
jobs=${5:-4}
if [ ! -x "$tool" ]; then
  echo "sim_trace not found: $tool" >&2
  exit 2
fi
runs=$(for ((s = first; s < first + count; ++s)); do printf "skirmish %d\nskirmish4 %d\n" "$s" "$s"; done)
failed=$(echo "$runs" | xargs -P "$jobs" -L 1 sh -c '
  out=$("$0" "$1" "$2" '"$ticks"' '"$ticks"' 2>&1) || { echo "$1 $2"; echo "$out" | grep "\[watch\]" | head -3 >&2; }
' "$tool")
total=$((2 * count))
bad=$(echo -n "$failed" | grep -c . || true)
echo "sim_trace sweep: $((total - bad)) passed, $bad failed"
if [ "$bad" -gt 0 ]; then
  echo "$failed" | sed 's/^/  watch problems in: /' >&2
  exit 1
fi
