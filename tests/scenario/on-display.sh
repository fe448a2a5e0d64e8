#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: on-display.sh WxH [--wm] CMD...
# Xvfb picks a free display itself (-displayfd) and names it once it is
# ready, so tests run side by side never share one or start before it is up;
# with --wm, openbox runs too and the command waits for it to be up.
set -euo pipefail
size=$1; shift
wm=0
if [ "${1:-}" = --wm ]; then wm=1; shift; fi
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-display.XXXXXX")
xv=; ob=
cleanup() {
  [ -n "$ob" ] && kill "$ob" 2>/dev/null || true
  [ -n "$xv" ] && kill "$xv" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -nolisten tcp -screen 0 "${size}x24" 3>"$work/display" >/dev/null 2>&1 &
xv=$!
for _ in $(seq 1 600); do
  [ -s "$work/display" ] && break
  kill -0 "$xv" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 90; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb named no display in 60 s" >&2; exit 90; }
export DISPLAY=":$(head -n1 "$work/display")"
if [ "$wm" = 1 ]; then
  openbox --startup "touch $work/wm-up" >/dev/null 2>&1 &
  ob=$!
  for _ in $(seq 1 600); do
    [ -e "$work/wm-up" ] && break
    sleep 0.1
  done
  [ -e "$work/wm-up" ] || { echo "openbox did not start in 60 s" >&2; exit 90; }
fi
"$@"
