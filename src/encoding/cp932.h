#pragma once
// Code page 932 (Shift-JIS as Windows has it), the encoding of every file the program reads or writes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// What a kept byte (utf16.h) is written as. A byte kept from a code page 932 file goes back as
// itself, so that opening and writing a file changes no byte the user did not edit. A byte kept
// from a file in another encoding would mean something else here (0x81 0x41 reads as "、"), so
// it is written as "?", like a character the code page lacks.
enum class kept_bytes { as_bytes, as_question_marks };

// A character the code page cannot hold becomes one "?" (a surrogate pair is one character);
// a kept byte becomes its byte again or "?", as `kept` says.
std::string encode_cp932(std::u16string_view text, kept_bytes kept = kept_bytes::as_bytes);

// A byte that is no character of the code page (0x80, 0xA0, 0xFD..0xFF, a lead byte without
// its trail or with a wrong one, whose trail is then read on its own) is kept, one unit per
// byte, so that encode_cp932 gives every input back. The one exception is a character with two
// codes (NEC and IBM rows), which comes back in the code that writing it always gives.
std::u16string decode_cp932(std::string_view bytes);

// Like decode_cp932, but gives nothing when any byte sequence is invalid; for files whose
// unreadable lines must be kept byte for byte.
std::optional<std::u16string> decode_cp932_strict(std::string_view bytes);

// The same two conversions, appending to what `out` holds already, so that a long input can be
// converted part by part into buffers that are used again. The decoder gives the number of
// bytes it kept.
void append_encoded_cp932(std::string& out, std::u16string_view text, kept_bytes kept = kept_bytes::as_bytes);
size_t append_decoded_cp932(std::u16string& out, std::string_view bytes);

// The code page on its bytes, for work that needs only character boundaries: what each byte
// is on its own, and for each lead byte and trail byte the character of the pair and the code
// that writing it gives (the same two bytes, except for a character with two codes); both 0
// when the pair is no character, and then the lead byte is a bad byte and the trail byte is
// read on its own.
struct cp932_byte_map {
    enum kind : std::uint8_t { single, lead, bad };
    std::uint8_t kinds[256];
    char16_t singles[256];  // the character of a `single` byte
    const char16_t* pair_chars;
    const std::uint16_t* pair_codes;
    std::uint16_t row_start[256];  // where a lead byte's 256 trail bytes start in the two arrays

    std::uint16_t pair_code(unsigned char lead_byte, unsigned char trail_byte) const {
        return pair_codes[row_start[lead_byte] + trail_byte];
    }
    char16_t pair_char(unsigned char lead_byte, unsigned char trail_byte) const {
        return pair_chars[row_start[lead_byte] + trail_byte];
    }
};
const cp932_byte_map& cp932_bytes();

// Bytes that the character takes in code page 932: 1 or 2, or 0 when it has no code there.
int cp932_length(char32_t c);

// True when every character of the text survives a trip through the code page; a kept byte
// does not, since it reads back as no character.
bool fits_cp932(std::u16string_view text);

// A place in a text that the code page does not carry as a character: one that is written as
// "?" (a surrogate pair is one, two units), or a kept byte, written back as that byte.
struct cp932_misfit {
    size_t pos = 0;
    size_t units = 1;
    bool kept_byte = false;
};

// Every such place, in order.
std::vector<cp932_misfit> cp932_misfits(std::u16string_view text);

// Whether the place is written as "?": the one rule that the writer and the question before
// writing share.
constexpr bool written_as_question_mark(const cp932_misfit& misfit, kept_bytes kept) {
    return !misfit.kept_byte || kept == kept_bytes::as_question_marks;
}

// The characters that would be written as "?", for a question before writing: the first
// `most_listed` different ones in order of appearance, whether there are other ones, how many
// there are in all, and where the first one stands (npos when none). Kept bytes count as `kept`
// says; one that is listed stands as its unit (utf16.h).
struct cp932_unwritable {
    std::vector<char32_t> listed;
    bool others = false;
    size_t count = 0;
    size_t first = std::u16string_view::npos;
};
cp932_unwritable unwritable_in_cp932(std::u16string_view text, size_t most_listed = 8,
                                     kept_bytes kept = kept_bytes::as_bytes);

}  // namespace qv
