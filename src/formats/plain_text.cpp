#include "formats/plain_text.h"

namespace qv {

std::u16string plain_text(std::u16string_view file_text) {
    std::u16string out;
    out.reserve(file_text.size() + file_text.size() / 32);
    for (size_t i = 0; i < file_text.size(); ++i) {
        char16_t c = file_text[i];
        if (c == u'\r') {
            out += u"\r\n";
            if (i + 1 < file_text.size() && file_text[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            out += u"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace qv
