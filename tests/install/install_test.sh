#!/usr/bin/env bash
# Builds the Debian package from a copy of the sources the way the README
# says (dpkg-buildpackage), checks it with lintian, its metadata with the
# desktop and AppStream validators, and that it holds no path of the build;
# then takes the package's own files, moves their prefix, deletes the
# sources, and plays a short scripted run from a third folder.
set -euo pipefail
src=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/src"
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/src" -xf -
(cd "$work/src" && dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) || { tail -40 "$work/build.log"; fail "dpkg-buildpackage failed"; }
deb=$(ls "$work"/quillmere_*_*.deb)
ls "$work"/quillmere-dbgsym_*.deb >/dev/null || fail "no debug symbols package"

# Lintian, as strict as it goes: no error, no warning, nothing at all.
lintian -EI --pedantic "$deb" >"$work/lintian.txt" 2>&1 || true
grep -v "running with root privileges" "$work/lintian.txt" >"$work/tags.txt" || true
[ ! -s "$work/tags.txt" ] || fail "lintian: $(cat "$work/tags.txt")"

# The package holds everything an installed game needs.
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/files"
for f in usr/games/quillmere usr/share/quillmere/game.json usr/share/quillmere/ui/screens.json \
         usr/share/applications/io.github.quillmere.quillmere.desktop \
         usr/share/icons/hicolor/scalable/apps/quillmere.svg \
         usr/share/icons/hicolor/16x16/apps/quillmere.png usr/share/icons/hicolor/512x512/apps/quillmere.png \
         usr/share/metainfo/io.github.quillmere.quillmere.metainfo.xml usr/share/man/man6/quillmere.6.gz \
         usr/share/doc/quillmere/copyright usr/share/doc/quillmere/changelog.gz; do
  grep -qx "./$f" "$work/files" || fail "the package lacks $f"
done
# Read into a file first: under pipefail, grep -q leaving early would kill
# the writer with SIGPIPE and fail the check at random.
dpkg-deb -I "$deb" > "$work/info"
grep -q "Depends:.*libsdl2-2.0-0.*" "$work/info" || fail "the package's Depends has no SDL2"
grep -q "Depends:.*fonts-dejavu-core" "$work/info" || fail "the package's Depends has no font: $(grep Depends "$work/info")"
grep -q "Recommends:.*xdg-utils" "$work/info" || fail "the package recommends no xdg-utils"

dpkg-deb -x "$deb" "$work/stage"
desktop-file-validate "$work/stage/usr/share/applications/io.github.quillmere.quillmere.desktop"
appstream=$(appstreamcli validate --pedantic --no-net "$work/stage/usr/share/metainfo/io.github.quillmere.quillmere.metainfo.xml" 2>&1) ||
  fail "appstreamcli: $appstream"
# Not even a pedantic hint ("Validation was successful: pedantic: 1" has one).
grep -q "Validation was successful\.$" <<<"$appstream" || fail "appstreamcli: $appstream"
# Reproducible: no path of the machine it was built on in the program.
if grep -a -q "$work" "$work/stage/usr/games/quillmere"; then fail "the program holds the build path $work"; fi

# The sources go; the package's prefix moves; the game runs from elsewhere.
rm -rf "$work/src"
mv "$work/stage/usr" "$work/moved"
mkdir "$work/third"
cd "$work/third"
printf '0.5 tap AcceptToggle\n1.0 tap PlayButton\n2 hold\n2.5 release\n' > run.txt
out=$("$work/moved/games/quillmere" --headless --data-dir "$work/third/saves" --input run.txt --seconds 6 2>&1) ||
  fail "the installed game failed: $out"
grep -q '^summary {.*"runs":\[{' <<<"$out" || fail "no run in the summary: $out"
grep -q "Game data from $work/moved/share/quillmere" "$work/third/saves/quillmere.log" ||
  fail "the log does not name the moved data folder"

# Without its data the game stops at start, saying where it looked and how to say where it is.
mv "$work/moved/share/quillmere" "$work/moved/share/elsewhere"
if "$work/moved/games/quillmere" --headless --data-dir "$work/third/saves" --seconds 0.1 2>"$work/err"; then
  fail "the game started without its data"
fi
grep -q "$work/moved/games/../share/quillmere" "$work/err" || fail "the message does not name the place: $(cat "$work/err")"
grep -q -- "--assets DIR" "$work/err" || fail "the message does not name the option: $(cat "$work/err")"

# The board server's package: as clean as the game's, the game of its own
# version, its settings a conffile, and a unit systemd finds nothing wrong
# with (checked in a root of the package's files over this system's units).
board=$(ls "$work"/quillmere-board_*_*.deb)
lintian -EI --pedantic "$board" >"$work/lintian-board.txt" 2>&1 || true
grep -v "running with root privileges" "$work/lintian-board.txt" >"$work/tags-board.txt" || true
[ ! -s "$work/tags-board.txt" ] || fail "lintian: $(cat "$work/tags-board.txt")"
dpkg-deb -I "$board" > "$work/board-info"
version=$(dpkg-deb -f "$deb" Version)
grep -q "Depends:.*quillmere (= $version)" "$work/board-info" || fail "the board does not depend on its own game: $(grep Depends "$work/board-info")"
dpkg-deb -e "$board" "$work/board-control"
grep -qx /etc/quillmere-board/board.json "$work/board-control/conffiles" || fail "the board's settings are not a conffile"
grep -q "ticket.key" "$work/board-control/postinst" || fail "the board's postinst makes no key"
mkdir "$work/board-root"
dpkg-deb -x "$board" "$work/board-root"
for f in usr/games/quillmere-board usr/share/man/man6/quillmere-board.6.gz usr/share/quillmere-board/web/index.html \
         lib/systemd/system/quillmere-board.service etc/quillmere-board/board.json; do
  [ -e "$work/board-root/$f" ] || fail "the board's package lacks $f"
done
cp -an /lib/systemd/system/. "$work/board-root/lib/systemd/system/"
verify=$(MANPATH="$work/board-root/usr/share/man" systemd-analyze verify --root="$work/board-root" \
  /lib/systemd/system/quillmere-board.service 2>&1) || fail "systemd-analyze verify: $verify"
[ -z "$verify" ] || fail "systemd-analyze verify: $verify"
echo "packaged, linted, moved and played: ok"
