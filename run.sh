#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts the game.
set -euo pipefail
here=$PWD
repo=$(cd "$(dirname "$0")" && pwd)
cd "$repo"
tools/install-deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF -DQM_BUILD_BOARD=OFF >/dev/null
cmake --build build/release --target quillmere
# The game runs from the caller's folder, so relative paths given to it
# (and the demo's screenshot) land there.
cd "$here"
game="$repo/build/release/quillmere"

demo() {
  echo "$1: running a short headless demo instead (writes quillmere-demo.png here)."
  shift
  # The demo's bot accepts the consent screen as a player would, so it keeps
  # its saves in a folder of its own, never in the player's.
  demo_data=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-demo.XXXXXX")
  # Removed however the demo ends (its status, Ctrl+C or a kill of the script).
  trap 'rm -rf -- "$demo_data"' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  local demo_status=0
  "$game" --headless --seconds 12 --autoplay --data-dir "$demo_data" --screenshot "$here/quillmere-demo.png@8" "$@" || demo_status=$?
  exit "$demo_status"
}

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  demo "No display found" "$@"
fi
status=0
"$game" "$@" || status=$?
# 3: the display is there but no window could be opened on it.
if [ "$status" -eq 3 ]; then
  demo "No window could be opened" "$@"
fi
exit "$status"
