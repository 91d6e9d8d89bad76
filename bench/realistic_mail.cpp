// realistic_mail SIZE_MB OUT: a mail body of about SIZE_MB million bytes of code page 932 with
// CR LF, as people write them: by bytes about 68 % kanji and kana (with their punctuation),
// 5 % half-width katakana and 26 % ASCII words; one line in ten a quote line; lines of 20 to 221
// columns. The same seed gives the same file, so runs on different days compare.
#include "encoding/cp932.h"

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::vector<std::u16string> japanese = {
    u"今日", u"は", u"先日", u"の", u"件", u"ですが", u"、", u"。", u"資料", u"を", u"拝見", u"しました", u"「", u"」",
    u"ありがとう", u"ございます", u"会議", u"について", u"ご", u"連絡", u"いたします", u"よろしく", u"お願い",
    u"コーヒー", u"ちょっと", u"しょう", u"来週", u"火曜日", u"午後", u"（", u"）", u"東京", u"大阪", u"写真",
    u"旅行", u"楽しみ", u"に", u"して", u"います", u"が", u"で", u"と", u"も", u"々", u"ー", u"っ", u"ゃ", u"！", u"？"};
const std::vector<std::u16string> katakana = {u"ｶﾀｶﾅ", u"ﾒｰﾙ", u"ｺﾝﾆﾁﾊ", u"｡", u"､", u"ｹﾞﾝｷ", u"ﾃﾞｽ", u"ｯ", u"ｼｮｳ"};
const std::vector<std::u16string> ascii = {u"the ", u"meeting ", u"Tokyo ", u"1998/03/14 ", u"12:00 ", u"CD ",
                                           u"agenda, ", u"riverbank ", u"figures ", u"March. ", u"please ", u"(see) "};

}  // namespace

int main(int argc, char** argv) {
    long size_mb = 0;
    if (argc != 3 || std::from_chars(argv[1], argv[1] + std::string_view(argv[1]).size(), size_mb).ec != std::errc{} ||
        size_mb < 1) {
        std::fprintf(stderr, "usage: realistic_mail SIZE_MB OUT\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    std::mt19937 rng(1998);
    // Weights in pieces that give the shares in bytes: a Japanese piece averages about 4 bytes,
    // a katakana piece 3, an ASCII piece 7.
    std::discrete_distribution<int> kind({68.0 / 4, 5.0 / 3, 26.0 / 7});
    std::uniform_int_distribution<int> columns(20, 221);
    std::uniform_int_distribution<int> tenth(0, 9);
    const size_t target = static_cast<size_t>(size_mb) * 1'000'000;
    size_t written = 0;
    std::string bytes;
    while (written < target) {
        bytes.clear();
        if (tenth(rng) == 0) bytes += qv::encode_cp932(rng() % 2 ? u">" : u"＞");
        const size_t want = static_cast<size_t>(columns(rng));
        while (bytes.size() < want) {
            const int k = kind(rng);
            const auto& set = k == 0 ? japanese : k == 1 ? katakana : ascii;
            bytes += qv::encode_cp932(set[rng() % set.size()]);
        }
        bytes += "\r\n";
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        written += bytes.size();
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
