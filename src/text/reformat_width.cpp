#include "text/reformat_width.h"

#include "encoding/cp932.h"
#include "encoding/utf16.h"
#include "text/line_break_rules.h"
#include "text/crlf.h"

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

// The column table and whether printable ASCII may be counted eight at a time, built once.
struct column_rule {
    const column_table& columns = column_widths();
    const bool ascii_fast = printable_ascii_one_column(columns);
};

const column_rule& the_rule() {
    static const column_rule rule;
    return rule;
}

// The text in memory as the line-break rules walk it: a surrogate pair is one character.
struct unit_text {
    const char16_t* t;
    size_t n;
    size_t start;
    size_t before(size_t k) const {
        return k >= start + 2 && is_low_surrogate(t[k - 1]) && is_high_surrogate(t[k - 2]) ? k - 2 : k - 1;
    }
    break_class class_at(size_t k) const {
        if (k >= n) return break_class::other;
        if (is_high_surrogate(t[k]) && k + 1 < n && is_low_surrogate(t[k + 1])) return break_class::other;
        return line_break_class(t[k]);
    }
};

// The one place where Width's rule is applied: the piece of the line that starts at `piece`,
// closed as soon as its width w reaches W, and with the line-break rules moved back to where
// they allow a break. Inline, so reformat_width pays no call per piece.
inline width_piece piece_at(const column_rule& rule, std::u16string_view text, size_t piece, int W, bool line_rules) {
    const size_t n = text.size();
    const char16_t* t = text.data();
    const column_table& columns = rule.columns;
    size_t i = piece;
    // w <= W - 1 before a character is added, so w <= W + 1 after: 64 bits hold W + 1 for
    // every int W, 32767 included.
    std::int64_t w = 0;
    for (;;) {
        // While w + 2 < W no character can close the piece, nor can the line's last one:
        // count those without the checks. CR, LF and surrogates stop the run.
        if (rule.ascii_fast) {
            while (w + 8 < W && n - i >= 8 && printable_ascii8(t + i)) {
                w += 8;
                i += 8;
            }
        }
        while (w + 2 < W && i < n) {
            std::uint8_t c = columns[t[i]];
            if (c == special) break;
            w += c;
            ++i;
        }
        if (i == n || is_line_end(t[i])) return {i, false};

        // One character with every check: a surrogate pair is one character, and one that
        // code page 932 cannot hold takes the one column of its "?".
        size_t units = 1;
        int cols = columns[t[i]];
        if (cols == special) {
            cols = 1;
            if (is_high_surrogate(t[i]) && i + 1 < n && is_low_surrogate(t[i + 1])) units = 2;
        }
        w += cols;
        i += units;
        // A piece that ends its line at W or W + 1 columns takes no break after it; since w
        // is at most W + 1 here, reaching W at the line's last character never breaks.
        const bool last_position = i == n || is_line_end(t[i]);
        if (w >= W) {
            if (line_rules && !last_position) i = ruled_break(unit_text{t, n, piece}, piece, i);
            return {i, !last_position};
        }
    }
}

size_t line_end(std::u16string_view text, size_t i) {
    while (i < text.size() && !is_line_end(text[i])) ++i;
    return i;
}

// Where the next `unit` stands at or after `i`, else the text's end; eight units at a time
// where SSE2 is at hand, since the lines of a whole mail are looked through this way.
size_t find_unit(std::u16string_view text, size_t i, char16_t unit) {
    const size_t n = text.size();
    const char16_t* t = text.data();
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
    for (; n - i >= 8; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted)))
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits))) / 2;
    }
#endif
    while (i < n && t[i] != unit) ++i;
    return i;
}

// The line that starts at `start`, to R with its CR LF; gives where the line ends (at a CR,
// an LF or the end of the text). NOTE: called from one place only, so that it is inlined into
// the loop over the lines: a call per line costs a fifth more on a text of short lines.
size_t put_line(std::u16string& R, const column_rule& rule, std::u16string_view text, size_t start, int W,
                bool line_rules) {
    if (is_quote_line(text.substr(start))) {
        const size_t end = line_end(text, start);
        R.append(text.substr(start, end - start));
        R.append(crlf);
        return end;
    }
    for (size_t piece = start;;) {
        const width_piece p = piece_at(rule, text, piece, W, line_rules);
        R.append(text.substr(piece, p.end - piece));
        R.append(crlf);
        if (!p.broken) return p.end;
        piece = p.end;
    }
}

}  // namespace

int width_columns(char32_t c) { return cp932_length(c) == 2 ? 2 : 1; }

std::int64_t text_columns(std::u16string_view text) {
    const column_table& columns = the_rule().columns;
    std::int64_t w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t c = columns[text[i]];
        if (c != special) {
            w += c;
            continue;
        }
        // CR, LF and surrogates are one column each; a pair is one character.
        ++w;
        if (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) ++i;
    }
    return w;
}

bool is_quote_line(std::u16string_view line) {
    return !line.empty() && (line.front() == u'>' || line.front() == u'\uFF1E');
}

width_piece next_width_piece(std::u16string_view text, size_t start, int width, bool line_rules) {
    return piece_at(the_rule(), text, std::min(start, text.size()), std::max(width, 1), line_rules);
}

size_t width_break(std::u16string_view line, int width, bool line_rules) {
    if (is_quote_line(line)) return std::u16string_view::npos;
    const width_piece first = next_width_piece(line, 0, width, line_rules);
    return first.broken ? first.end : std::u16string_view::npos;
}

std::vector<size_t> width_breaks(std::u16string_view lines, char16_t separator, int width, bool line_rules) {
    const column_rule& rule = the_rule();
    const int W = std::max(width, 1);
    std::vector<size_t> breaks;
    for (size_t start = 0; start <= lines.size();) {
        const size_t end = find_unit(lines, start, separator);
        // The pieces are cut from the text up to the line's end, so their ends are positions in
        // `lines` as they are; a piece also ends at a CR or an LF, which ends the line for Width.
        if (!is_quote_line(lines.substr(start, end - start))) {
            const std::u16string_view line = lines.substr(0, end);
            for (width_piece p{start, true}; p.broken;) {
                p = piece_at(rule, line, p.end, W, line_rules);
                if (p.broken) breaks.push_back(p.end);
            }
        }
        start = end + 1;
    }
    return breaks;
}

std::u16string reformat_width(std::u16string_view text, int width, bool line_rules) {
    const int W = std::max(width, 1);
    std::u16string R;
    // A piece holds at least W / 2 characters, rounded up, so at most this many breaks come in.
    const size_t least_piece = static_cast<size_t>(W / 2 + W % 2);
    R.reserve(text.size() + crlf.size() * (text.size() / least_piece + 1));

    // The text is taken as if written with one CR LF more and read back line by line: those
    // lines are the text's own (CR LF, a lone CR and a lone LF each end one), and one empty
    // line more when the text is empty or already ends with a line end.
    const column_rule& rule = the_rule();
    for (size_t pos = 0;;) {
        pos = put_line(R, rule, text, pos, W, line_rules);
        if (pos == text.size()) break;
        // Past the line end (CR LF, a lone CR or a lone LF), to the next line, which may be the
        // empty one after a final line end.
        pos += text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n' ? 2 : 1;
    }
    return R;
}

}  // namespace qv
