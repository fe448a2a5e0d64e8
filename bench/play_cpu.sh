#!/usr/bin/env bash
# CPU of the main thread in a real window on a virtual X display while the
# bot plays, against the bare window's main thread, each for SECONDS (20)
# after a settling stretch, ROUNDS (3) times in turn. Prints each round's
# share of a core and the medians' ratio. The main thread alone is counted:
# the driver's own rasteriser threads and the bot's planner are not the
# frame's cost on a phone. The whole process's CPU is printed beside it.
#
#   bench/play_cpu.sh BUILD_FOLDER [SECONDS] [ROUNDS]
set -euo pipefail
build=$1
seconds=${2:-20}
rounds=${3:-3}
game="$build/quillmere"
bare="$build/bench/bench_bare_window"
[ -x "$game" ] && [ -x "$bare" ] || { echo "play_cpu: needs $game and $bare" >&2; exit 1; }
work=$(mktemp -d)
display=:$((90 + RANDOM % 50))
Xvfb "$display" -screen 0 1280x1100x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display SDL_AUDIODRIVER=dummy

cpu() {  # pid -> the main thread's time on a core in nanoseconds, and the whole process's in ticks
  echo "$(awk '{ print $1 }' "/proc/$1/task/$1/schedstat") $(awk '{ print $14 + $15 }' "/proc/$1/stat")"
}
ticks=$(getconf CLK_TCK)
measure() {  # settle command... -> share of a core over SECONDS
  local settle=$1
  shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$settle"
  local a pa t0 b pb t1
  read -r a pa <<<"$(cpu $pid)"
  t0=$(date +%s.%N)
  sleep "$seconds"
  read -r b pb <<<"$(cpu $pid)"
  t1=$(date +%s.%N)
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  awk -v a="$a" -v b="$b" -v pa="$pa" -v pb="$pb" -v k="$ticks" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.4f %.4f\n", (b - a) / 1e9 / (t1 - t0), (pb - pa) / k / (t1 - t0) }'
}
long=$((seconds + 10))
for i in $(seq "$rounds"); do
  measure 1.5 "$bare" "$long" "$work/frames.txt" >>"$work/bare.cpu"
  rm -rf "$work/play"
  mkdir -p "$work/play"
  sqlite3 "$work/play/prefs.sqlite3" "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);
    INSERT INTO prefs VALUES('GDPRAccept','int',1);"
  # The bot starts its first run a moment after the main screen shows.
  measure 4 "$game" --data-dir "$work/play" --autoplay --seed 3 --seconds "$long" >>"$work/play.cpu"
  echo "round $i: main thread (whole process): bare $(tail -1 "$work/bare.cpu"), playing $(tail -1 "$work/play.cpu")"
done
median() { awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
b=$(median "$work/bare.cpu" 1)
g=$(median "$work/play.cpu" 1)
pb=$(median "$work/bare.cpu" 2)
pg=$(median "$work/play.cpu" 2)
echo "whole process while playing (the bot's planner and the driver's threads included): $(awk -v g="$pg" 'BEGIN { printf "%.1f", g * 100 }') % of a core; bare window $(awk -v b="$pb" 'BEGIN { printf "%.1f", b * 100 }') %" 
echo "main thread while playing: $(awk -v g="$g" 'BEGIN { printf "%.1f", g * 100 }') % of a core; bare window $(awk -v b="$b" 'BEGIN { printf "%.1f", b * 100 }') %; ratio $(awk -v g="$g" -v b="$b" 'BEGIN { printf "%.2f", g / b }')x"
