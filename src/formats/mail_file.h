#pragma once
// The mail file: "TO:", "SUB:" and "FROM:" lines, the body, the footer line.
#include <optional>
#include <string>
#include <string_view>

#include "encoding/cp932.h"

namespace qv {

struct MailHeader {
    std::u16string to, sub, from;

    bool operator==(const MailHeader&) const = default;
};

// The file's text before conversion to code page 932. The body is followed by one CR LF
// whether or not it ends with a line break, and the footer by another.
std::u16string mail_text(const MailHeader& header, std::u16string_view body, std::u16string_view footer);
// The file's bytes; `kept` says how bytes kept from the mail's own file are written.
std::string mail_bytes(const MailHeader& header, std::u16string_view body, std::u16string_view footer,
                       kept_bytes kept = kept_bytes::as_bytes);

struct ParsedMail {
    // Set only for the header lines recognised (also when the file turns out to be no mail).
    std::optional<std::u16string> to, sub, from;
    // The body; for a file that is no mail, the whole file as plain text.
    std::u16string body;
    bool not_mail = false;
};

// Reads the text of a file: headers at lines 1 to 3 only, "/POST…" and "/EOF…" lines dropped
// with their line breaks, a body line before all three headers making it plain text.
ParsedMail parse_mail(std::u16string_view file_text);
// The same, the body put together in the text itself where it has the room, so that a big
// mail's text is not held twice.
ParsedMail parse_mail(std::u16string&& file_text);

}  // namespace qv
