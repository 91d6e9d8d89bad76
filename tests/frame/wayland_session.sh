#!/usr/bin/env bash
# The program under a headless Weston: it starts, opens and closes its windows, keeps the
# frame's last known place, and the text typed just before the compositor ends is in a
# recovery copy afterwards. Skipped (status 77) where Weston or Qt's Wayland plugin is missing.
# Usage: wayland_session.sh WAYLAND_CHILD [SHOTS_FOLDER]
set -u
child=$1
shots=${2:-}
command -v weston >/dev/null || { echo "weston is not installed"; exit 77; }

work=$(mktemp -d)
weston_pid=
child_pid=
cleanup() {
  [ -n "$child_pid" ] && kill "$child_pid" 2>/dev/null
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- child:"; cat "$work/child.log"; echo "--- weston:"; tail -20 "$work/weston.log"; exit 1; }

# WORKAROUND: with no seat (a headless Weston has none) Qt 6.4's Wayland input method dereferences
# a missing input device as a line edit paints; no input method is needed here.
export QT_IM_MODULE=none

# Each waits at most 20 s for its condition, so a broken run fails instead of hanging.
wait_for() {
  local i
  for ((i = 0; i < 400; i++)); do
    if eval "$1"; then return 0; fi
    sleep 0.05
  done
  return 1
}

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
socket=qv-test-$$
weston_args=(--backend=headless-backend.so --socket="$socket" --width=1280 --height=800 --idle-time=0)
# Pictures need a renderer, and weston-screenshooter needs --debug.
[ -n "$shots" ] && weston_args+=(--use-pixman --debug)
weston "${weston_args[@]}" >"$work/weston.log" 2>&1 &
weston_pid=$!
wait_for '[ -S "$XDG_RUNTIME_DIR/$socket" ]' || fail "weston did not start"

: >"$work/child.log"
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland QV_SHOTS=$shots "$child" >"$work/child.log" 2>&1 &
child_pid=$!
wait_for 'grep -q "^typed \|^FAIL" "$work/child.log" || ! kill -0 $child_pid 2>/dev/null' || fail "the program did not get to typing"
if grep -q "Could not find the Qt platform plugin \"wayland\"" "$work/child.log"; then
  echo "Qt's Wayland plugin is not installed"
  exit 77
fi
grep -q "^typed " "$work/child.log" || fail "the program stopped before typing"
grep -q "^dialogs opened and closed" "$work/child.log" || fail "the dialogs"
grep -q "^place 120,140,700,480$" "$work/child.log" || fail "the frame's place was not kept, only its size changed"
folder=$(sed -n 's/^typed //p' "$work/child.log")

# The copy is written as typing pauses: nothing is left for the moment the compositor goes.
wait_for 'grep -lq "typed under Wayland" "$folder"/*.qvr 2>/dev/null' || fail "no recovery copy of the typing"
if [ -n "$shots" ]; then
  (cd "$shots" && WAYLAND_DISPLAY=$socket weston-screenshooter >/dev/null 2>&1)
fi
kill "$weston_pid"
wait "$weston_pid" 2>/dev/null
weston_pid=
wait_for '! kill -0 $child_pid 2>/dev/null' || fail "the program outlived its compositor"
wait "$child_pid"
status=$?
child_pid=
[ "$status" -ne 0 ] || fail "the program ended as if nothing happened"
grep -lq "typed under Wayland" "$folder"/*.qvr || fail "the copy went with the program"
echo "ok: the copy holds the typing after the compositor ended (the program ended with $status)"
