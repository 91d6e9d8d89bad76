// Any bytes read as a text file: the text holds no surrogate except whole pairs and kept bytes,
// so a kept byte can never be mistaken; a file read as code page 932 reads as decode_cp932
// does, and one read as anything else without a mark was valid in it (ISO-2022-JP keeping only
// escape sequences it does not know), or kept fewer bytes as UTF-8 than code page 932 would have.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "encoding/cp932.h"
#include "encoding/text_encoding.h"
#include "encoding/utf16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const qv::decoded_file file = qv::decode_text_file(bytes);
    const std::u16string& text = file.text;
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (qv::is_high_surrogate(text[i])) {
            FUZZ_CHECK(i + 1 < text.size() && qv::is_low_surrogate(text[i + 1]));
            ++i;
        } else if (qv::is_low_surrogate(text[i])) {
            FUZZ_CHECK(qv::kept_byte_at(text, i));
            ++kept;
        }
    }
    FUZZ_CHECK(kept <= bytes.size());
    const bool marked = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    if (file.encoding == qv::text_encoding::cp932) {
        FUZZ_CHECK(text == qv::decode_cp932(bytes));
    } else if (file.encoding == qv::text_encoding::utf8 && !marked && kept > 0) {
        // Valid in none of the candidates: UTF-8 only when it kept fewer bytes.
        std::u16string cp932_text;
        FUZZ_CHECK(kept < qv::append_decoded_cp932(cp932_text, bytes));
    } else if (file.encoding == qv::text_encoding::iso2022jp) {
        // Only escape sequences of other kinds are kept, each from its ESC on.
        for (size_t i = 0; i < text.size(); ++i)
            if (qv::kept_byte_at(text, i) && (i == 0 || !qv::kept_byte_at(text, i - 1)))
                FUZZ_CHECK(text[i] == qv::kept_byte_unit(0x1B));
    } else if (!marked) {
        FUZZ_CHECK(kept == 0);
    }
    return 0;
}
