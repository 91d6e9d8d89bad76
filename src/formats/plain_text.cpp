/*
 * Brings text to CR LF line ends, either from a string or from a file that is read and decoded
 * first.
 */
#include "formats/plain_text.h"

#include "formats/file_statements.h"
#include "encoding/large_buffers.h"
#include "text/crlf.h"

namespace qv {

std::u16string plain_text(std::u16string_view file_text) {
    std::u16string out;
    reserve_large(out, file_text.size() + file_text.size() / 32);
    // Lines ended by CR LF are copied with their line end, a run of them in one piece.
    size_t run = 0;
    for (size_t i = find_line_end(file_text, 0); i < file_text.size(); i = find_line_end(file_text, i)) {
        if (file_text[i] == u'\r' && i + 1 < file_text.size() && file_text[i + 1] == u'\n') {
            i += 2;
            continue;
        }
        // In a CR LF b LF c, the first break is stepped over, a CR LF b is copied in one piece at
        // the LF, and c follows after the loop.
        out += file_text.substr(run, i - run);
        out += crlf;
        run = ++i;
    }
    out += file_text.substr(run);
    return out;
}

io_status read_plain_file(std::u16string_view path, decoded_file& file, file_stamp& stamp) {
    std::string bytes;
    io_status status = read_file(to_path(path), bytes, stamp);
    if (status) {
        file = decode_text_file(bytes);
        // The swap frees the raw bytes before plain_text builds a second text.
        std::string().swap(bytes);
        file.text = plain_text(file.text);
    }
    return status;
}

}  // namespace qv
