#!/usr/bin/env bash
# Runs one scenario of the game's runner the way CI wants it, and judges it:
#   run_scenario.sh [checks...] -- <ewt> <switches...>
# checks:
#   --line TEXT       a line of the output equals TEXT
#   --contains TEXT   a line of the output contains TEXT
#   --prefix TEXT     a line of the output begins with TEXT
#   --pngs DIR N      DIR holds at least N PNG pictures of 1280x720 that are
#                     not of one colour (judged by their size: a picture of
#                     one colour packs to a few kilobytes)
#   --shots DIR       DIR is emptied first (the run writes its pictures there)
#   --png FILE W H    FILE is a PNG picture of W x H that is not of one colour
#                     (more than W*H/100 bytes: one colour packs far smaller)
#   --settings TEXT   the run finds TEXT as its settings file (save.cfg) in
#                     its fresh per-user folder ("\n" in TEXT starts a line)
#   --exit N          the game must exit with N (default 0); with N other
#                     than 0 the run is meant to fail, so its FAIL lines are
#                     expected (name the ones that must appear with --line
#                     or --prefix)
# Every run gets a fresh per-user folder, the dummy audio driver and no
# display; its output (stdout and stderr) goes to a file that is printed at
# the end. It passes when the game exits 0 (or the --exit code), no line
# begins with "FAIL " or contains "FAILED" (unless a failure is expected),
# and every check holds.
set -u
lines=() contains=() prefixes=() png_dirs=() png_counts=() png_files=() png_sizes=()
want_code=0 settings= has_settings=0
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case "$1" in
    --line) lines+=("$2"); shift 2 ;;
    --contains) contains+=("$2"); shift 2 ;;
    --prefix) prefixes+=("$2"); shift 2 ;;
    --pngs) png_dirs+=("$2"); png_counts+=("$3"); shift 3 ;;
    --shots) rm -rf "$2"; mkdir -p "$2"; shift 2 ;;
    --png) png_files+=("$2"); png_sizes+=("$3 $4"); shift 4 ;;
    --settings) settings=$2; has_settings=1; shift 2 ;;
    --exit) want_code=$2; shift 2 ;;
    *) echo "run_scenario: unknown check $1"; exit 2 ;;
  esac
done
[ "${1:-}" = "--" ] || { echo "run_scenario: no -- before the command"; exit 2; }
shift
home=$(mktemp -d)
out="$home/output.txt"
trap 'rm -rf "$home"' EXIT
if [ $has_settings -eq 1 ]; then
  mkdir -p "$home/data/ewt"
  printf '%b\n' "$settings" >"$home/data/ewt/save.cfg"
fi
env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$home/data" SDL_AUDIODRIVER=dummy "$@" >"$out" 2>&1
code=$?
cat "$out"
status=0
if [ $code -ne "$want_code" ]; then echo "run_scenario: exit code $code (wanted $want_code)"; status=1; fi
if [ "$want_code" -eq 0 ] && grep -q -E '^FAIL |FAILED' "$out"; then echo "run_scenario: a check failed"; status=1; fi
for t in "${lines[@]+"${lines[@]}"}"; do
  grep -q -x -F -- "$t" "$out" || { echo "run_scenario: no line \"$t\""; status=1; }
done
for t in "${contains[@]+"${contains[@]}"}"; do
  grep -q -F -- "$t" "$out" || { echo "run_scenario: no line with \"$t\""; status=1; }
done
for t in "${prefixes[@]+"${prefixes[@]}"}"; do
  awk -v p="$t" 'index($0, p) == 1 { found = 1 } END { exit !found }' "$out" || { echo "run_scenario: no line beginning \"$t\""; status=1; }
done
for i in "${!png_dirs[@]}"; do
  dir=${png_dirs[$i]} want=${png_counts[$i]} good=0
  for f in "$dir"/*.png; do
    [ -f "$f" ] || continue
    # The IHDR chunk: width and height, big-endian, at bytes 16..23.
    size=$(od -An -tu1 -j16 -N8 "$f" | tr -s ' ' | sed 's/^ //')
    set -- $size
    w=$(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 )) h=$(( ($5 << 24) | ($6 << 16) | ($7 << 8) | $8 ))
    bytes=$(stat -c %s "$f")
    if [ "$w" -eq 1280 ] && [ "$h" -eq 720 ] && [ "$bytes" -gt 20000 ]; then good=$((good + 1)); fi
  done
  [ "$good" -ge "$want" ] || { echo "run_scenario: $good of $want good pictures in $dir"; status=1; }
done
for i in "${!png_files[@]}"; do
  f=${png_files[$i]}
  read -r want_w want_h <<<"${png_sizes[$i]}"
  if [ ! -f "$f" ]; then echo "run_scenario: no picture $f"; status=1; continue; fi
  size=$(od -An -tu1 -j16 -N8 "$f" | tr -s ' ' | sed 's/^ //')
  set -- $size
  w=$(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 )) h=$(( ($5 << 24) | ($6 << 16) | ($7 << 8) | $8 ))
  bytes=$(stat -c %s "$f")
  if [ "$w" -ne "$want_w" ] || [ "$h" -ne "$want_h" ]; then
    echo "run_scenario: $f is ${w}x${h}, not ${want_w}x${want_h}"; status=1
  elif [ "$bytes" -le $(( want_w * want_h / 100 )) ]; then
    echo "run_scenario: $f looks like one colour ($bytes bytes)"; status=1
  fi
done
if [ $status -eq 0 ]; then echo "run_scenario: PASSED"; fi
exit $status
