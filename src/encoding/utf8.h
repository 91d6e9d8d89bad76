#pragma once
// UTF-8 with the bytes kept that are no part of a character (utf16.h): the one conversion
// between UTF-8 and the program's texts, for file names, text files and recovery copies.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// UTF-8 to UTF-16, strictly (no overlong forms, no surrogates, nothing above U+10FFFF), every
// byte that is no part of a character kept; gives the number of bytes kept.
size_t append_decoded_utf8(std::u16string& out, std::string_view bytes);
// The same for bytes that must be UTF-8 throughout: false at the first byte that is no part
// of a character, out then holding a part only.
bool append_valid_utf8(std::u16string& out, std::string_view bytes);

// UTF-16 to UTF-8. A kept byte of 0x80 or above goes back as that byte, so that a name that
// was no UTF-8 reaches the system as it came (as Python's "surrogateescape" has it); any other
// lone surrogate becomes U+FFFD.
void append_encoded_utf8(std::string& out, std::u16string_view text);

// UTF-8 in which every kept byte stays a unit of its own: it goes as the three bytes UTF-8 would
// give its unit, ED B0 80 to ED B3 BF. No UTF-8 text holds those, so the unit comes back as it
// was, where as a raw byte it could join its neighbours into a character; and a kept byte below
// 0x80 survives too. Everything else is as above.
std::string utf8_with_kept_units(std::u16string_view text);
std::u16string text_with_kept_units(std::string_view bytes);

}  // namespace qv
