#!/usr/bin/env bash
# The trace's cost: the game headless on its main screen for SECONDS of game
# time (600), with and without --trace, RUNS times each (3) in turn. Prints
# the CPU of both (medians) and the traced run's over the plain one's.
#
#   bench/trace_cost.sh BUILD_FOLDER [SECONDS] [RUNS]
set -euo pipefail
build=$1
seconds=${2:-600}
runs=${3:-3}
game="$build/quillmere"
[ -x "$game" ] || { echo "trace_cost: needs $game" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpu() {  # extra args -> user+system seconds of one run
  rm -rf "$work/data"
  mkdir -p "$work/data"
  sqlite3 "$work/data/prefs.sqlite3" "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);
    INSERT INTO prefs VALUES('GDPRAccept','int',1);"
  /usr/bin/time -f "%U %S" -o "$work/time" "$game" --headless --data-dir "$work/data" --seconds "$seconds" "$@" >/dev/null 2>&1
  awk '{ print $1 + $2 }' "$work/time"
}
for i in $(seq 1 "$runs"); do
  cpu >>"$work/plain"
  cpu --trace "$work/trace.txt" >>"$work/traced"
done
median() { sort -g "$1" | awk '{a[NR]=$1} END {print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2)}'; }
p=$(median "$work/plain")
t=$(median "$work/traced")
echo "trace: plain ${p} s, traced ${t} s of CPU (median of $runs, $seconds s of game time); traced / plain $(awk -v t="$t" -v p="$p" 'BEGIN {printf "%.2f", t / p}')"
