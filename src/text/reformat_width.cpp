#include "text/reformat_width.h"

#include "platform/cp932.h"
#include "platform/utf16.h"
#include "text/text_primitives.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qv {
namespace {

bool is_line_end(char16_t c) { return c == u'\r' || c == u'\n'; }

// The columns of every UTF-16 unit, built once and looked up inline: a call per character
// would cost as much as the rest of the loop. CR, LF and the surrogates, which the loop must
// look at more closely, are marked `special` instead.
using column_table = std::array<std::uint8_t, 0x10000>;
constexpr std::uint8_t special = 3;

const column_table& column_widths() {
    static const column_table table = [] {
        column_table t{};
        for (char32_t c = 0; c < t.size(); ++c) t[c] = static_cast<std::uint8_t>(width_columns(c));
        for (char32_t c = 0xD800; c <= 0xDFFF; ++c) t[c] = special;
        t[u'\r'] = t[u'\n'] = special;
        return t;
    }();
    return table;
}

// Whether U+0020..U+007F all take one column, as they do in code page 932: then eight of them
// are counted at once.
bool printable_ascii_one_column(const column_table& columns) {
    for (char16_t c = 0x20; c < 0x80; ++c)
        if (columns[c] != 1) return false;
    return true;
}

// Eight UTF-16 units at p, all in U+0020..U+007F. Without SSE2: below U+0080, and each
// reaching U+0080 when U+0060 is added (which cannot carry into the next unit).
bool printable_ascii8(const char16_t* p) {
#ifdef __SSE2__
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
    const __m128i below_80 = _mm_cmpeq_epi16(high, _mm_setzero_si128());
    const __m128i from_20 = _mm_cmpgt_epi16(units, _mm_set1_epi16(0x1F));  // signed, right below U+0080
    return _mm_movemask_epi8(_mm_and_si128(below_80, from_20)) == 0xFFFF;
#else
    std::uint64_t w[2];
    std::memcpy(w, p, sizeof w);
    constexpr std::uint64_t high = 0xFF80FF80FF80FF80u, lift = 0x0060006000600060u, bit = 0x0080008000800080u;
    return ((w[0] | w[1]) & high) == 0 && ((w[0] + lift) & (w[1] + lift) & bit) == bit;
#endif
}

class width_breaker {
public:
    width_breaker(std::u16string& R, std::u16string_view text, int W)
        : R_(R), text_(text), W_(W), columns_(column_widths()), ascii_fast_(printable_ascii_one_column(columns_)) {}

    // The line that starts at `start`, to R with its CR LF; gives where the line ends (at a
    // CR, an LF or the end of the text).
    size_t line(size_t start) {
        if (start < text_.size() && (text_[start] == u'>' || text_[start] == u'\uFF1E')) return quote_line(start);
        return break_line(start);
    }

private:
    size_t quote_line(size_t start) {
        size_t i = start;
        while (i < text_.size() && !is_line_end(text_[i])) ++i;
        R_.append(text_.substr(start, i - start));
        R_.append(crlf);
        return i;
    }

    // Pieces P = text[piece, i) of width w, each closed as soon as w reaches W.
    size_t break_line(size_t start) {
        const size_t n = text_.size();
        const char16_t* t = text_.data();
        size_t piece = start, i = start;
        // w <= W - 1 before a character is added, so w <= W + 1 after: 64 bits hold W + 1 for
        // every int W, 32767 included.
        std::int64_t w = 0;
        for (;;) {
            // While w + 2 < W no character can close the piece, nor can the line's last one:
            // count those without the checks. CR, LF and surrogates stop the run.
            if (ascii_fast_) {
                while (w + 8 < W_ && n - i >= 8 && printable_ascii8(t + i)) {
                    w += 8;
                    i += 8;
                }
            }
            while (w + 2 < W_ && i < n) {
                std::uint8_t c = columns_[t[i]];
                if (c == special) break;
                w += c;
                ++i;
            }
            if (i == n || is_line_end(t[i])) break;

            // One character with every check: a surrogate pair is one character, and one that
            // code page 932 cannot hold takes the one column of its "?".
            size_t units = 1;
            int cols = columns_[t[i]];
            if (cols == special) {
                cols = 1;
                if (is_high_surrogate(t[i]) && i + 1 < n && is_low_surrogate(t[i + 1])) units = 2;
            }
            w += cols;
            i += units;
            const bool last_position = i == n || is_line_end(t[i]);
            if (last_position && (w == W_ || w == std::int64_t{W_} + 1)) {
                R_.append(text_.substr(piece, i - piece));
                piece = i;
                w = 0;
            } else if (w >= W_) {
                R_.append(text_.substr(piece, i - piece));
                R_.append(crlf);
                piece = i;
                w = 0;
            }
        }
        R_.append(text_.substr(piece, i - piece));
        R_.append(crlf);
        return i;
    }

    std::u16string& R_;
    std::u16string_view text_;
    const int W_;
    const column_table& columns_;
    const bool ascii_fast_;
};

}  // namespace

int width_columns(char32_t c) { return cp932_length(c) == 2 ? 2 : 1; }

std::u16string reformat_width(std::u16string_view text, int width) {
    const int W = std::max(width, 1);
    std::u16string R;
    // A piece holds at least W / 2 characters, rounded up, so at most this many breaks come in.
    const size_t least_piece = static_cast<size_t>(W / 2 + W % 2);
    R.reserve(text.size() + crlf.size() * (text.size() / least_piece + 1));

    // The text is taken as if written with one CR LF more and read back line by line: those
    // lines are the text's own (CR LF, a lone CR and a lone LF each end one), and one empty
    // line more when the text is empty or already ends with a line end.
    width_breaker breaker(R, text, W);
    size_t pos = 0;
    while (pos < text.size()) {
        pos = breaker.line(pos);
        // Past the line end: CR LF, a lone CR or a lone LF.
        if (pos < text.size() && text[pos] == u'\r') {
            ++pos;
            if (pos < text.size() && text[pos] == u'\n') ++pos;
        } else if (pos < text.size()) {
            ++pos;  // an LF
        }
    }
    if (text.empty() || is_line_end(text.back())) breaker.line(text.size());
    return R;
}

size_t reformatted_position(std::u16string_view before, std::u16string_view after, size_t pos) {
    pos = std::min(pos, before.size());
    size_t i = 0, j = 0;
    // Every unit of `before` comes again in `after`, in order; what comes between is an
    // inserted CR LF.
    while (i < before.size() && j < after.size()) {
        if (before[i] == after[j]) {
            if (i == pos) return j;
            ++i;
            ++j;
        } else {
            j += 2;
        }
    }
    return std::min(j, after.size());
}

}  // namespace qv
