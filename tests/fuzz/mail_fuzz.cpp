// A file read as a mail gives the body its lines make one by one; written again with its
// header and body, it reads back the same, unless joining lines around a dropped one made a
// body line that the reader drops in turn.
#include <cstdint>
#include <string>

#include "formats/file_statements.h"
#include "formats/mail_file.h"
#include "fuzz_check.h"
#include "encoding/cp932.h"

namespace {

// The body after the three header lines, line by line: CR LF between body lines, none around
// a dropped "/POST" or "/EOF" line.
std::u16string body_line_by_line(std::u16string_view text) {
    qv::line_reader lines(text);
    for (int header = 0; header < 3 && !lines.at_end(); ++header) lines.next_line();
    std::u16string body;
    bool previous_was_body = false;
    while (!lines.at_end()) {
        std::u16string_view line = lines.next_line();
        if (line.starts_with(u"/POST") || line.starts_with(u"/EOF")) {
            previous_was_body = false;
            continue;
        }
        if (previous_was_body) body += u"\r\n";
        body += line;
        previous_was_body = true;
    }
    return body;
}

// Every line end, whichever kind, as CR LF.
std::u16string plain_line_by_line(std::u16string_view text) {
    qv::line_reader lines(text);
    std::u16string out;
    while (!lines.at_end()) {
        out += lines.next_line();
        out += u"\r\n";
    }
    if (!text.empty() && text.back() != u'\r' && text.back() != u'\n') out.resize(out.size() - 2);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text = qv::decode_cp932({reinterpret_cast<const char*>(data), size});
    qv::ParsedMail mail = qv::parse_mail(text);
    // Put together in the text itself, the body is the same.
    const qv::ParsedMail in_place = qv::parse_mail(std::u16string(text));
    FUZZ_CHECK(in_place.not_mail == mail.not_mail && in_place.body == mail.body && in_place.to == mail.to &&
               in_place.sub == mail.sub && in_place.from == mail.from);
    if (mail.not_mail) {
        FUZZ_CHECK(mail.body == plain_line_by_line(text));
        return 0;
    }
    FUZZ_CHECK(mail.body == body_line_by_line(text));
    qv::line_reader lines(mail.body);
    while (!lines.at_end()) {
        std::u16string_view line = lines.next_line();
        if (line.starts_with(u"/POST") || line.starts_with(u"/EOF")) return 0;
    }
    qv::MailHeader header{mail.to.value_or(u""), mail.sub.value_or(u""), mail.from.value_or(u"")};
    qv::ParsedMail again = qv::parse_mail(qv::mail_text(header, mail.body, u"/POST"));
    FUZZ_CHECK(!again.not_mail);
    FUZZ_CHECK(again.to == header.to && again.sub == header.sub && again.from == header.from);
    FUZZ_CHECK(again.body == mail.body);
    return 0;
}
