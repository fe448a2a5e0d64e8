#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target quillmere
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/quillmere "$@"
else
  echo "No display found: running a short headless demo instead (writes quillmere-demo.png here)."
  exec build/release/quillmere --headless --seconds 12 --autoplay --screenshot "$PWD/quillmere-demo.png@8" "$@"
fi
