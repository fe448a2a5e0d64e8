#!/usr/bin/env bash
# Headless start-up: the game's `--headless --frames 1` (a fresh data folder
# each time) against a bare SDL, SDL_ttf, Box2D and SQLite start, each run
# RUNS times (20) in turn. Prints both medians of the wall time and the
# game's over the baseline's.
#
#   bench/headless_start.sh BUILD_FOLDER [RUNS]
set -euo pipefail
build=$1
runs=${2:-20}
game="$build/quillmere"
bare="$build/bench/bench_bare_headless"
[ -x "$game" ] && [ -x "$bare" ] || { echo "headless_start: needs $game and $bare" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
for i in $(seq 1 "$runs"); do
  rm -rf "$work/bare" "$work/data" && mkdir "$work/bare"
  t0=$(now); "$bare" "$work/bare"; t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}' >>"$work/bare.txt"
  t0=$(now); "$game" --headless --data-dir "$work/data" --frames 1 >/dev/null 2>&1; t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}' >>"$work/game.txt"
done
median() { sort -g "$1" | awk '{a[NR]=$1} END {print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2)}'; }
b=$(median "$work/bare.txt")
g=$(median "$work/game.txt")
awk -v g="$g" -v b="$b" -v n="$runs" 'BEGIN {printf "headless start: bare %.1f ms, game %.1f ms (median of %d); game / bare %.2f\n", b * 1000, g * 1000, n, g / b}'
