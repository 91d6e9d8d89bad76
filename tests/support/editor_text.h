#pragma once
// The text as the editor holds it once a file is shown: every line break (CR LF, a lone CR or a
// lone LF) is CR LF.
#include <string>
#include <string_view>

namespace qv_test {

inline std::u16string as_editor_holds(std::u16string_view body) {
    std::u16string out;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == u'\r' || body[i] == u'\n') {
            out += u"\r\n";
            if (body[i] == u'\r' && i + 1 < body.size() && body[i + 1] == u'\n') ++i;
        } else {
            out += body[i];
        }
    }
    return out;
}

}  // namespace qv_test
