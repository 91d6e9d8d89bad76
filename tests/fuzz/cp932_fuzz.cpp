// Decoding never stops early; decode then encode gives any input back (a character with two
// codes in the code it is written with); a long input converts as its characters do one by one.
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "encoding/cp932.h"
#include "encoding/utf16.h"

namespace {

// Character by character, each converted on its own: a pair when its two bytes make one
// character, else the byte alone.
std::u16string decode_one_by_one(std::string_view bytes) {
    std::u16string text;
    for (size_t i = 0; i < bytes.size();) {
        if (i + 1 < bytes.size()) {
            std::optional<std::u16string> pair = qv::decode_cp932_strict(bytes.substr(i, 2));
            if (pair && pair->size() == 1) {
                text += *pair;
                i += 2;
                continue;
            }
        }
        text += qv::decode_cp932(bytes.substr(i, 1));
        ++i;
    }
    return text;
}

// The bytes again, every pair that is a character in the code writing that character gives.
std::string written_codes(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        if (i + 1 < bytes.size()) {
            std::optional<std::u16string> pair = qv::decode_cp932_strict(bytes.substr(i, 2));
            if (pair && pair->size() == 1) {
                out += qv::encode_cp932(*pair);
                i += 2;
                continue;
            }
        }
        out += bytes[i++];
    }
    return out;
}

std::string encode_one_by_one(std::u16string_view text) {
    std::string bytes;
    for (size_t i = 0; i < text.size();) {
        const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        bytes += qv::encode_cp932(text.substr(i, pair ? 2 : 1));
        i += pair ? 2 : 1;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string text = qv::decode_cp932(bytes);
    FUZZ_CHECK(text.size() <= bytes.size());
    FUZZ_CHECK(2 * text.size() >= bytes.size());
    FUZZ_CHECK(text == decode_one_by_one(bytes));
    std::string again = qv::encode_cp932(text);
    FUZZ_CHECK(again == written_codes(bytes));
    // Decoded text holds nothing that would be written as "?"; its misfits are the kept bytes.
    FUZZ_CHECK(qv::unwritable_in_cp932(text).count == 0);
    size_t kept = 0;
    for (char16_t c : text) kept += qv::is_kept_byte_unit(c) ? 1 : 0;
    FUZZ_CHECK(qv::cp932_misfits(text).size() == kept);
    if (auto strict = qv::decode_cp932_strict(bytes)) {
        FUZZ_CHECK(*strict == text);
        FUZZ_CHECK(qv::decode_cp932(again) == text);
    }
    // Any UTF-16, surrogates included, encodes to one or two bytes a character.
    std::u16string units(reinterpret_cast<const char16_t*>(data), size / 2);
    std::string encoded = qv::encode_cp932(units);
    FUZZ_CHECK(encoded.size() <= 2 * units.size());
    FUZZ_CHECK(encoded == encode_one_by_one(units));
    return 0;
}
