#!/usr/bin/env bash
# Runs a program as a screen reader meets it: on X (Xvfb), in a D-Bus session of its own with
# the accessibility bus started, and Qt's bridge to it switched on (it stays off until a
# screen reader asks, and the bus only starts when someone asks for it).
set -u
[ $# -ge 1 ] || { echo "usage: with_accessibility_bus.sh PROGRAM [ARG...]" >&2; exit 2; }
for tool in xvfb-run dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps)" >&2; exit 1; }
done
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -c '
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null || exit 1
    exec "$@"' bash "$@"
