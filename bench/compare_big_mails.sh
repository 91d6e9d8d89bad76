#!/usr/bin/env bash
# Big mails in the program beside a bare QPlainTextEdit, each run a process of its own (so that
# its peak memory is its own), ours and bare in turn, RUNS pairs (3 unless given); prints each
# figure's ratio ours / bare as min / median / max over the pairs. Run by hand:
#   bench/compare_big_mails.sh open [MB]        a realistic mail (50 MB unless given)
#   bench/compare_big_mails.sh line             one line of 1 MB
#   bench/compare_big_mails.sh long-lines       lines of 100 KB, 1 MB, 10 MB without spaces, each
#                                               beside the same line with spaces, and KEYS (5)
#                                               keystrokes in it (a bare control is no yardstick
#                                               here: without spaces it takes minutes)
#   bench/compare_big_mails.sh limit [MB]       57-byte lines at the size limit (512 MB), memory
#   bench/compare_big_mails.sh start            start to an answering frame, Splash at Start off
#   bench/compare_big_mails.sh copies [MB]      57-byte lines (512 MB unless given): memory while
#                                               a keystroke's recovery copy is written, and while
#                                               the copy is offered and opened at a start
# Needs big_mail_tool built (BUILD_DIR, default build-bench, built as Release).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${BUILD_DIR:-build-bench}/bench/big_mail_tool
[ -x "$tool" ] || { echo "compare_big_mails: $tool is missing; build first" >&2; exit 1; }
runs=${RUNS:-3}
work=$(mktemp -d /tmp/qv-big-mails.XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME/quondelvane"

# field NAME LINE: the value of NAME=... in a tool's output line.
field() { sed -n "s/.*\b$1=\([0-9.]*\).*/\1/p" <<<"$2"; }

# ratios LABEL FIELD A-VALUES B-VALUES: min / median / max of A[i] / B[i].
ratios() {
  python3 - "$@" <<'PY'
import sys, statistics
label, field, a, b = sys.argv[1], sys.argv[2], sys.argv[3].split(), sys.argv[4].split()
r = sorted(float(x) / float(y) for x, y in zip(a, b))
print(f"{label:42s} {field:14s} ratio min {r[0]:.2f}  median {statistics.median(r):.2f}  max {r[-1]:.2f}"
      f"   (ours {' '.join(a)} | yardstick {' '.join(b)})")
PY
}

# pair LABEL FILE KEYS A-MODE B-MODE [B-FILE]: RUNS runs of each, in turn; ratios of time,
# peak memory and the slowest keystroke.
pair() {
  local label=$1 file=$2 keys=$3 a=$4 b=$5 bfile=${6:-$2} ta="" tb="" ma="" mb="" ka="" kb=""
  for ((i = 0; i < runs; i++)); do
    local la lb
    la=$("$tool" "$a" "$file" "$keys")
    lb=$("$tool" "$b" "$bfile" "$keys")
    ta+="$(field ms "$la") "; tb+="$(field ms "$lb") "
    ma+="$(field peak_mb "$la") "; mb+="$(field peak_mb "$lb") "
    ka+="$(field key_max_ms "$la") "; kb+="$(field key_max_ms "$lb") "
  done
  ratios "$label" time "$ta" "$tb"
  ratios "$label" peak_memory "$ma" "$mb"
  if [ "$keys" -gt 0 ]; then
    ratios "$label" slowest_key "$ka" "$kb"
    echo "$label: slowest keystroke ours (ms): $ka"
  fi
}

case ${1:-open} in
  open)
    "$tool" make-mail "$work/mail.txt" "${2:-50}"
    pair "open ${2:-50} MB mail vs bare setPlainText" "$work/mail.txt" 0 ours bare ;;
  line)
    "$tool" make-line "$work/line.txt" 1000 spaces
    pair "one 1 MB line vs bare setPlainText" "$work/line.txt" 0 ours bare ;;
  long-lines)
    for kb in 100 1000 10000; do
      "$tool" make-line "$work/none.txt" "$kb" none
      "$tool" make-line "$work/spaces.txt" "$kb" spaces
      pair "${kb} KB line without spaces vs with spaces" "$work/none.txt" "${KEYS:-5}" ours ours "$work/spaces.txt"
    done ;;
  limit)
    "$tool" make-limit "$work/limit.txt" "${2:-512}"
    RUNS=${RUNS:-3} pair "${2:-512} MB of 57-byte lines vs bare" "$work/limit.txt" 0 ours bare ;;
  copies)
    "$tool" make-limit "$work/limit.txt" "${2:-512}"
    pair "${2:-512} MB, its copy written, vs bare" "$work/limit.txt" 0 copy-ours bare
    # Each offer adopts the copy and leaves it again when it ends, for the next round.
    pair "${2:-512} MB, its copy offered, vs bare" "" 0 offer-ours bare "$work/limit.txt" ;;
  start)
    : >"$work/empty.txt"
    printf 'splash=0\n' >"$XDG_CONFIG_HOME/quondelvane/quondelvane.conf"
    ta="" tb=""
    for ((i = 0; i < runs; i++)); do
      s=$(date +%s%N); "$tool" start-ours "$work/empty.txt" >/dev/null; e=$(date +%s%N); ta+="$(((e - s) / 1000000)) "
      s=$(date +%s%N); "$tool" start-bare "$work/empty.txt" >/dev/null; e=$(date +%s%N); tb+="$(((e - s) / 1000000)) "
    done
    ratios "start to answering, splash off, vs bare" time_ms "$ta" "$tb" ;;
  *) echo "compare_big_mails: unknown case $1" >&2; exit 2 ;;
esac
