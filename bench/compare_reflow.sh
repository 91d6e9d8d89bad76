#!/usr/bin/env bash
# Times reflow_file beside fold and nkf on one generated code page 932 file with CR LF line ends
# and prints the throughput of each and its ratio to reflow_file. Run by hand, not by the tests:
#   bench/compare_reflow.sh [SIZE_MB] [WIDTH]      (20 and 60 unless given)
# Needs reflow_file built (BUILD_DIR, default build); installs hyperfine and nkf when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-20}
width=${2:-60}
build_dir=${BUILD_DIR:-build}
reflow=$build_dir/tools/reflow_file
[ -x "$reflow" ] || { echo "compare_reflow: $reflow is missing; build first (scripts/build)" >&2; exit 1; }

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v nkf >/dev/null || missing+=(nkf)
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "Installing for this measurement: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
in=$work/in.txt

# A block of mail lines: Japanese, half-width katakana, ASCII, blanks, empty lines and about
# 12% quote lines, most of them longer than the width. Repeated up to the size, in whole lines.
cat >"$work/block.utf8" <<'LINES'
今日は、先日お送りいただいた資料を拝見しました。とても分かりやすく、社内でも好評でした。ありがとうございます。
来週の打ち合わせですが、火曜日の午後二時からでいかがでしょうか。場所は本社三階の会議室を予定しています。
>先日の件、よろしくお願いします。資料は添付ファイルでお送りしますので、ご確認ください。何かあればご連絡を。
ｶﾀｶﾅﾉﾒｰﾙﾓｱﾘﾏｽ｡ｺﾝﾆﾁﾊ､ｹﾞﾝｷﾃﾞｽｶ｡ｺﾁﾗﾊﾐﾅｹﾞﾝｷﾃﾞｽ｡ﾏﾀﾚﾝﾗｸｼﾏｽ｡ﾖﾛｼｸｵﾈｶﾞｲｼﾏｽ｡ｻﾖｳﾅﾗ｡
The meeting has been moved to Tuesday at 2 p.m.; please bring the printed agenda and the figures for March.

ＣＤプレーヤーの設定を変えました。音量は７０％、リピートは「オン」です。（詳しくは別紙を参照のこと）
Mixed text: 東京 Tokyo, 大阪 Osaka, 名古屋 Nagoya, and ﾊﾝｶｸ katakana in one line, 1998/03/14 12:00.
＞引用の行です。ここは折り返さずにそのまま残します。長くても、短くても、そのまま残ります。はい。
short line
 >a blank first makes this an ordinary line that is broken like any other one when it grows long enough
返事が遅くなってすみません。旅行に出ていました。写真をたくさん撮ったので、今度お見せしますね。楽しみに。
ASCII only: the quick brown fox jumps over the lazy dog, again and again, until the line is long enough.
★☆○●◎◇◆□■△▲▽▼※〒→←↑↓〓∈∋⊆⊇⊂⊃∪∩∧∨￢⇒⇔∀∃∠⊥⌒∂∇≡≒≪≫√∽∝∵∫∬‰♯♭♪†‡¶◯
>> nested quote: ASCII text that a reply keeps as it was, even though it is far wider than the width.
よろしくお願いします。
LINES
block_bytes=$(iconv -f UTF-8 -t CP932 "$work/block.utf8" | wc -c)
repeats=$(( (size_mb * 1000000 + block_bytes - 1) / block_bytes ))
for _ in $(seq "$repeats"); do cat "$work/block.utf8"; done | iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >"$in"
bytes=$(wc -c <"$in")
echo "Input: $bytes bytes of code page 932 text, CR LF, width $width"

hyperfine --warmup 2 --runs 10 --style basic --export-csv "$work/times.csv" \
  -n reflow_file "$reflow $width $in $work/reflow.out" \
  -n "fold -w $width" "fold -w $width $in >$work/fold.out" \
  -n "fold -b -w $width" "fold -b -w $width $in >$work/foldb.out" \
  -n "nkf -f$width" "nkf -Ss -x -Lw -f$width $in >$work/nkf.out" \
  -n "iconv decode" "iconv -f CP932 -t UTF-16LE $in >/dev/null" \
  -n cat "cat $in >/dev/null" >/dev/null

echo
printf '%-16s %10s %10s %12s\n' command "mean ms" "MB/s" "time ratio"
reflow_mean=$(awk -F, 'NR > 1 && $1 == "reflow_file" { print $2 }' "$work/times.csv")
awk -F, -v bytes="$bytes" -v ref="$reflow_mean" 'NR > 1 {
  printf "%-16s %10.1f %10.1f %11.2fx\n", $1, $2 * 1000, bytes / $2 / 1e6, $2 / ref
}' "$work/times.csv"
echo "(time ratio: the command's mean time over reflow_file's; above 1 means slower than reflow_file)"

echo
echo "Checks on the outputs:"
# reflow_file only inserts CR LF; taking every line end out of both files must leave the same bytes.
if cmp -s <(tr -d '\r\n' <"$in") <(tr -d '\r\n' <"$work/reflow.out"); then
  echo "  reflow_file: only line breaks inserted"
else
  echo "  reflow_file: CHANGED CHARACTERS"
fi
for f in reflow fold foldb nkf; do
  if iconv -f CP932 -t UTF-8 "$work/$f.out" >/dev/null 2>&1; then v="valid code page 932"; else v="INVALID code page 932 (split characters)"; fi
  bare_lf=$(grep -c $'[^\r]$' "$work/$f.out" || true)
  echo "  $f: $v; $bare_lf lines end in a bare LF"
done
