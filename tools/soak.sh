#!/usr/bin/env bash
# Soak: autoplay bots play RUNS runs (500 by default) of the endless level,
# shared among JOBS headless sessions side by side (about 100 runs a session
# by default, at most one a core),
# each with its own seed and data folder. None may crash; in each, once warm,
# the pools and the object count stop growing and the heap stays flat. Prints
# one combined report: the distance distribution over every run, how runs
# ended, and each session's pool and heap figures after its warm-up.
#
#   tools/soak.sh [RUNS] [--jobs N] [--build DIR] [extra quillmere flags...]
#
# The game is built in Release into DIR (by default a folder outside the
# checkout, so a read-only checkout soaks too).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
runs=500
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then runs=$1; shift; fi
cores=$(nproc)
jobs=
build="${TMPDIR:-/tmp}/quillmere-soak-build"
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --jobs) jobs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) extra+=("$1"); shift ;;
  esac
done
# By default about a hundred runs a session, so that each one warms up and
# then plays long enough to show its heap flat, at most one a core; the
# machine's other cores help the sessions' planners.
[ -n "$jobs" ] || jobs=$(((runs + 99) / 100))
[ "$jobs" -le "$cores" ] || jobs=$cores
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le "$runs" ] || jobs=$runs
threads=${QM_AUTOPLAY_THREADS:-$((cores / jobs))}
[ "$threads" -ge 1 ] || threads=1
[ "$threads" -le 12 ] || threads=12
"$src/tools/install-deps.sh"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target quillmere
game="$build/quillmere"
data=$(mktemp -d)
echo "soak: $runs runs in $jobs sessions of $threads planner threads, data folders under $data"
start=$(date +%s)
pids=()
for j in $(seq 1 "$jobs"); do
  share=$((runs / jobs + (j <= runs % jobs ? 1 : 0)))
  mkdir -p "$data/$j"
  # Generous: a run rarely lasts two minutes of game time.
  QM_AUTOPLAY_THREADS=$threads QM_AUTOPLAY_RUNS=$share "$game" --headless --autoplay --seed "$j" --data-dir "$data/$j" \
    --seconds $((share * 240)) "${extra[@]}" >"$data/$j/soak.out" 2>"$data/$j/soak.log" &
  pids+=($!)
done
status=0
for j in $(seq 1 "$jobs"); do
  if ! wait "${pids[$((j - 1))]}"; then
    echo "soak: session $j exited with an error; see $data/$j/soak.log" >&2
    status=1
  fi
  if ! grep -q 'soak: {' "$data/$j/soak.log"; then
    echo "soak: session $j did not finish its runs; see $data/$j/soak.log" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] || exit 1
elapsed=$(($(date +%s) - start))

# Every run of every session: distance and how it ended.
for j in $(seq 1 "$jobs"); do
  grep '^summary ' "$data/$j/soak.out" | tail -1 >"$data/$j/summary.json"
  grep -o '"block":"[^"]*","distance_m":[0-9.eE+-]*,"ended":"[^"]*"' "$data/$j/summary.json" |
    sed 's/.*"distance_m":\([^,]*\),"ended":"\([^"]*\)"/\1 \2/'
done >"$data/runs.txt"
echo "soak: $(wc -l <"$data/runs.txt") runs in ${elapsed} s of wall time"
sort -g "$data/runs.txt" | awk '
  { d[NR] = $1; sum += $1; ended[$2]++ }
  END {
    if (NR == 0) exit
    q = "p10 p25 median p75 p90 max"; split(q, names, " "); split("0.1 0.25 0.5 0.75 0.9 1.0", at, " ")
    printf "distance (m):"
    for (i = 1; i <= 6; i++) printf " %s %.1f", names[i], d[int(at[i] * (NR - 1)) + 1]
    printf " mean %.1f\n", sum / NR
    printf "ended:"; for (e in ended) printf " %s %d", e, ended[e]; printf "\n"
  }'
echo "after warm-up, per session (objects, pooled blocks, heap bytes first and last;"
echo "then the heap from the last run where the pools grew to the end, and over"
echo "the session's second half):"
for j in $(seq 1 "$jobs"); do
  grep -o 'soak: {.*}' "$data/$j/soak.log" | tail -1 | sed 's/^soak: //' >"$data/$j/report.json"
  printf "  %d: objects %s, pooled %s, heap %s; pools full after run %s, heap since %s; second half %s\n" "$j" \
    "$(grep -o '"objects":{[^}]*}' "$data/$j/report.json" | head -1 | cut -d: -f2-)" \
    "$(grep -o '"pooled_blocks":{[^}]*}' "$data/$j/report.json" | head -1 | cut -d: -f2-)" \
    "$(grep -o '"heap_first_last":\[[^]]*\]' "$data/$j/report.json" | head -1 | cut -d: -f2-)" \
    "$(grep -o '"pools_full_run":[0-9]*' "$data/$j/report.json" | head -1 | cut -d: -f2-)" \
    "$(grep -o '"heap_since_pools_full":{[^}]*}' "$data/$j/report.json" | head -1 | cut -d: -f2-)" \
    "$(grep -o '"heap_second_half":{[^}]*}' "$data/$j/report.json" | head -1 | cut -d: -f2-)"
done
# The data folder stays bounded however many runs: the records kept are the
# last run, the best, and the day's mission attempts.
echo "data folders (bytes in all, and in runs/ with its files):"
for j in $(seq 1 "$jobs"); do
  total=$(du -sb --exclude=soak.out --exclude=soak.log --exclude=summary.json --exclude=report.json "$data/$j" | cut -f1)
  records=$(du -sb "$data/$j/runs" 2>/dev/null | cut -f1)
  printf "  %d: %s, runs/ %s (%s)\n" "$j" "$total" "${records:-0}" "$(ls "$data/$j/runs" 2>/dev/null | tr '\n' ' ')"
done
echo "soak: every session's summary and log are in $data"
