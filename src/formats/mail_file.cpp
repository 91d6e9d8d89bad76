#include "formats/mail_file.h"

#include "formats/file_statements.h"
#include "formats/plain_text.h"
#include "encoding/cp932.h"
#include "encoding/large_buffers.h"
#include "text/crlf.h"

namespace qv {

std::u16string mail_text(const MailHeader& header, std::u16string_view body, std::u16string_view footer) {
    std::u16string out;
    // Five lines, three of them with a header's name: room for all, so the body is never copied again.
    const size_t names = std::u16string_view(u"TO:SUB:FROM:").size();
    reserve_large(out, names + header.to.size() + header.sub.size() + header.from.size() + body.size() + footer.size() +
                           5 * crlf.size());
    put_text_line(out, u"TO:" + header.to);
    put_text_line(out, u"SUB:" + header.sub);
    put_text_line(out, u"FROM:" + header.from);
    put_text_line(out, body);
    put_text_line(out, footer);
    return out;
}

std::string mail_bytes(const MailHeader& header, std::u16string_view body, std::u16string_view footer,
                       kept_bytes kept) {
    return encode_cp932(mail_text(header, body, footer), kept);
}

namespace {

// The body's lines, CR LF between them, from a file's text. A run of lines that stand so in
// the file already (each ended by CR LF) is copied in one piece.
class body_lines {
public:
    explicit body_lines(std::u16string& out) : out_(out) {}

    // `line` is a view into the file's text.
    void add(std::u16string_view line, bool after_line_break) {
        if (after_line_break) {
            const char16_t* run_end = run_.data() + run_.size();
            if (line.data() == run_end + 2 && run_end[0] == u'\r' && run_end[1] == u'\n') {
                run_ = std::u16string_view(run_.data(), static_cast<size_t>(line.data() + line.size() - run_.data()));
                return;
            }
        }
        out_ += run_;
        if (after_line_break) out_ += crlf;
        run_ = line;
    }

    void finish() { out_ += run_; }

private:
    std::u16string& out_;
    std::u16string_view run_;
};

}  // namespace

ParsedMail parse_mail(std::u16string_view file_text) {
    ParsedMail mail;
    reserve_large(mail.body, file_text.size());
    body_lines body(mail.body);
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
            body.add(line, previous_was_body);
            previous_was_body = true;
            continue;
        }
        ++headers;
        previous_was_body = false;
    }
    body.finish();
    return mail;
}

}  // namespace qv
