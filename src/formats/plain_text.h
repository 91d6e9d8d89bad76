#pragma once
// A file read whole as plain text, as an editor holds it: every line end (CR LF, lone CR,
// lone LF) becomes CR LF.
#include <string>
#include <string_view>

#include "encoding/text_encoding.h"
#include "platform/files.h"

namespace qv {

std::u16string plain_text(std::u16string_view file_text);

// A file read as plain text in the encoding it is in (Text Open): the text plain_text makes of
// it and the encoding it was read in; stamp gets the stamp of the file read.
io_status read_plain_file(std::u16string_view path, decoded_file& file, file_stamp& stamp);

}  // namespace qv
