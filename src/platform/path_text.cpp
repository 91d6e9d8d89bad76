// Paths as texts and texts as paths (files.h).
#include "encoding/utf16.h"
#include "encoding/utf8.h"
#include "platform/files.h"

namespace qv {

// Hand-made UTF-8 conversions (utf8.h): the standard ones throw on a lone surrogate or on a file
// name that is not UTF-8, and a path must never stop a command that way.
std::filesystem::path to_path(std::u16string_view text) {
    std::string out;
    append_encoded_utf8(out, text);
    return std::filesystem::path(std::move(out));
}

std::u16string to_text(const std::filesystem::path& path) {
    // Overlong forms are no UTF-8 either, so every name has one text and comes back as the same
    // bytes.
    std::u16string out;
    append_decoded_utf8(out, path.native());
    return out;
}

std::u16string shown_path_text(std::u16string_view text) {
    std::u16string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const char16_t c = out[i];
        if (is_high_surrogate(c) && i + 1 < out.size() && is_low_surrogate(out[i + 1])) {
            ++i;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) out[i] = u'\uFFFD';
    }
    return out;
}

}  // namespace qv
