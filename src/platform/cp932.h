#pragma once
// Code page 932 (Shift-JIS as Windows has it), the encoding of every file the program reads or writes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// A character the code page cannot hold becomes one "?" (a surrogate pair is one character).
std::string encode_cp932(std::u16string_view text);

// An invalid or truncated byte sequence becomes one U+FFFD per bad byte.
std::u16string decode_cp932(std::string_view bytes);

// Like decode_cp932, but gives nothing when any byte sequence is invalid; for files whose
// unreadable lines must be kept byte for byte.
std::optional<std::u16string> decode_cp932_strict(std::string_view bytes);

// The same two conversions, appending to what `out` holds already, so that a long input can be
// converted part by part into buffers that are used again. The decoder gives the number of bad
// bytes (each one U+FFFD).
void append_encoded_cp932(std::string& out, std::u16string_view text);
size_t append_decoded_cp932(std::u16string& out, std::string_view bytes);

// Bytes that the character takes in code page 932: 1 or 2, or 0 when it has no code there.
int cp932_length(char32_t c);

// True when every character of the text survives a trip through the code page.
bool fits_cp932(std::u16string_view text);

}  // namespace qv
