#pragma once
// What the program says about a mail's characters and its file's encoding: every mail is
// written in code page 932, whatever its file was read in.
#include <string>

#include "encoding/cp932.h"
#include "encoding/text_encoding.h"

namespace qv {

// Asked before characters are written as "?": names the listed ones with their code points
// and says how many there are.
// "2 characters cannot be written in Shift-JIS: é (U+00E9), 😀 (U+1F600). Write them as "?"?"
std::u16string unwritable_question(const cp932_unwritable& unwritable);

// Asked before a file read in another encoding is replaced by a mail.
// "This file was UTF-8. Write it as a Shift-JIS mail?"
std::u16string reencoding_question(text_encoding was);

// Said when a file was read in another encoding than code page 932: "Read as UTF-8".
std::u16string read_as_notice(text_encoding encoding);
bool is_read_as_notice(std::u16string_view text);

}  // namespace qv
