#!/usr/bin/env bash
# How much timing matters: a blind player that holds for H seconds and lets go
# for R seconds, over and over, for every H and R in 0.1..1.0 s, against the
# bot that plays from the screen, each over the same courses (one launch seed
# and clock per course). Prints the median distance of every rhythm, the best
# rhythm, the bot's median, and the best rhythm's share of the bot's. Every
# player plays RUNS_PER_COURSE runs (5) of each course in one session, as a
# player does: the first run of every course starts the same way.
#
#   tools/rhythm-grid.sh [COURSES (20)] [BUILD FOLDER (a temporary one)]
#
# FIRST_COURSE=N starts the courses at N (1), so that another set of courses
# can be played: the medians move by a fifth between sets of 40.
#
# Builds the game in Release outside the checkout unless a build folder with
# bin/quillmere or quillmere in it is given.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
courses=${1:-20}
build=${2:-}
if [ -z "$build" ]; then
  build=$(mktemp -d)
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target quillmere >/dev/null
fi
game="$build/quillmere"
[ -x "$game" ] || game="$build/bin/quillmere"
[ -x "$game" ] || { echo "rhythm-grid: no quillmere in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=${JOBS:-$(nproc)}
runs=${RUNS_PER_COURSE:-5}
first=${FIRST_COURSE:-1}

# One session of a player over one course: its runs' distances, one a line.
play() {
  local game=$1 work=$2 who=$3 course=$4 runs=$5
  local dir="$work/$who-$course"
  mkdir -p "$dir"
  # One session a core: each bot plans on its own thread.
  local env="QM_AUTOPLAY_RUNS=$runs QM_AUTOPLAY_THREADS=1"
  [ "$who" = bot ] || env="$env QM_AUTOPLAY_RHYTHM=$who"
  env $env "$game" --headless --autoplay --data-dir "$dir" --seed "$course" \
      --clock "2026-01-$(printf %02d $((course % 28 + 1)))T12:00:00" --seconds $((runs * 600)) 2>/dev/null |
    grep '^summary ' | grep -o '"block":"[^"]*","distance_m":[0-9][0-9.]*' | cut -d: -f3 |
    while read -r d; do echo "$who $course $d"; done
  rm -rf "$dir"
}
export -f play

{
  for h in 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0; do
    for r in 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0; do
      for c in $(seq "$first" $((first + courses - 1))); do echo "play $game $work $h,$r $c $runs"; done
    done
  done
  for c in $(seq "$first" $((first + courses - 1))); do echo "play $game $work bot $c $runs"; done
} | xargs -P "$jobs" -I{} bash -c '{}' >"$work/results.txt"

awk '
  function median(list,   n, i, j, t, a) {
    n = split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { runs[$1] = runs[$1] " " $3 }
  END {
    best = -1
    for (k in runs) if (k != "bot") {
      m = median(runs[k]); printf "R %s %.1f\n", k, m
      if (m > best) { best = m; bestKey = k }
    }
    bot = median(runs["bot"])
    split(bestKey, b, ",")
    printf "S best rhythm: hold %s s, release %s s: median %.1f m\n", b[1], b[2], best
    printf "S bot: median %.1f m over %d runs\n", bot, split(runs["bot"], tmp, " ")
    if (bot > 0) printf "S best rhythm / bot: %.2f\n", best / bot
  }' "$work/results.txt" >"$work/report.txt"
echo "the ten best rhythms (hold,release in seconds; median metres):"
grep '^R ' "$work/report.txt" | cut -c3- | sort -k2 -g -r | head -10 | sed 's/^/  /'
grep '^S ' "$work/report.txt" | cut -c3-
