#pragma once
// The statements every support file and mail file is written and read with. Texts are built
// here in UTF-16 and converted to code page 932 once, by the file's owner.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


namespace qv {

// A text line: the text, CR LF.
void put_text_line(std::u16string& out, std::u16string_view text);
// A number line: a blank or "-", the digits, one trailing blank, CR LF.
void put_number_line(std::u16string& out, long n);
// A record line: each text in double quotes, separated by commas, CR LF.
void put_record_line(std::u16string& out, std::initializer_list<std::u16string_view> texts);

// Where the next CR or LF stands at or after pos; the text's size when none does.
size_t find_line_end(std::u16string_view text, size_t pos);
// The same in a file's bytes. Safe on code page 932 bytes: neither CR nor LF is ever the second
// byte of a character.
inline size_t find_line_end(std::string_view bytes, size_t pos) {
    return std::min(bytes.find_first_of("\r\n", pos), bytes.size());
}

// Whole lines of a text or of a file's bytes, from a position on. CR LF, a lone CR and a lone
// LF each end a line; a line end at the very end gives no further empty line.
template <class Char>
class basic_line_reader {
public:
    using view = std::basic_string_view<Char>;
    explicit basic_line_reader(view text, size_t from = 0) : text_(text), pos_(from) {}
    bool at_end() const { return pos_ >= text_.size(); }
    // The next line without its line end.
    view next_line() { return next(false); }
    // The next line with its line end, so that a line kept is kept byte for byte.
    view next_line_with_end() { return next(true); }

private:
    view next(bool with_end) {
        const size_t start = pos_;
        const size_t end = find_line_end(text_, pos_);
        pos_ = end;
        if (end < text_.size()) {
            ++pos_;
            if (text_[end] == Char('\r') && pos_ < text_.size() && text_[pos_] == Char('\n')) ++pos_;
        }
        return text_.substr(start, (with_end ? pos_ : end) - start);
    }

    view text_;
    size_t pos_;
};
using line_reader = basic_line_reader<char16_t>;
using byte_line_reader = basic_line_reader<char>;

// Fields: leading blanks are skipped; a field in double quotes runs to the next double quote
// (or to the end of its line when there is none), and what follows up to the next comma or
// line end is passed over; any other field ends at a comma or at the end of its line. An empty
// line is one empty field.
class field_reader {
public:
    explicit field_reader(std::u16string_view text) : text_(text) {}
    bool at_end() const { return pos_ >= text_.size(); }
    std::u16string read_field();

private:
    std::u16string_view text_;
    size_t pos_ = 0;
};

// The fields of one line, read as if it were followed by its line end: "a," gives "a" and "".
std::u16string_view::size_type count_fields(std::u16string_view line);

// The number at the start of a text, as a real number: blanks skipped, then an optional sign,
// digits, a fraction and an exponent; 0 when the text starts with no number.
double leading_number(std::u16string_view text);

// Nearest whole number, a half going to the even neighbour; nothing when it falls outside
// [lo, hi].
std::optional<long> round_half_even(double x, long lo, long hi);

// A stored truth value: a number other than 0, or the word True, is true; anything else false.
bool truth_value(std::u16string_view text);

// ASCII texts for literals and numbers.
std::u16string ascii_text(std::string_view s);

}  // namespace qv

namespace qv {

// The lines of a file's bytes, without their line ends (CR LF, CR or LF).
std::vector<std::string_view> byte_lines(std::string_view bytes);

}  // namespace qv

namespace qv {

// Lines kept byte for byte because they could not be loaded; written back last, each with CR LF.
void put_unread_lines(std::string& out, const std::vector<std::string>& unread);

// The visitor of a field table's member pointers: one lambda for each kind of field.
template <class... F>
struct overloaded : F... {
    using F::operator()...;
};
// NOTE: clang before 17 does not deduce an aggregate's template arguments by itself.
template <class... F>
overloaded(F...) -> overloaded<F...>;

}  // namespace qv
