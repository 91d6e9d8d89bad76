#pragma once
// Text files as they come: the encoding found from the bytes, and the text read in it.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

enum class text_encoding { cp932, utf8, utf16le, utf16be, euc_jp, iso2022jp };

struct decoded_file {
    std::u16string text;
    text_encoding encoding = text_encoding::cp932;
};

// The file's text in the encoding its bytes show. The rule, in order:
// 1. A byte-order mark wins: UTF-8, UTF-16LE or UTF-16BE, the mark itself not read.
// 2. Bytes below 0x80 only: ISO-2022-JP when they designate one of its sets (ASCII, half-width
//    katakana, JIS X 0208, 0212, 0213) and read whole in it, an escape of another kind kept as
//    its bytes; else code page 932 (plain ASCII).
// 3. Otherwise the candidates are UTF-8, code page 932 and EUC-JP, each only when the file
//    reads whole in it (EUC-JP without C1 controls, which iconv lets through).
//    - With one, that one.
//    - With more, the one uchardet names; when it names none of them, UTF-8 (valid UTF-8 with
//      multi-byte sequences is rarely anything else), then EUC-JP when code page 932 would
//      read it as half-width katakana alone (as EUC-JP's two-byte characters look there),
//      else code page 932.
//    - With none, UTF-8 when it keeps fewer bytes than code page 932 does, else code page 932.
// In UTF-8 and UTF-16 a byte that is no part of a character is kept (utf16.h), as code page
// 932 keeps its own bad bytes.
decoded_file decode_text_file(std::string_view bytes);

// "Shift-JIS" for code page 932, else the encoding's usual name ("UTF-8", "EUC-JP", ...).
std::u16string_view encoding_name(text_encoding encoding);

}  // namespace qv
