#!/usr/bin/env bash
# Every include points down: the logic knows no Qt and no window, state and text know no file
# format, the widget ground knows no room, and no room reaches up into the frame.
set -u
src=${1:?usage: includes_point_down.sh SRC_DIR}
cd "$src" || exit 2
status=0

forbid() {  # forbid PATTERN FOLDER... : no file in the folders includes what PATTERN matches
    local pattern=$1
    shift
    local hits
    hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($pattern)" "$@")
    # grep's 2 is a folder that is gone: the rule would hold for nothing.
    if [ $? -eq 2 ] || [ -n "$hits" ]; then
        echo "$hits"
        status=1
    fi
}

# The logic, from the bottom: encoding, then platform, then cd, state and text, then formats,
# then recovery; none of it knows Qt or a window.
forbid 'Q[A-Za-z]+[\">]|widgets/|frame/|editor/|dialogs/|cdplayer/|help/' encoding platform cd state formats text recovery
forbid 'platform/|cd/|state/|text/|formats/|recovery/' encoding
forbid 'cd/|state/|text/|formats/|recovery/' platform
forbid 'state/|text/|formats/|recovery/' cd
forbid 'cd/|formats/|recovery/' state text
forbid 'cd/|recovery/' formats
forbid 'cd/' recovery
forbid 'frame/|editor/|dialogs/|cdplayer/|help/' widgets
forbid 'frame/' editor dialogs cdplayer help
exit $status
