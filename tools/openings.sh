#!/usr/bin/env bash
# How the endless course opens, and whether beginners get through it.
#
#   tools/openings.sh [SEEDS (20)] [BUILD FOLDER (a temporary one)]
#
# 1. The blocks laid over the first 45 m for each launch seed 1..SEEDS (the
#    course scene), and how many of those openings differ.
# 2. The steady beginner rhythms (hold 0.2..0.6 s, release 0.2..0.5 s, by
#    0.1 s), RUNS_PER_COURSE runs (3) of each course: the share of runs that
#    get past 30 m.
# 3. With BOT=1, the bot's pace on the same courses (tools/pace.sh says more).
#
# Builds the game in Release outside the checkout unless a build folder with
# quillmere in it is given. JOBS (half the cores) sessions run side by side.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
seeds=${1:-20}
build=${2:-}
if [ -z "$build" ]; then
  build=$(mktemp -d)
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target quillmere >/dev/null
fi
game="$build/quillmere"
[ -x "$game" ] || game="$build/bin/quillmere"
[ -x "$game" ] || { echo "openings: no quillmere in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=${JOBS:-$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))}
runs=${RUNS_PER_COURSE:-3}

# The course scene glides at 25 units a second: 9 s lays out well past 45 m.
for s in $(seq 1 "$seeds"); do
  "$game" --headless --scene course --seed "$s" --seconds 9 --data-dir "$work/c$s" 2>&1 |
    sed -n 's/.*course: \([a-z0-9_]*\) at \([0-9.]*\) m.*/\1 \2/p' |
    awk '$2 < 45 { printf "%s%s", sep, $1; sep = " " } END { print "" }' >"$work/open$s.txt"
done
echo "openings over the first 45 m, seeds 1..$seeds:"
for s in $(seq 1 "$seeds"); do printf '  %2d  %s\n' "$s" "$(cat "$work/open$s.txt")"; done
echo "distinct openings: $(cat "$work"/open*.txt | sort -u | wc -l) of $seeds"

play() {
  local game=$1 dir=$2 rhythm=$3 seed=$4 runs=$5
  mkdir -p "$dir"
  local env="QM_AUTOPLAY_RUNS=$runs QM_AUTOPLAY_THREADS=1"
  [ "$rhythm" = bot ] || env="$env QM_AUTOPLAY_RHYTHM=$rhythm"
  env $env "$game" --headless --autoplay --data-dir "$dir" --seed "$seed" \
      --clock "2026-01-$(printf %02d $((seed % 28 + 1)))T12:00:00" --seconds $((runs * 600)) 2>/dev/null |
    grep '^summary ' | grep -o '"block":"[^"]*","distance_m":[0-9][0-9.]*' | cut -d: -f3 |
    while read -r d; do echo "$rhythm $seed $d"; done
  rm -rf "$dir"
}
export -f play
{
  for h in 0.2 0.3 0.4 0.5 0.6; do
    for r in 0.2 0.3 0.4 0.5; do
      for s in $(seq 1 "$seeds"); do echo "play $game $work/r$h-$r-$s $h,$r $s $runs"; done
    done
  done
  if [ "${BOT:-0}" = 1 ]; then
    for s in $(seq 1 "$seeds"); do echo "play $game $work/bot-$s bot $s $runs"; done
  fi
} | xargs -P "$jobs" -I{} bash -c '{}' >"$work/results.txt"
awk '
  $1 != "bot" { n++; rn[$1]++; if ($3 > 30) { past++; rp[$1]++ } if ($3 < 16) early++ }
  $1 == "bot" { b++; bsum += $3; bots[b] = $3 }
  END {
    printf "beginner rhythms: %d runs, %.0f %% past 30 m, %.0f %% ended before 16 m\n", n, 100 * past / n, 100 * early / n
    if (ENVIRON["BY_RHYTHM"] != "") for (k in rn) printf "  %s: %.0f %% past 30 m\n", k, 100 * rp[k] / rn[k]
    if (b) {
      for (i = 1; i <= b; i++) for (j = i + 1; j <= b; j++) if (bots[j] < bots[i]) { t = bots[i]; bots[i] = bots[j]; bots[j] = t }
      printf "bot: %d runs, median %.0f m\n", b, b % 2 ? bots[(b + 1) / 2] : (bots[b / 2] + bots[b / 2 + 1]) / 2
    }
  }' "$work/results.txt"
