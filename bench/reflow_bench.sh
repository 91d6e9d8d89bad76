#!/usr/bin/env bash
# reflow_file on a realistic mail beside fold -b and beside the floor of a copy that reaches the
# disk, side by side in one run: each round times fold -b -w WIDTH, dd bs=1M conv=fsync (the
# same bytes copied and synced), reflow_file WIDTH and reflow_file --rules WIDTH on the same
# file (whole processes; reflow_file fsyncs and renames its output as always; each command
# replaces its output of the round before), in an order that turns each round, and prints
# min/median/max of the ratios over the rounds. Run by hand:
#   bench/reflow_bench.sh [SIZE_MB] [WIDTH] [ROUNDS]      (50, 60 and 11 unless given)
# Needs reflow_file and realistic_mail built (BUILD_DIR, default build). BASELINE=PATH times
# another reflow_file (an older build) in the same rounds as well.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-50}
width=${2:-60}
rounds=${3:-11}
build_dir=${BUILD_DIR:-build}
reflow=$build_dir/tools/reflow_file
for tool in "$reflow" "$build_dir/bench/realistic_mail"; do
  [ -x "$tool" ] || { echo "reflow_bench: $tool is missing; build first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/reflow_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
in=$work/mail.txt
"$build_dir/bench/realistic_mail" "$size_mb" "$in"
cat "$in" >/dev/null  # in the page cache for every command alike

now() { date +%s%N; }
time_of() {  # runs the command, prints its wall time in ns
  local start end
  start=$(now)
  "$@"
  end=$(now)
  echo $((end - start))
}
run_fold() { fold -b -w "$width" "$in" >"$work/fold.out"; }
run_dd() { dd if="$in" of="$work/dd.out" bs=1M conv=fsync status=none; }
run_plain() { "$reflow" "$width" "$in" "$work/plain.out"; }
run_rules() { "$reflow" --rules "$width" "$in" "$work/rules.out"; }
run_baseline() { "$BASELINE" "$width" "$in" "$work/baseline.out"; }

fold_ms=()
dd_ms=()
plain_ms=()
rules_ms=()
plain_over_fold=()
plain_over_dd=()
rules_over_plain=()
baseline_over_plain=()
for r in $(seq "$rounds"); do
  b=0
  if [ $((r % 2)) -eq 1 ]; then
    f=$(time_of run_fold); d=$(time_of run_dd); p=$(time_of run_plain); q=$(time_of run_rules)
    [ -n "${BASELINE:-}" ] && b=$(time_of run_baseline)
  else
    [ -n "${BASELINE:-}" ] && b=$(time_of run_baseline)
    q=$(time_of run_rules); p=$(time_of run_plain); d=$(time_of run_dd); f=$(time_of run_fold)
  fi
  [ -n "${BASELINE:-}" ] && baseline_over_plain+=("$(echo "$b / $p" | bc -l)")
  printf 'round %d: fold -b %6.1f ms, dd conv=fsync %6.1f ms, reflow_file %6.1f ms, reflow_file --rules %6.1f ms\n' \
    "$r" "$(echo "$f / 1000000" | bc -l)" "$(echo "$d / 1000000" | bc -l)" "$(echo "$p / 1000000" | bc -l)" \
    "$(echo "$q / 1000000" | bc -l)"
  fold_ms+=("$(echo "$f / 1000000" | bc -l)")
  dd_ms+=("$(echo "$d / 1000000" | bc -l)")
  plain_ms+=("$(echo "$p / 1000000" | bc -l)")
  rules_ms+=("$(echo "$q / 1000000" | bc -l)")
  plain_over_fold+=("$(echo "$p / $f" | bc -l)")
  plain_over_dd+=("$(echo "$p / $d" | bc -l)")
  rules_over_plain+=("$(echo "$q / $p" | bc -l)")
done

summary() {  # min/median/max of the numbers given
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "min %.2f, median %.2f, max %.2f", v[1], m, v[NR] }'
}
echo "Input: $(wc -c <"$in") bytes, width $width, $rounds rounds"
echo "Times in ms: fold -b $(summary "${fold_ms[@]}"); dd bs=1M conv=fsync $(summary "${dd_ms[@]}")"
echo "             reflow_file $(summary "${plain_ms[@]}"); reflow_file --rules $(summary "${rules_ms[@]}")"
echo "reflow_file time / fold -b time (below 1: reflow_file is faster): $(summary "${plain_over_fold[@]}")"
echo "reflow_file time / dd bs=1M conv=fsync time:                     $(summary "${plain_over_dd[@]}")"
echo "reflow_file --rules time / reflow_file time:                     $(summary "${rules_over_plain[@]}")"
if [ -n "${BASELINE:-}" ]; then
  echo "baseline time / reflow_file time:                                $(summary "${baseline_over_plain[@]}")"
  cmp -s "$work/baseline.out" "$work/plain.out" && echo "baseline and reflow_file wrote the same bytes" ||
    echo "baseline and reflow_file wrote DIFFERENT bytes"
fi
