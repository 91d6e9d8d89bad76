// The Width command only inserts line breaks: every piece of a broken line fits W + 1 columns,
// the text comes back when the inserted breaks are taken out, quote lines pass unchanged, and
// a second run has nothing left to break. width_break names the end of each line's first
// piece exactly when the line was broken. With the line-break rules the same holds, except that
// a piece may be narrower; and no line ever has more columns than without them, nor fewer
// breaks.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "text/reformat_width.h"

namespace {

bool is_quote_line(std::u16string_view line) {
    return !line.empty() && (line.front() == u'>' || line.front() == u'\uFF1E');
}

// The columns of a piece as the mail file holds it: a surrogate pair is one character, a lone
// surrogate one of its own.
long columns(std::u16string_view piece) {
    long cols = 0;
    for (size_t i = 0; i < piece.size(); ++i) {
        char32_t c = piece[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < piece.size() && piece[i + 1] >= 0xDC00 && piece[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (piece[i + 1] - 0xDC00);
            ++i;
        }
        cols += qv::width_columns(c);
    }
    return cols;
}

// The input's lines as a file read gives them: CR LF, a lone CR and a lone LF each end one, and
// the text is taken as ending with one more CR LF.
std::vector<std::u16string_view> input_lines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// The next line of the output at pos, which must end with CR LF; pos goes past it.
std::u16string_view output_line(std::u16string_view out, size_t& pos) {
    const size_t end = out.find(u"\r\n", pos);
    FUZZ_CHECK(end != std::u16string_view::npos);
    const std::u16string_view line = out.substr(pos, end - pos);
    pos = end + 2;
    return line;
}

size_t line_count(std::u16string_view out) {
    size_t n = 0;
    for (size_t pos = 0; (pos = out.find(u"\r\n", pos)) != std::u16string_view::npos; pos += 2) ++n;
    return n;
}

void check(std::u16string_view text, int W, bool line_rules) {
    const std::u16string out = qv::reformat_width(text, W, line_rules);
    const std::u16string_view rest(out);
    size_t pos = 0;
    for (std::u16string_view line : input_lines(text)) {
        if (is_quote_line(line)) {
            FUZZ_CHECK(output_line(rest, pos) == line);
            continue;
        }
        // The pieces, joined, are the line; all but the last were closed at W or W + 1 columns.
        std::u16string joined;
        const size_t first_break = qv::width_break(line, W, line_rules);
        do {
            const std::u16string_view piece = output_line(rest, pos);
            if (joined.empty()) {
                FUZZ_CHECK(first_break == (piece.size() == line.size() ? std::u16string_view::npos : piece.size()));
            }
            const long cols = columns(piece);
            FUZZ_CHECK(cols <= long{W} + 1);
            FUZZ_CHECK(piece.size() <= line.size() - joined.size());
            FUZZ_CHECK(!piece.empty() || line.empty());
            joined.append(piece);
            if (joined.size() < line.size() && !line_rules) FUZZ_CHECK(cols >= W);
        } while (joined.size() < line.size());
        FUZZ_CHECK(joined == line);
    }
    FUZZ_CHECK(pos == out.size());

    FUZZ_CHECK(qv::reformat_width(out, W, line_rules) == out + u"\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int W = data[0] >= 240 ? 32767 : 1 + data[0] % 200;
    std::u16string text((size - 1) / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data + 1, text.size() * 2);
    check(text, W, false);
    check(text, W, true);
    FUZZ_CHECK(line_count(qv::reformat_width(text, W, true)) >= line_count(qv::reformat_width(text, W)));
    return 0;
}
