#!/usr/bin/env bash
# CPU of an idle screen in a real window on a virtual X display: the bare
# window against the game left on its main screen (and on the consent screen
# of a first start), each for SECONDS (20) after a settling second. Prints
# each one's share of a core and the game's over the baseline's.
#
#   bench/idle_menu.sh BUILD_FOLDER [SECONDS]
set -euo pipefail
build=$1
seconds=${2:-20}
game="$build/quillmere"
bare="$build/bench/bench_bare_window"
[ -x "$game" ] && [ -x "$bare" ] || { echo "idle_menu: needs $game and $bare" >&2; exit 1; }
work=$(mktemp -d)
display=:$((90 + RANDOM % 50))
Xvfb "$display" -screen 0 1280x1100x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display SDL_AUDIODRIVER=dummy
ticks=$(getconf CLK_TCK)

cpu() {  # pid -> user+system ticks
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}
measure() {  # name command... -> share of a core over SECONDS
  local name=$1
  shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 1.5
  local a t0 b t1
  a=$(cpu $pid)
  t0=$(date +%s.%N)
  sleep "$seconds"
  b=$(cpu $pid)
  t1=$(date +%s.%N)
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  awk -v a="$a" -v b="$b" -v t0="$t0" -v t1="$t1" -v k="$ticks" 'BEGIN { printf "%.4f", (b - a) / k / (t1 - t0) }' >"$work/$name.cpu"
}
long=$((seconds + 10))
measure bare "$bare" "$long" "$work/frames.txt"
mkdir -p "$work/menu"
sqlite3 "$work/menu/prefs.sqlite3" "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);
  INSERT INTO prefs VALUES('GDPRAccept','int',1);"
measure menu "$game" --data-dir "$work/menu" --seconds "$long"
measure consent "$game" --data-dir "$work/consent" --seconds "$long"
b=$(cat "$work/bare.cpu")
for name in menu consent; do
  g=$(cat "$work/$name.cpu")
  echo "$name: $(awk -v g="$g" 'BEGIN { printf "%.1f", g * 100 }') % of a core; against the bare window $(awk -v g="$g" -v b="$b" 'BEGIN { printf "%.2f", g / b }')x"
done
echo "bare window: $(awk -v b="$b" 'BEGIN { printf "%.1f", b * 100 }') % of a core"
