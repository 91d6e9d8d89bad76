#!/usr/bin/env bash
# reflow_file's peak memory on one long line beside the same bytes in short lines: the realistic
# mail of realistic_mail, and the same mail with its line ends taken out (one line of SIZE_MB).
# Each run is a process of its own, so each peak (the largest resident size, from
# /usr/bin/time) is its own. Run by hand:
#   bench/reflow_memory.sh [SIZE_MB] [WIDTH] [ROUNDS]      (150, 60 and 3 unless given)
# Needs reflow_file and realistic_mail built (BUILD_DIR, default build) and /usr/bin/time.
# BASELINE=PATH measures another reflow_file (an older build) in the same rounds as well.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-150}
width=${2:-60}
rounds=${3:-3}
build_dir=${BUILD_DIR:-build}
reflow=$build_dir/tools/reflow_file
for tool in "$reflow" "$build_dir/bench/realistic_mail" /usr/bin/time; do
  [ -x "$tool" ] || { echo "reflow_memory: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/reflow_memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build_dir/bench/realistic_mail" "$size_mb" "$work/short.txt"
tr -d '\r\n' <"$work/short.txt" >"$work/long.txt"

peak_kb() {  # runs reflow_file ($1) on $2, prints its peak resident size in KB
  /usr/bin/time -f %M -o "$work/peak" "$1" "$width" "$2" "$work/out.txt" 2>/dev/null
  cat "$work/peak"
}
tools=("$reflow")
[ -n "${BASELINE:-}" ] && tools+=("$BASELINE")
for r in $(seq "$rounds"); do
  for tool in "${tools[@]}"; do
    name=reflow_file
    [ "$tool" != "$reflow" ] && name=baseline
    s=$(peak_kb "$tool" "$work/short.txt")
    l=$(peak_kb "$tool" "$work/long.txt")
    printf 'round %d, %-11s short lines %8d KB, one line %8d KB, one line / short lines %6.2f\n' \
      "$r" "$name:" "$s" "$l" "$(echo "$l / $s" | bc -l)"
  done
done
echo "Input: $(wc -c <"$work/short.txt") bytes in short lines, $(wc -c <"$work/long.txt") bytes in one line, width $width"
