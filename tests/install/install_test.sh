#!/usr/bin/env bash
# Installs the game from a copy of the sources, moves the installed prefix,
# deletes the copy (so the data folder compiled into the build is gone), and
# plays a short scripted run from a third folder; checks the desktop entry,
# the AppStream metadata and the Debian package's file list on the way.
set -euo pipefail
src=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/src"
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/src" -xf -
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF >/dev/null
cmake --build "$work/build" >/dev/null
DESTDIR="$work/stage" cmake --install "$work/build" --prefix /usr >/dev/null

# The package holds everything an installed game needs.
(cd "$work/build" && cpack -G DEB >/dev/null)
deb=$(ls "$work"/build/quillmere_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/files"
for f in usr/bin/quillmere usr/share/quillmere/game.json usr/share/quillmere/ui/screens.json \
         usr/share/applications/io.github.quillmere.Quillmere.desktop \
         usr/share/icons/hicolor/48x48/apps/quillmere.png usr/share/icons/hicolor/128x128/apps/quillmere.png \
         usr/share/icons/hicolor/256x256/apps/quillmere.png \
         usr/share/metainfo/io.github.quillmere.Quillmere.metainfo.xml usr/share/man/man6/quillmere.6; do
  grep -qx "./$f" "$work/files" || fail "the package lacks $f"
done
# Read into a file first: under pipefail, grep -q leaving early would kill
# the writer with SIGPIPE and fail the check at random.
dpkg-deb -I "$deb" > "$work/info"
grep -q "Depends:.*libsdl2-2.0-0.*" "$work/info" || fail "the package's Depends has no SDL2"
grep -q "Depends:.*fonts-dejavu-core" "$work/info" || fail "the package's Depends has no font: $(grep Depends "$work/info")"

desktop-file-validate "$work/stage/usr/share/applications/io.github.quillmere.Quillmere.desktop"
appstreamcli validate --no-net "$work/stage/usr/share/metainfo/io.github.quillmere.Quillmere.metainfo.xml" >/dev/null

# The build tree's data goes; the prefix moves; the game runs from elsewhere.
rm -rf "$work/src" "$work/build"
mv "$work/stage/usr" "$work/moved"
mkdir "$work/third"
cd "$work/third"
printf '0.5 tap AcceptToggle\n1.0 tap PlayButton\n2 hold\n2.5 release\n' > run.txt
out=$("$work/moved/bin/quillmere" --headless --data-dir "$work/third/saves" --input run.txt --seconds 6 2>&1) ||
  fail "the installed game failed: $out"
grep -q '^summary {.*"runs":\[{' <<<"$out" || fail "no run in the summary: $out"
grep -q "Game data from $work/moved/share/quillmere" "$work/third/saves/quillmere.log" ||
  fail "the log does not name the moved data folder"

# Without its data the game stops at start, saying where it looked and how to say where it is.
mv "$work/moved/share/quillmere" "$work/moved/share/elsewhere"
if "$work/moved/bin/quillmere" --headless --data-dir "$work/third/saves" --seconds 0.1 2>"$work/err"; then
  fail "the game started without its data"
fi
grep -q "$work/moved/bin/../share/quillmere" "$work/err" || fail "the message does not name the place: $(cat "$work/err")"
grep -q -- "--assets DIR" "$work/err" || fail "the message does not name the option: $(cat "$work/err")"
echo "installed, moved and played: ok"
