/*
 * Tests reformat_width_stream, which reformats a file's bytes as they arrive, against whole(),
 * which decodes, reformats and encodes the complete file. The stream is driven in two ways:
 * taken_at_once hands over all bytes through take_lines and finish, and streamed goes through run
 * with small reads. Inputs range from chosen edge cases over all byte pairs to random bytes, and
 * part of them run with AVX2 both allowed and forbidden. The last tests cover the size of the
 * buffer, the count of bad bytes and a write that fails.
 */
#include "text/reformat_width_stream.h"

#include "formats/plain_text.h"
#include "encoding/cp932.h"
#include "text/reformat_width.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

// The file read whole, reformatted whole and written whole: the stream works on the bytes
// alone and must give exactly this.
std::string whole(std::string_view bytes, int W, bool line_rules = false) {
    // The line rules are passed on, so the same function serves as measure with and without them.
    return encode_cp932(reformat_width(plain_text(decode_cp932(bytes)), W, line_rules));
}

// take_lines may leave a tail unused, and finish must get it, last of all. The bad bytes are
// counted after finish so that those in the tail are included.
std::string taken_at_once(std::string_view bytes, int W, bool line_rules, size_t* bad = nullptr) {
    reformat_width_stream stream(W, line_rules);
    std::string out;
    const size_t used = stream.take_lines(bytes, out);
    stream.finish(bytes.substr(used), out);
    if (bad) *bad = stream.bad_bytes();
    return out;
}

// The bytes through run(), as reflow_file reads a file: a buffer of `part` bytes, and reads of
// at most `part` bytes. Each run of output must stay as it was until the next write returns
// (reflow_file writes it meanwhile), and the last write has no bytes.
std::string streamed(std::string_view bytes, int W, size_t part, size_t* bad = nullptr, bool line_rules = false) {
    // last_run is a view into memory the stream owns, last_copy the bytes it showed when it was
    // written. If the two differ later, the stream reused that memory too early.
    reformat_width_stream stream(W, line_rules);
    std::string out;
    std::string_view last_run;
    std::string last_copy;
    size_t pos = 0;
    const bool complete = stream.run(
        part,
        [&](char* buffer, size_t size) {
            // At the end of the bytes n is 0, which tells run that the input is finished.
            size_t n = std::min({size, part, bytes.size() - pos});
            std::memcpy(buffer, bytes.data() + pos, n);
            pos += n;
            return n;
        },
        [&](std::string_view written) {
            // Compares the previous run, not the present one. Since the closing write is empty,
            // even the last run with bytes gets this check.
            EXPECT_EQ(last_run, last_copy);
            last_run = written;
            last_copy = written;
            out += written;
            return true;
        });
    EXPECT_TRUE(complete);
    EXPECT_TRUE(last_run.empty());
    if (bad) *bad = stream.bad_bytes();
    return out;
}

std::string sjis(std::u16string_view text) { return encode_cp932(text); }

TEST(ReformatWidthStream, GivesWhatTheWholeFileGivesHoweverTheBytesArrive) {
    // 603 bytes, two for each kanji, so the line crosses the end of a part many times at every
    // size below but the last.
    const std::string long_line = sjis(std::u16string(300, u'漢') + u"abc");
    const std::vector<std::pair<const char*, std::string>> inputs = {
        {"empty file", ""},
        {"one line without a line end", sjis(u"abcdefghijklmnopqrstuvwxyz")},
        {"CR LF lines ending with one", sjis(u"abcdefghijkl\r\nあいうえおかきく\r\n")},
        {"empty lines, also at the start and the end", sjis(u"\r\n\r\nabc\r\n\r\n\r\n")},
        {"quote lines", sjis(u">0123456789abcdef\r\n＞漢字漢字漢字漢字漢字漢字\r\n >not a quote line at all\r\n")},
        {"lone CR and lone LF", sjis(u"abc\rdefghijklmnop\nqrs\r\r\n\n\rtuv")},
        {"a lone CR at the very end", sjis(u"abcdefghijklmn\r")},
        {"an LF after a CR LF", sjis(u"ab\r\n\nc")},
        {"half-width katakana and double-byte straddles", sjis(u"123456789あｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿ\r\n123456789ああ")},
        {"a line far longer than a part", long_line + "\r\n" + long_line},
        {"bytes that are no code page 932", std::string("ab\x81\r\ncd\xFF\xA0" "e\x82") },
        {"a lead byte cut off by the end of the file", std::string("abcdefghijk\x88")},
        {"codes that come back as another code", std::string("\xFA\x40\xED\x40\x87\x90\r\n")},
    };
    for (const auto& [what, bytes] : inputs) {
        for (int W : {1, 2, 10, 11, 60}) {
            const std::string expected = whole(bytes, W);
            // Parts of one byte separate every CR from its LF and every lead byte from its trail
            // byte. The last size takes the file in one read, and the + 1 keeps it above 0 for the
            // empty file.
            for (size_t part : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, bytes.size() + 1})
                ASSERT_EQ(streamed(bytes, W, part), expected) << what << ", W = " << W << ", parts of " << part;
        }
    }
}

TEST(ReformatWidthStream, GivesWhatTheWholeFileGivesOnRandomFiles) {
    // Neighbouring pieces can join into something new: \r and \n drawn in turn make a CR LF, and
    // \x81 before a makes one double-byte character.
    static const std::vector<std::string> pieces = {
        "a", "b", " ", "the quick brown fox ", sjis(u"あ"), sjis(u"漢字"), sjis(u"ｱ"), ">", sjis(u"＞"),
        "\r\n", "\r\n", "\r", "\n", "?", "\x81", "\xA0"};
    std::mt19937 rng(1998);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    for (int round = 0; round < 150; ++round) {
        std::string bytes;
        for (int i = 0; i < round * 4; ++i) bytes += pieces[pick(rng)];
        for (int W : {1, 3, 10, 60}) {
            const std::string expected = whole(bytes, W);
            for (size_t part : {size_t{1}, size_t{5}, size_t{100}})
                ASSERT_EQ(streamed(bytes, W, part), expected) << "round " << round << ", W = " << W << ", parts of " << part;
        }
    }
}

// Each test of the bytes runs with the widest reading the processor has, and with SSE2 alone.
class ReformatWidthStreamReading : public ::testing::TestWithParam<bool> {
protected:
    // allow_avx2 is static and so holds for the whole process; without the reset in TearDown,
    // later tests would also run with SSE2 alone.
    void SetUp() override { reformat_width_stream::allow_avx2(GetParam()); }
    void TearDown() override { reformat_width_stream::allow_avx2(true); }
};

// The parameter is the value given to allow_avx2, and the names make a failing way visible in the
// test's name.
INSTANTIATE_TEST_SUITE_P(BothWays, ReformatWidthStreamReading, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "widest" : "sse2"; });

TEST_P(ReformatWidthStreamReading, EveryBytePairGivesWhatDecodingAndEncodingGive) {
    // Each pair of bytes between ASCII, before a lead byte, and cut by a line end: boundaries,
    // bad bytes, codes written back in the other code, and breaks beside each of them.
    for (int lead = 0; lead < 256; ++lead) {
        std::string bytes;
        for (int trail = 0; trail < 256; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            // The \x88 is a lead byte and may take the pair's first byte as its trail, leaving the
            // second to be read alone: with lead 0x9F, 88 9F is 亜. The pair after the CR LF starts
            // a line and meets the a of the next round, or the end of the file after the last.
            bytes += "a" + pair + "b" + pair + pair + "\x88" + pair + "\r\n" + pair;
        }
        for (int W : {1, 2, 3, 60, 100})
            for (bool rules : {false, true}) {
                size_t bad = 0;
                const std::string out = taken_at_once(bytes, W, rules, &bad);
                ASSERT_EQ(out, whole(bytes, W, rules)) << "lead " << lead << ", W = " << W << ", rules " << rules;
                std::u16string ignored;
                // append_decoded_cp932 returns the number of bad bytes, which the stream must
                // match; the decoded text itself is not needed.
                ASSERT_EQ(bad, append_decoded_cp932(ignored, bytes)) << "lead " << lead;
            }
    }
}

TEST_P(ReformatWidthStreamReading, HostileAndRandomFilesGiveWhatDecodingAndEncodingGive) {
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> byte(0, 255);
    static const std::vector<std::string> pieces = {
        "a", "Z", "9", " ", sjis(u"あ"), sjis(u"。"), sjis(u"「"), sjis(u"」"), sjis(u"ー"), sjis(u"っ"), sjis(u"ｯ"),
        sjis(u"ﾞ"), sjis(u"漢字"), sjis(u"＞"), ">", "\r\n", "\r", "\n", "\x81", "\xA0", "\xFF", "\xFA\x40",
        "\xED\x40", "\x87\x90", "riverbank "};
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const int length = round % 120;
        // Every third round draws raw bytes, which are mostly nonsense as text; the others draw
        // pieces, so that line ends, quote marks and ruled characters turn up often enough.
        for (int i = 0; i < length; ++i) bytes += round % 3 == 0 ? std::string(1, static_cast<char>(byte(rng))) : pieces[pick(rng)];
        for (int W : {1, 2, 3, 60, 100})
            for (bool rules : {false, true}) {
                ASSERT_EQ(taken_at_once(bytes, W, rules), whole(bytes, W, rules)) << "round " << round << ", W = " << W;
                // Parts of 7 bytes put the cuts at changing places within characters and words.
                ASSERT_EQ(streamed(bytes, W, 7, nullptr, rules), whole(bytes, W, rules))
                    << "round " << round << ", W = " << W << ", rules " << rules;
            }
    }
}

TEST(ReformatWidthStream, ALineFarLongerThanItsPartStreamsInBoundedMemory) {
    // One line of some 600 KB, with bad bytes, codes written back in the other code and a lead
    // byte before the part's end here and there; as a quote line too.
    std::mt19937 rng(7);
    static const std::vector<std::string> pieces = {"abc ", sjis(u"漢字、"), sjis(u"ｱｲ"), sjis(u"「かな」。"), "\x81", "\xFA\x40", "\xFF"};
    // The first four pieces are valid text and the last three are not, or come back as another
    // code. Of each 5000 bytes the first 4000 draw only from the four and the rest from all, so
    // long clean stretches alternate with mixed ones.
    std::string line;
    while (line.size() < 600000) line += pieces[rng() % (line.size() % 5000 < 4000 ? 4 : pieces.size())];
    // The quote line is followed by abc to show that ordinary breaking resumes after it. The
    // widths include one far above the part size, where a single piece is longer than a part.
    for (const std::string& bytes : {line, ">" + line + "\r\nabc", line + "\r\n" + line})
        for (int W : {1, 60, 32767})
            for (bool rules : {false, true}) {
                const size_t part = 1000;
                reformat_width_stream stream(W, rules);
                std::string out;
                size_t pos = 0, largest_read = 0, written_before_end = 0;
                stream.run(
                    part,
                    [&](char* buffer, size_t size) {
                        // The size offered to the reader shows how large a buffer the stream
                        // keeps, whether or not the read fills it.
                        largest_read = std::max(largest_read, size);
                        const size_t n = std::min({size, part, bytes.size() - pos});
                        std::memcpy(buffer, bytes.data() + pos, n);
                        pos += n;
                        return n;
                    },
                    [&](std::string_view written) {
                        // Counts only output written while input is still unread. A stream that
                        // held the line back until its end would leave this near 0.
                        if (pos < bytes.size()) written_before_end += written.size();
                        out += written;
                        return true;
                    });
                ASSERT_EQ(out, whole(bytes, W, rules)) << "W = " << W << ", rules " << rules;
                // The buffer holds a part, or a few pieces when they are longer; the output
                // leaves as the line comes in.
                EXPECT_LE(largest_read, 4 * std::max<size_t>(part, W)) << "W = " << W;
                EXPECT_GT(written_before_end, bytes.size() / 2) << "W = " << W;
            }
}

TEST(ReformatWidthStream, KeepsAndCountsTheBytesThatAreNoCodePage932) {
    size_t bad = 0;
    // The \x81 is a lead byte, but CR cannot be its trail, so it stays as one bad byte and the CR
    // LF still ends the line. With \xFF that makes two.
    EXPECT_EQ(streamed("ab\x81\r\ncd\xFF", 10, 3, &bad), "ab\x81\r\ncd\xFF\r\n");
    EXPECT_EQ(bad, 2u);
    // Each takes one column.
    EXPECT_EQ(streamed("\x80\x80\x80\x80\x80", 4, 2, &bad), "\x80\x80\x80\x80\r\n\x80\r\n");
    EXPECT_EQ(bad, 5u);
    // The text already ends with CR LF, so one more is added. The count is 0 although bad held 5
    // before, as each call sets it anew.
    EXPECT_EQ(streamed(sjis(u"漢字\r\n"), 10, 1, &bad), sjis(u"漢字\r\n\r\n"));
    EXPECT_EQ(bad, 0u);
}

TEST(ReformatWidthStream, AFailedWriteStopsTheRun) {
    const std::string bytes(100000, 'a');
    size_t pos = 0, writes = 0;
    reformat_width_stream stream(60);
    const bool complete = stream.run(
        1000,
        [&](char* buffer, size_t size) {
            size_t n = std::min(size, bytes.size() - pos);
            std::memcpy(buffer, bytes.data() + pos, n);
            pos += n;
            return n;
        },
        [&](std::string_view) {
            // The input would fill many parts, so a run that ignored the failure would write
            // again, and even the closing empty write would raise the count above 1.
            ++writes;
            return false;
        });
    EXPECT_FALSE(complete);
    EXPECT_EQ(writes, 1u);
}

}  // namespace
}  // namespace qv
