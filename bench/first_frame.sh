#!/usr/bin/env bash
# Time to the first frame in a real window on a virtual X display: the bare
# window (a font, a line of text and a sound buffer) against the game's main
# screen, each started RUNS times (10) in turn. Prints both medians and the
# game's over the baseline's.
#
#   bench/first_frame.sh BUILD_FOLDER [RUNS]
set -euo pipefail
build=$1
runs=${2:-10}
game="$build/quillmere"
bare="$build/bench/bench_bare_window"
[ -x "$game" ] && [ -x "$bare" ] || { echo "first_frame: needs $game and $bare" >&2; exit 1; }
work=$(mktemp -d)
display=:$((90 + RANDOM % 50))
Xvfb "$display" -screen 0 1280x1100x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display SDL_AUDIODRIVER=dummy
for i in $(seq 1 "$runs"); do
  "$bare" 0.3 "$work/frames.txt" 2>&1 | sed -n 's/^first frame after \([0-9.]*\) ms$/\1/p' >>"$work/bare.txt"
  rm -rf "$work/data"
  "$game" --data-dir "$work/data" --seconds 0.3 >/dev/null 2>&1 || true
  sed -n 's/.*First frame shown after \([0-9]*\) ms.*/\1/p' "$work/data/quillmere.log" >>"$work/game.txt"
done
median() { sort -g "$1" | awk '{a[NR]=$1} END {print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2)}'; }
b=$(median "$work/bare.txt")
g=$(median "$work/game.txt")
echo "first frame: bare window $b ms, game $g ms (median of $runs); game / bare $(awk -v g="$g" -v b="$b" 'BEGIN {printf "%.2f", g / b}')"
