#!/usr/bin/env bash
# Frame pacing in a real window on a virtual X display: the bare-window
# baseline, then the game with the bot playing, then the game with an F12
# screenshot every 2 s, each for SECONDS (60). Prints each one's frame-length
# median, p99 and p99.9, the game's against the baseline's, and the camera's
# movement per frame: its coefficient of variation, and that of the same
# movement smoothed over 7 frames (the motion itself, without judder).
#
#   bench/window_pacing.sh BUILD_FOLDER [SECONDS]
set -euo pipefail
build=$1
seconds=${2:-60}
game="$build/quillmere"
bare="$build/bench/bench_bare_window"
[ -x "$game" ] && [ -x "$bare" ] || { echo "window_pacing: needs $game and $bare" >&2; exit 1; }
work=$(mktemp -d)
display=:$((90 + RANDOM % 50))
Xvfb "$display" -screen 0 1280x1100x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display SDL_AUDIODRIVER=dummy

DISPLAY=$display "$bare" "$seconds" "$work/bare.txt"

play() {
  local name=$1 f12=$2
  mkdir -p "$work/$name"
  "$game" --data-dir "$work/$name" --autoplay --seed 3 --seconds "$seconds" --frame-log "$work/$name.txt" >/dev/null 2>&1 &
  local pid=$!
  if [ "$f12" = yes ]; then
    sleep 3
    local wid
    wid=$(xdotool search --sync --name Quillmere | head -1)
    while kill -0 $pid 2>/dev/null; do xdotool key --window "$wid" F12 2>/dev/null || true; sleep 2; done
  fi
  wait $pid || true
}
play game no
play f12 yes

stats() {  # file column -> "median p99 p99.9"
  awk -v c="$2" 'NR > 60 { print $c }' "$1" | sort -g | awk '{ a[NR] = $1 } END {
    printf "%.5f %.5f %.5f", a[int(NR * 0.5) + 1], a[int(NR * 0.99) + 1], a[int(NR * 0.999) + 1] }'
}
read -r bm b99 b999 <<<"$(stats "$work/bare.txt" 1)"
for name in game f12; do
  read -r m p99 p999 <<<"$(stats "$work/$name.txt" 1)"
  echo "$name: frame median ${m}s p99 ${p99}s p99.9 ${p999}s; against the bare window: p99 $(echo "scale=3; $p99 / $b99" | bc)x, p99.9 $(echo "scale=3; $p999 / $b999" | bc)x; p99.9 / median $(echo "scale=3; $p999 / $m" | bc)x"
done
echo "bare window: frame median ${bm}s p99 ${b99}s p99.9 ${b999}s"
# The camera: per-frame movement while it moves, raw and smoothed.
awk 'NR > 60 { if (NR > 61) { d = $2 - x; if (d > 0.001) print d } x = $2 }' "$work/game.txt" | awk '
  { d[NR] = $1 } END {
    for (i = 1; i <= NR; i++) { s += d[i]; q += d[i] * d[i] }
    m = s / NR; sd = sqrt(q / NR - m * m)
    for (i = 4; i <= NR - 3; i++) { t = 0; for (k = -3; k <= 3; k++) t += d[i + k]; sm[i] = t / 7; ss += sm[i]; sq += sm[i] * sm[i]; n++ }
    mm = ss / n; msd = sqrt(sq / n - mm * mm)
    printf "camera: movement per frame CV %.3f; smoothed over 7 frames %.3f; ratio %.2fx\n", sd / m, msd / mm, (sd / m) / (msd / mm) }'
