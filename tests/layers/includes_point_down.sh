#!/usr/bin/env bash
# Every include points down: the logic knows no Qt and no window, state and text know no file
# format, the widget ground knows no room, and no room reaches up into the frame. Beyond the
# includes, the code itself (comments aside) names nothing from above: a forward declaration
# would otherwise let the ground hand out a room's type without including it.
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

# Each line of code in the folders, its texts emptied and its comment cut off, as "FILE:LINE: CODE", where it names
# what the Perl pattern matches.
code_naming() {  # code_naming PATTERN FOLDER...
    local pattern=$1
    shift
    find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
        xargs -0 -r perl -ne 'BEGIN { $re = shift } s{"(?:[^"\\]|\\.)*"}{""}g; s{//.*}{}; print "$ARGV:$.: $_" if /$re/; close ARGV if eof' "$pattern"
}

# The classes, structs and enums that headers in the folders define (not those they only name).
defined_types() {
    grep -rhoE "^(class|struct|enum class|enum) +[A-Za-z_][A-Za-z0-9_]*( +final)?( *[:{]|$)" --include=*.h "$@" |
        sed -E 's/^(class|struct|enum class|enum) +//; s/[ :{].*//' | sort -u
}

forbid_names() {  # forbid_names "DEFINING FOLDERS" FOLDER... : no code in the folders names their types
    local names hits
    names=$(defined_types $1 | paste -sd'|')
    shift
    if [ -z "$names" ]; then
        echo "no types defined in the folders above: the rule would hold for nothing"
        status=1
        return
    fi
    hits=$(code_naming "\\b(?:$names)\\b" "$@")
    if [ -n "$hits" ]; then
        echo "$hits"
        status=1
    fi
}

# The logic, from the bottom: encoding, then platform, then cd, state and text, then formats,
# then recovery; none of it knows Qt or a window.
forbid 'Q[A-Za-z]*[/\">]|qt[A-Za-z]*/|q[a-z]+\.h|widgets/|frame/|editor/|dialogs/|cdplayer/|help/' encoding platform cd state formats text recovery
forbid 'platform/|cd/|state/|text/|formats/|recovery/' encoding
forbid 'cd/|state/|text/|formats/|recovery/' platform
forbid 'state/|text/|formats/|recovery/' cd
forbid 'cd/|formats/|recovery/' state text
forbid 'cd/|recovery/' formats
forbid 'cd/' recovery
forbid 'frame/|editor/|dialogs/|cdplayer/|help/' widgets
forbid 'frame/' editor dialogs cdplayer help

# Nor does the logic name Qt's types, macros or integer names.
core='encoding platform cd state formats text recovery'
hits=$(code_naming '\bQ[A-Z][A-Za-z]*\b|\bQt::|\bQ_[A-Z]+|\bq(?:u?int(?:8|16|32|64)|sizetype|real)\b' $core)
if [ -n "$hits" ]; then
    echo "$hits"
    status=1
fi
# The ground speaks of no room's type; no room of the frame's.
forbid_names 'editor dialogs frame cdplayer help' widgets
forbid_names 'frame' editor dialogs cdplayer help
exit $status
