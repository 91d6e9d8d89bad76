// Decoding never stops early; valid input survives decode, encode, decode unchanged.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string text = qv::decode_cp932(bytes);
    FUZZ_CHECK(text.size() <= bytes.size());
    FUZZ_CHECK(2 * text.size() >= bytes.size());
    std::string again = qv::encode_cp932(text);
    if (auto strict = qv::decode_cp932_strict(bytes)) {
        FUZZ_CHECK(*strict == text);
        FUZZ_CHECK(qv::decode_cp932(again) == text);
    }
    // Any UTF-16, surrogates included, encodes to one or two bytes a character.
    std::u16string units(reinterpret_cast<const char16_t*>(data), size / 2);
    std::string encoded = qv::encode_cp932(units);
    FUZZ_CHECK(encoded.size() <= 2 * units.size());
    return 0;
}
