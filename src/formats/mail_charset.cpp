/*
 * Builds the wording of questions and notices about a mail's characters and encoding; the
 * functions only return text. The question about unwritable characters picks one of three forms
 * for each listed character: a byte value, a bare code point, or the character followed by its
 * code point.
 */
#include "formats/mail_charset.h"

#include "encoding/utf16.h"

namespace qv {
namespace {

// Characters that show nothing on their own: controls, format characters, variation
// selectors, tags, lone surrogates. Only their code point is named.
bool shows_nothing(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || (c >= 0xD800 && c <= 0xDFFF) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE0FFF);
}

// Gives at least four digits: 0xE9 starts at shift 12 and becomes U+00E9, while 0x1F600 starts at
// 16 and becomes U+1F600.
std::u16string code_point(char32_t c) {
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string hex;
    for (int shift = c > 0xFFFF ? (c > 0xFFFFF ? 20 : 16) : 12; shift >= 0; shift -= 4) hex += digits[(c >> shift) & 0xF];
    return u"U+" + hex;
}

}  // namespace

std::u16string unwritable_question(const cp932_unwritable& unwritable) {
    const bool one = unwritable.count == 1;
    std::u16string out;
    for (char digit : std::to_string(unwritable.count)) out += static_cast<char16_t>(digit);
    out += one ? u" character cannot" : u" characters cannot";
    out += u" be written in Shift-JIS: ";
    for (size_t i = 0; i < unwritable.listed.size(); ++i) {
        const char32_t c = unwritable.listed[i];
        if (i > 0) out += u", ";
        // The range test comes first because the cast would cut a larger code point down to 16
        // bits.
        if (c <= 0xFFFF && is_kept_byte_unit(static_cast<char16_t>(c))) {
            // For byte 0xE9 the code point text is U+00E9, and dropping four characters leaves E9.
            out += u"byte 0x" + code_point(kept_byte(static_cast<char16_t>(c))).substr(4);
        } else if (shows_nothing(c)) {
            out += code_point(c);
        } else {
            append_code_point(out, c);
            out += u" (" + code_point(c) + u")";
        }
    }
    if (unwritable.others) out += u" and others";
    out += one ? u". Write it as \"?\"?" : u". Write them as \"?\"?";
    return out;
}

std::u16string reencoding_question(text_encoding was) {
    return u"This file was " + std::u16string(encoding_name(was)) + u". Write it as a Shift-JIS mail?";
}

std::u16string read_as_notice(text_encoding encoding) { return u"Read as " + std::u16string(encoding_name(encoding)); }

}  // namespace qv
