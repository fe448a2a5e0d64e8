#!/usr/bin/env bash
# Soak: the autoplay bot plays N runs (500 by default) of the endless level in
# one headless session. It must not crash; once warm the pools and the object
# count stop growing and the heap stays flat. Prints the bot's report: the
# distance distribution, how runs ended, how often each block was met, and
# the pool and heap figures after the warm-up.
#
#   tools/soak.sh [RUNS] [extra quillmere flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-500}
shift || true
tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target quillmere
data=$(mktemp -d)
out="$data/soak.out"
echo "soak: $runs runs, data folder $data"
# Generous: a run rarely lasts two minutes of game time.
status=0
QM_AUTOPLAY_RUNS=$runs build/release/quillmere --headless --autoplay --seed 1 --data-dir "$data" \
  --seconds $((runs * 240)) "$@" >"$out" 2>"$data/soak.log" || status=$?
if [ "$status" -ne 0 ]; then
  echo "soak: the game exited with status $status; see $data/soak.log" >&2
  exit 1
fi
grep '^summary ' "$out" | tail -1 >"$data/summary.json" || true
grep -o 'soak: {.*}' "$data/soak.log" | tail -1 | sed 's/^soak: //' >"$data/report.json" || true
if [ ! -s "$data/report.json" ]; then
  echo "soak: the bot did not finish its runs (exit $status); see $data/soak.log" >&2
  exit 1
fi
echo "soak: report ($data/report.json)"
cat "$data/report.json"
echo
echo "soak: blocks met and every run are in $data/summary.json"
