#!/usr/bin/env bash
# The pace of a good run: the bot plays RUNS runs (3) on each of COURSES
# courses (16), one headless session a course, side by side, and the runs'
# metres a second of play and their distances are pooled. Prints the median
# distance, the median and overall metres a second, and how runs ended.
#
#   tools/pace.sh [COURSES] [RUNS] [BUILD FOLDER] [extra quillmere flags...]
#
# Builds the game in Release outside the checkout unless a build folder with
# quillmere in it is given. Extra flags go to every session (for instance
# --assets DIR to try other tuning data).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
courses=${1:-16}
runs=${2:-3}
build=${3:-}
shift $(($# < 3 ? $# : 3))
if [ -z "$build" ]; then
  build=$(mktemp -d)
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target quillmere >/dev/null
fi
game="$build/quillmere"
[ -x "$game" ] || { echo "pace: no quillmere in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for c in $(seq 1 "$courses"); do
  (
    d="$work/c$c"
    mkdir -p "$d"
    sqlite3 "$d/prefs.sqlite3" "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);
      INSERT INTO prefs VALUES('GDPRAccept','int',1);"
    QM_AUTOPLAY_RUNS=$runs QM_AUTOPLAY_THREADS=1 "$game" --headless --data-dir "$d" --autoplay --seed "$c" \
      --seconds 100000 "$@" >/dev/null 2>&1 || true
    grep -h 'Autoplay summary\|soak: ' "$d/quillmere.log" | sed 's/.*soak: //' >"$work/c$c.json" || true
  ) &
  # At most one session a core.
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do sleep 0.2; done
done
wait
python3 - "$work" <<'PY'
import json, sys, glob, statistics
runs = []
ends = {}
for f in sorted(glob.glob(sys.argv[1] + "/c*.json")):
    text = open(f).read().strip()
    if not text:
        continue
    j = json.loads(text.splitlines()[-1])
    for r in j.get("runs_detail", []):
        runs.append(r)
    for k, v in j["ended"].items():
        ends[k] = ends.get(k, 0) + v
if not runs:
    sys.exit("pace: no runs were reported")
metres = [r["metres"] for r in runs]
speeds = [r["metres"] / r["seconds"] for r in runs if r["seconds"] > 0]
print("runs %d: median distance %.0f m, median pace %.2f m/s, overall %.2f m/s (%.0f m in %.0f s); ended %s" % (
    len(runs), statistics.median(metres), statistics.median(speeds),
    sum(metres) / sum(r["seconds"] for r in runs), sum(metres), sum(r["seconds"] for r in runs), ends))
PY
