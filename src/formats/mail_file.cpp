#include "formats/mail_file.h"

#include "formats/file_statements.h"
#include "formats/plain_text.h"
#include "platform/cp932.h"

namespace qv {

std::u16string mail_text(const MailHeader& header, std::u16string_view body, std::u16string_view footer) {
    std::u16string out;
    out.reserve(body.size() + 64);
    put_text_line(out, u"TO:" + header.to);
    put_text_line(out, u"SUB:" + header.sub);
    put_text_line(out, u"FROM:" + header.from);
    put_text_line(out, body);
    put_text_line(out, footer);
    return out;
}

std::string mail_bytes(const MailHeader& header, std::u16string_view body, std::u16string_view footer) {
    return encode_cp932(mail_text(header, body, footer));
}

ParsedMail parse_mail(std::u16string_view file_text) {
    ParsedMail mail;
    line_reader reader(file_text);
    int line_number = 0;
    int headers = 0;
    bool previous_was_body = false;
    while (!reader.at_end()) {
        std::u16string_view line = reader.next_line();
        ++line_number;
        if (line.starts_with(u"/POST") || line.starts_with(u"/EOF")) {
            previous_was_body = false;
            continue;
        }
        if (previous_was_body) mail.body += crlf;
        if (line_number == 1 && line.starts_with(u"TO:")) {
            mail.to = std::u16string(line.substr(3));
        } else if (line_number == 2 && line.starts_with(u"SUB:")) {
            mail.sub = std::u16string(line.substr(4));
        } else if (line_number == 3 && line.starts_with(u"FROM:")) {
            mail.from = std::u16string(line.substr(5));
        } else {
            if (headers != 3) {
                mail.not_mail = true;
                mail.body = plain_text(file_text);
                return mail;
            }
            mail.body += line;
            previous_was_body = true;
            continue;
        }
        ++headers;
        previous_was_body = false;
    }
    return mail;
}

}  // namespace qv
