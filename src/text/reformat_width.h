#pragma once
// The Width command's rule: break every line that is no quote line into pieces of W columns
// (W + 1 when a two-column character straddles the limit). Only line breaks are inserted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Columns a character takes in the mail file: 2 when code page 932 writes it in two bytes,
// else 1. A character the code page cannot hold counts as the one "?" it becomes in the file.
int width_columns(char32_t c);

// Columns of a text as Width counts them, character by character; a surrogate pair is one
// character, and a line end counts one like any other character that is not double-byte.
std::int64_t text_columns(std::u16string_view text);

// A line that Width copies whole: it begins with ">" or "＞".
bool is_quote_line(std::u16string_view line);

// One piece of a line as Width cuts it, from a given start up to `end`. Either Width puts a
// line break at `end` (`broken`: the piece took W or W + 1 columns and the line goes on), or
// the line ends there, at a CR, an LF or the end of the text.
struct width_piece {
    size_t end;
    bool broken;
};

// The piece of `text` that starts at `start`, a position inside a line that is no quote line,
// at the start of the line or at the end of the piece before. A width below 1 is taken as 1.
// With `line_rules` the break moves back to where the line-break rules (line_break_rules.h)
// allow one; a piece is then never wider than without them, often narrower.
width_piece next_width_piece(std::u16string_view text, size_t start, int width, bool line_rules = false);

// Where Width first breaks the line: the position of the first character it moves to a new
// line, or npos when it keeps the line as it is (a quote line, or one that fits). The line is
// `line` up to its first CR or LF, if it holds one.
size_t width_break(std::u16string_view line, int width, bool line_rules = false);

// Every place where Width breaks `lines`, lines that each end at `separator` (the last at the
// text's end), in order: the positions in `lines` of the characters it moves to a new line;
// none in a quote line or one that fits. Each line is taken up to its first CR or LF, if it
// holds one. The editor's text gives its lines with U+2029 between them.
std::vector<size_t> width_breaks(std::u16string_view lines, char16_t separator, int width, bool line_rules = false);

// The text broken into lines of at most `width` columns, each line ending with CR LF, and one
// CR LF more at the end than the text had (the text is taken as if written with a final CR LF
// and read back line by line). CR LF, a lone CR and a lone LF each end a line, as when a file
// is read; in the result every line end is CR LF. Nothing is removed or replaced: a character
// outside code page 932 keeps its place, and a surrogate pair is never split.
// A width below 1 is taken as 1: at 0 every line ending in a two-column character would gain
// an empty line, which no width setting can mean.
// With `line_rules` every break follows the line-break rules as next_width_piece says.
std::u16string reformat_width(std::u16string_view text, int width, bool line_rules = false);

}  // namespace qv
