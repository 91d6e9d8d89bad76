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

forbid 'Q[A-Za-z]+[\">]|widgets/|frame/|editor/|dialogs/|cdplayer/|help/' platform state formats text
forbid 'formats/' state text
forbid 'frame/|editor/|dialogs/|cdplayer/|help/' widgets
forbid 'frame/' editor dialogs cdplayer help
exit $status
