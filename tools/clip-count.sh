#!/usr/bin/env bash
# Whether the mix reaches full scale: the bot plays SECONDS (40) in a real
# window on a virtual display with music and effects, through SDL's disk
# audio driver, and the samples the device was given are counted: how many
# are at full scale (the goal is none) and the loudest one.
#
#   tools/clip-count.sh [SECONDS] [BUILD FOLDER (a temporary one)]
#
# Needs /work/shared/tools/window-play (Xvfb, xdotool, ImageMagick).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-40}
build=${2:-}
if [ -z "$build" ]; then
  build=$(mktemp -d)
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target quillmere >/dev/null
fi
game="$build/quillmere"
[ -x "$game" ] || { echo "clip-count: no quillmere in $build" >&2; exit 1; }
play=${WINDOW_PLAY:-/work/shared/tools/window-play}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
sqlite3 "$work/data/prefs.sqlite3" "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);
  INSERT INTO prefs VALUES('GDPRAccept','int',1);"
printf 'wait %s\n' "$((seconds + 3))" >"$work/steps"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/mix.raw" "$play" --out "$work/out" --keep-going "$work/steps" -- \
  "$game" --data-dir "$work/data" --autoplay --seed "${SEED:-3}" --seconds "$seconds" ${QM_ARGS:-} >"$work/play.log" 2>&1 || true
[ -s "$work/mix.raw" ] || { echo "clip-count: no sound was written" >&2; tail -20 "$work/play.log" >&2; exit 1; }
python3 - "$work/mix.raw" <<'PY'
import sys, array
a = array.array('h')
with open(sys.argv[1], 'rb') as f:
    a.frombytes(f.read())
n = len(a)
full = sum(1 for v in a if v >= 32767 or v <= -32768)
peak = max((abs(v) for v in a), default=0)
print("samples %d (%.1f s at 44.1 kHz mono): %d at full scale, peak %d (%.2f dBFS)" % (
    n, n / 44100.0, full, peak, 20 * __import__('math').log10(max(peak, 1) / 32768.0)))
PY
