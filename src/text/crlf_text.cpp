#include "text/crlf_text.h"

#include "text/crlf.h"

namespace qv {

// NOTE: a no-break space stays one: only the separators change.
std::u16string crlf_text(std::u16string_view raw) {
    std::u16string out;
    out.reserve(raw.size() + raw.size() / 32);
    size_t from = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != u'\u2029' && raw[i] != u'\u2028') continue;
        out.append(raw.substr(from, i - from));
        out.append(crlf);
        from = i + 1;
    }
    out.append(raw.substr(from));
    return out;
}

}  // namespace qv
