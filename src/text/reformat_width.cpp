#include "text/reformat_width.h"

#include "formats/file_statements.h"
#include "platform/cp932.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace qv {
namespace {

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool is_quote_line(std::u16string_view line) {
    return !line.empty() && (line.front() == u'>' || line.front() == u'\uFF1E');
}

// UTF-16 units of the character that starts at i: 2 for a surrogate pair, else 1.
size_t character_units(std::u16string_view line, size_t i) {
    return is_high_surrogate(line[i]) && i + 1 < line.size() && is_low_surrogate(line[i + 1]) ? 2 : 1;
}

using column_table = std::array<std::uint8_t, 0x10000>;

// width_columns for every UTF-16 unit, built once: looked up inline here, where a call per
// character would cost as much as the rest of the loop.
const column_table& column_widths() {
    static const column_table table = [] {
        column_table t{};
        for (char32_t c = 0; c < t.size(); ++c) t[c] = static_cast<std::uint8_t>(width_columns(c));
        return t;
    }();
    return table;
}

// Column width of the character that starts at i and takes `units` UTF-16 units.
int character_columns(const column_table& columns, std::u16string_view line, size_t i, size_t units) {
    return units == 2 ? 1 : columns[line[i]];
}

// One line that is no quote line: pieces P of width w, each closed as soon as w reaches W.
void break_line(std::u16string& R, std::u16string_view L, int W, const column_table& columns) {
    size_t piece_start = 0;  // P is L[piece_start, i)
    // w <= W - 1 before a character is added, so w <= W + 1 after: 64 bits hold W + 1 for
    // every int W, 32767 included.
    std::int64_t w = 0;
    for (size_t i = 0; i < L.size();) {
        size_t units = character_units(L, i);
        w += character_columns(columns, L, i, units);
        i += units;
        bool last_position = i == L.size();
        if (last_position && (w == W || w == std::int64_t{W} + 1)) {
            R.append(L.substr(piece_start, i - piece_start));
            piece_start = i;
            w = 0;
        } else if (w >= W) {
            R.append(L.substr(piece_start, i - piece_start));
            R.append(crlf);
            piece_start = i;
            w = 0;
        }
    }
    R.append(L.substr(piece_start));
    R.append(crlf);
}

void reformat_line(std::u16string& R, std::u16string_view L, int W, const column_table& columns) {
    if (is_quote_line(L)) {
        R.append(L);
        R.append(crlf);
    } else {
        break_line(R, L, W, columns);
    }
}

}  // namespace

int width_columns(char32_t c) { return cp932_length(c) == 2 ? 2 : 1; }

std::u16string reformat_width(std::u16string_view text, int width) {
    const int W = std::max(width, 1);
    std::u16string R;
    // A piece holds at least W / 2 characters, rounded up, so at most this many breaks come in.
    const size_t least_piece = static_cast<size_t>(W / 2 + W % 2);
    R.reserve(text.size() + crlf.size() * (text.size() / least_piece + 1));

    // The text is taken as if written with one CR LF more and read back line by line: those
    // lines are the text's own, and one empty line more when the text is empty or already
    // ends with a line end.
    const column_table& columns = column_widths();
    line_reader lines(text);
    while (!lines.at_end()) reformat_line(R, lines.next_line(), W, columns);
    if (text.empty() || text.back() == u'\r' || text.back() == u'\n') reformat_line(R, {}, W, columns);
    return R;
}

}  // namespace qv
