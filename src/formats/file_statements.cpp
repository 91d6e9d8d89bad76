/*
 * Builds and takes apart the line-based texts of the program's files. The put functions append
 * finished lines to the caller's string, and field_reader walks a text by position, each call
 * taking one field and the comma or line end behind it. The number and truth helpers then
 * interpret a field's text. find_line_end is the search beneath the line readers, which byte_lines
 * uses to split a whole file.
 */
#include "formats/file_statements.h"
#include "text/crlf.h"
#include "text/numbers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qv {

// Each char is widened by itself, so a multibyte character would not survive.
std::u16string ascii_text(std::string_view s) { return std::u16string(s.begin(), s.end()); }

void put_text_line(std::u16string& out, std::u16string_view text) {
    out += text;
    out += crlf;
}

void put_number_line(std::u16string& out, long n) {
    out += number_text(n);
    out += u' ';
    out += crlf;
}

// The texts go in unescaped, so the caller must keep double quotes and line breaks out of them for
// the record to read back the same.
void put_record_line(std::u16string& out, std::initializer_list<std::u16string_view> texts) {
    bool first = true;
    for (std::u16string_view t : texts) {
        if (!first) out += u',';
        first = false;
        out += u'"';
        out += t;
        out += u'"';
    }
    out += crlf;
}

namespace {

bool is_line_end(char16_t c) { return c == u'\r' || c == u'\n'; }

// Moves past one line end (CR LF, CR or LF) at pos, if one stands there.
void skip_line_end(std::u16string_view text, size_t& pos) {
    if (pos < text.size() && text[pos] == u'\r') {
        ++pos;
        if (pos < text.size() && text[pos] == u'\n') ++pos;
    } else if (pos < text.size() && text[pos] == u'\n') {
        ++pos;
    }
}

}  // namespace

size_t find_line_end(std::u16string_view text, size_t pos) {
    // Four units a word: a word with no unit below 14 holds neither CR (13) nor LF (10), and
    // most words of a line are passed over with that one test.
    constexpr uint64_t ones = 0x0001000100010001u, tops = 0x8000800080008000u;
    for (; pos + 4 <= text.size(); pos += 4) {
        uint64_t word;
        // memcpy allows a read at any alignment. Byte order does not matter, since the word test
        // only asks whether some unit is low and the units are then checked in text order.
        std::memcpy(&word, text.data() + pos, sizeof word);
        // Subtracting 14 sets the top bit of a unit below 14, as 13 - 14 wraps to 0xFFFF, and
        // ~word drops units that had that bit already. A hit only calls for a closer look: a tab
        // (9) gives one too.
        if (((word - 14 * ones) & ~word & tops) == 0) continue;
        for (size_t k = 0; k < 4; ++k)
            if (is_line_end(text[pos + k])) return pos + k;
    }
    // Handles the last units, at most three, that do not fill a word.
    for (; pos < text.size(); ++pos)
        if (is_line_end(text[pos])) return pos;
    return text.size();
}

std::u16string field_reader::read_field() {
    while (pos_ < text_.size() && text_[pos_] == u' ') ++pos_;
    std::u16string value;
    if (pos_ < text_.size() && text_[pos_] == u'"') {
        // Commas count as text inside quotes, so "a,b" in quotes is one field. A line end still
        // stops an unclosed quote, which keeps the damage to one line.
        size_t start = ++pos_;
        while (pos_ < text_.size() && text_[pos_] != u'"' && !is_line_end(text_[pos_])) ++pos_;
        value.assign(text_.substr(start, pos_ - start));
        if (pos_ < text_.size() && text_[pos_] == u'"') ++pos_;
        // Whatever follows the closing quote up to the next comma or line end is not part of
        // any field.
        while (pos_ < text_.size() && text_[pos_] != u',' && !is_line_end(text_[pos_])) ++pos_;
    } else {
        size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != u',' && !is_line_end(text_[pos_])) ++pos_;
        value.assign(text_.substr(start, pos_ - start));
    }
    // Only one separator is consumed, so "a,,b" gives an empty middle field. At the end of the
    // text nothing moves, and further calls give empty fields.
    if (pos_ < text_.size() && text_[pos_] == u',')
        ++pos_;
    else
        skip_line_end(text_, pos_);
    return value;
}

std::u16string_view::size_type count_fields(std::u16string_view line) {
    std::u16string text(line);
    // Without this line end the reader would be at its end right after the comma of "a," and count
    // 1 instead of 2, and an empty line would count 0 instead of 1.
    text += crlf;
    field_reader r(text);
    std::u16string_view::size_type n = 0;
    while (!r.at_end()) {
        r.read_field();
        ++n;
    }
    return n;
}

double leading_number(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    std::string s;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) s += static_cast<char>(text[i++]);
    size_t digits = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && s.size() < 400) s += static_cast<char>(text[i++]), ++digits;
    if (i < text.size() && text[i] == u'.') {
        s += '.';
        ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            // Fraction digits beyond the cap are passed over, not stored, so that an exponent
            // behind them is still found.
            if (s.size() < 400) s += static_cast<char>(text[i]);
            ++i, ++digits;
        }
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == u'E' || text[i] == u'e')) {
        // The exponent is gathered apart and joined only if it has digits: "5e3" gives 5000, while
        // "5e+" gives 5.
        std::string e = "e";
        size_t j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) e += static_cast<char>(text[j++]);
        size_t start = j;
        while (j < text.size() && text[j] >= u'0' && text[j] <= u'9' && j - start < 6) e += static_cast<char>(text[j++]);
        if (j > start) s += e;
    }
    return std::strtod(s.c_str(), nullptr);
}

std::optional<long> round_half_even(double x, long lo, long hi) {
    // leading_number can give infinity, as for "1e999", which must not reach the cast below.
    if (!std::isfinite(x)) return std::nullopt;
    double r = std::nearbyint(x);  // the default rounding mode sends halves to even
    // The limits apply after rounding: with hi = 2, 2.5 becomes 2 and passes, while 2.6 becomes 3
    // and is refused. The test comes before the cast, which is undefined for values that long
    // cannot hold.
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) return std::nullopt;
    return static_cast<long>(r);
}

bool truth_value(std::u16string_view text) {
    size_t a = 0, b = text.size();
    while (a < b && text[a] == u' ') ++a;
    while (b > a && text[b - 1] == u' ') --b;
    std::u16string_view t = text.substr(a, b - a);
    std::u16string lower;
    for (char16_t c : t) lower += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
    if (lower == u"true") return true;
    if (lower == u"false") return false;
    // A number: true when it is not 0. Any other text is false.
    bool has_digit = false;
    for (char16_t c : t) has_digit |= (c >= u'0' && c <= u'9');
    // Only a number at the start counts: "0.5" and "1x" are true, "0.0" and "x1" are false.
    return has_digit && leading_number(t) != 0;
}

}  // namespace qv

namespace qv {

std::vector<std::string_view> byte_lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    // The lines are views into bytes, so a caller that keeps one longer must copy it.
    for (byte_line_reader reader(bytes); !reader.at_end();) lines.push_back(reader.next_line());
    return lines;
}

}  // namespace qv

namespace qv {

void put_unread_lines(std::string& out, const std::vector<std::string>& unread) {
    // Line ends were not stored, so a line that ended in a lone LF, or in nothing at the end of
    // the file, now ends in CR LF.
    for (const std::string& line : unread) {
        out += line;
        out += "\r\n";
    }
}

}  // namespace qv
