#pragma once
// The recovery copy of a mail that has unsaved changes: what the program needs to open the mail
// again after it ended without saving. It is the program's own file, in UTF-8, never a mail:
//
//   QVRECOVERY 1\n
//   name <n>\n<n bytes>\n
//   to <n>\n<n bytes>\n
//   sub <n>\n<n bytes>\n
//   from <n>\n<n bytes>\n
//   text <n>\n<n bytes>\n
//   end\n
//
// <n> is the field's length in bytes, in decimal, so a field may hold any character, line
// breaks included, and a file cut short shows where: whatever came before the cut can still be
// read.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "formats/mail_file.h"
#include "platform/files.h"

namespace qv {

// The largest copy of a mail opened from a file of mail_bytes: each byte of the file gives at
// most three bytes of copy (a half-width katakana, a kept byte, a line break of one byte that
// the editor holds as CR LF takes two), and the name and the header values typed beside it
// take less than the rest.
constexpr std::uintmax_t copy_bytes_for(std::uintmax_t mail_bytes) { return 3 * mail_bytes + (std::uintmax_t{1} << 20); }
// The largest copy that is written and read: a mail at the file limit, whatever it holds, fits.
inline constexpr std::uintmax_t max_recovery_bytes = copy_bytes_for(max_file_bytes);

struct RecoveryCopy {
    std::u16string name;  // doc_name: the file's path, or the new-mail name
    MailHeader header;    // doc_to, doc_sub, doc_from
    std::u16string text;  // the text as the editor holds it

    bool operator==(const RecoveryCopy&) const = default;
};

std::string recovery_bytes(const RecoveryCopy& copy);

// The same bytes for a copy whose text comes as the editor's document holds it, each line end
// one U+2029 (or U+2028) unit, handed to put in parts of about a megabyte: the copy of a big
// mail is never held whole beside its text, nor is the text's CR LF form. Stops, false, as
// soon as put says false.
using recovery_part_sink = std::function<bool(std::string_view part)>;
bool recovery_bytes_in_parts(std::u16string_view name, const MailHeader& header, std::u16string_view editor_text,
                             const recovery_part_sink& put);

enum class recovery_state {
    whole,       // every field and the end mark
    cut_short,   // the name and whatever followed until the file broke off or went wrong
    unreadable,  // not even the name: nothing to offer
    newer,       // a later format's copy, for the program that wrote it: never read or moved
};

struct ParsedRecovery {
    recovery_state state = recovery_state::unreadable;
    RecoveryCopy copy;  // fields after the break are empty; a text cut short keeps its beginning
};

ParsedRecovery parse_recovery(std::string_view bytes);

}  // namespace qv
