#pragma once
// UTF-8, the encoding of file names and of the program's own state files (never of a mail).
// Hand-made: the standard conversions throw on a lone surrogate or on bytes that are not
// UTF-8, and neither may stop a command.
#include <string>
#include <string_view>

namespace qv {

// A lone surrogate becomes U+FFFD.
void append_utf8(std::string& out, std::u16string_view text);
std::string utf8_bytes(std::u16string_view text);

// Every byte that does not start a valid sequence becomes one U+FFFD.
std::u16string utf8_text(std::string_view bytes);

// The length of the longest beginning of bytes that does not stop inside a sequence: where a
// cut-off file may be read up to.
size_t utf8_whole_prefix(std::string_view bytes);

}  // namespace qv
