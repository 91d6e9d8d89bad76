#!/usr/bin/env bash
# --help and --version print and end with status 0 where there is no display at all.
set -u
program=${1:?usage: information_without_display.sh PROGRAM VERSION}
version=${2:?usage: information_without_display.sh PROGRAM VERSION}
status=0
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE)

check() {  # check ARG EXPECTED_TEXT
    local out rc
    out=$("${no_display[@]}" "$program" "$1" 2>&1)
    rc=$?
    if [ $rc -ne 0 ]; then echo "$1: status $rc: $out"; status=1; fi
    if ! grep -qF -- "$2" <<<"$out"; then echo "$1: no \"$2\" in: $out"; status=1; fi
}
check --help "Usage: quondelvane"
check --help "-- MAIL"
check --version "quondelvane $version"

# Nothing else is printed: the usage goes to standard output, whole.
[ "$("${no_display[@]}" "$program" --version 2>/dev/null)" = "quondelvane $version" ] || { echo "--version: more than its line"; status=1; }
# A full output device is an error, not a silent success.
if [ -w /dev/full ]; then
    "${no_display[@]}" "$program" --help >/dev/full 2>/dev/null && { echo "--help >/dev/full: status 0"; status=1; }
fi
exit $status
