#!/usr/bin/env bash
# Installs the Debian packages the game builds and runs with, when missing.
# As root it runs apt-get itself, otherwise through sudo; when neither is
# possible it says what to install and stops.
set -euo pipefail

#   tools/install-deps.sh run    what building and playing the game needs
#   tools/install-deps.sh [test] that and what the tests, the benchmarks and
#                                the Debian package's build and checks need

# Building and playing: the compiler, the build tools, the libraries, the font.
play=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libx11-dev
  libbox2d-dev libsqlite3-dev nlohmann-json3-dev
  libcpp-httplib-dev libssl-dev
  fonts-dejavu-core
)
# Testing: the test and benchmark libraries, a virtual display and a window
# manager on it (the window's place under a title bar), the desktop
# and AppStream validators, a private session bus and gdbus for the
# reminders, sqlite3 for looking at saves, the formatter the tree is
# checked with, the package's tools (systemd-analyze checks the board's
# unit), PostgreSQL for the board server, and
# Chromium, headless, for the board's web page.
testing=(
  git sqlite3 libgtest-dev libgmock-dev libbenchmark-dev clang-format
  xvfb xauth openbox xdotool imagemagick desktop-file-utils appstream
  dbus-daemon dbus-bin libglib2.0-bin
  debhelper lintian systemd
  libpq-dev postgresql openssl
  chromium
)
case "${1:-test}" in
  run) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${testing[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "error: this setup installs Debian packages, and dpkg-query is not here." >&2
  echo "Install these (or your system's equivalents) by hand, then run again:" >&2
  echo "  ${packages[*]}" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  if [ "$status" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "error: these packages are missing, and installing them needs root or sudo (neither is available):" >&2
  echo "  ${missing[*]}" >&2
  echo "As root, run: apt-get update && apt-get install ${missing[*]}" >&2
  exit 1
fi

# sudo drops the environment, so the frontend setting goes through env.
run_as_root() { ${as_root[@]+"${as_root[@]}"} env DEBIAN_FRONTEND=noninteractive "$@"; }

if ! run_as_root apt-get update; then
  echo "error: apt-get update failed${as_root[*]:+ (through sudo)}; install by hand: apt-get install ${missing[*]}" >&2
  exit 1
fi
if ! run_as_root apt-get install -y --no-install-recommends "${missing[@]}"; then
  echo "error: apt-get install failed for: ${missing[*]}" >&2
  exit 1
fi
