#include "reformat_width_stream.h"

#include "encoding/cp932.h"
#include "text/reformat_width.h"

#include <algorithm>
#include <cstring>

namespace qv {

// Neither CR nor LF is ever the second byte of a code page 932 character, so lines can be cut
// apart on the bytes; a lead byte before a line end is a bad byte either way.
std::size_t reformat_width_stream::take_lines(std::string_view bytes, std::string& out) {
    std::size_t end = bytes.size();
    // A CR at the very end may be the first half of a CR LF still to come.
    if (end > 0 && bytes[end - 1] == '\r') --end;
    std::size_t q = end;
    while (q > 0 && bytes[q - 1] != '\n' && bytes[q - 1] != '\r') --q;
    if (q == 0) return 0;
    // bytes[q - 1] ends the last complete line; the lines before it run up to its line end.
    std::size_t lines_end = q - 1;
    if (bytes[lines_end] == '\n' && lines_end > 0 && bytes[lines_end - 1] == '\r') --lines_end;
    reformat(bytes.substr(0, lines_end), out);
    return q;
}

bool reformat_width_stream::run(std::size_t part, const std::function<std::size_t(char*, std::size_t)>& read,
                                const std::function<bool(std::string_view)>& write) {
    part = std::max<std::size_t>(part, 1);
    std::string buffer(part, '\0');
    std::string out;
    out.reserve(part * 2);
    std::size_t have = 0;  // bytes in the buffer that take_lines has not taken yet
    for (;;) {
        if (have == buffer.size()) buffer.resize(buffer.size() * 2);
        const std::size_t n = read(buffer.data() + have, buffer.size() - have);
        if (n == 0) break;
        have += n;
        const std::size_t used = take_lines(std::string_view(buffer.data(), have), out);
        std::memmove(buffer.data(), buffer.data() + used, have - used);
        have -= used;
        if (out.size() >= part) {
            if (!write(out)) return false;
            out.clear();
        }
    }
    finish(std::string_view(buffer.data(), have), out);
    return write(out);
}

void reformat_width_stream::finish(std::string_view rest, std::string& out) { reformat(rest, out); }

void reformat_width_stream::reformat(std::string_view bytes, std::string& out) {
    text_.clear();
    bad_bytes_ += append_decoded_cp932(text_, bytes);
    append_encoded_cp932(out, reformat_width(text_, width_));
}

}  // namespace qv
