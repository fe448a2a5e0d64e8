#!/usr/bin/env bash
# The README's install line right after its run line: a Release build of the
# program alone (the target ./run.sh builds), then `cmake --install` into a
# prefix of its own. Every file lands, and no folder is left empty.
set -euo pipefail
src=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-install-after-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The same configure and build as ./run.sh.
cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF \
  -DQM_BUILD_BOARD=OFF >"$work/configure.log" 2>&1 || { tail -20 "$work/configure.log"; fail "configure failed"; }
cmake --build "$work/build" --target quillmere >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; fail "build failed"; }
cmake --install "$work/build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed after building the program alone"; }
for f in bin/quillmere share/quillmere/game.json share/icons/hicolor/scalable/apps/quillmere.svg \
         share/icons/hicolor/16x16/apps/quillmere.png share/icons/hicolor/512x512/apps/quillmere.png \
         share/man/man6/quillmere.6 share/applications/io.github.quillmere.quillmere.desktop; do
  [ -s "$work/prefix/$f" ] || fail "the install lacks $f"
done
empty=$(find "$work/prefix" -type d -empty)
[ -z "$empty" ] || fail "empty folders left: $empty"
echo "installed after the program alone was built: ok"
