#include "formats/mail_file.h"

#include "formats/file_statements.h"
#include "formats/plain_text.h"
#include "encoding/cp932.h"
#include "encoding/large_buffers.h"
#include "text/crlf.h"

#include <type_traits>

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

// Where a body goes as it is put together: a string of its own.
class body_in_string {
public:
    body_in_string(std::u16string& out, size_t size) : out_(out) { reserve_large(out_, size); }
    void put(std::u16string_view run, bool line_break) {
        out_ += run;
        if (line_break) out_ += crlf;
    }
    std::u16string take() { return std::move(out_); }

private:
    std::u16string& out_;
};

// Or the file's text itself, each run moved down over the lines already read: the header lines
// (at least nine characters) are room enough unless lone CRs or LFs, which become CR LF, eat it
// up; then the body goes on in a string of its own.
class body_in_place {
public:
    explicit body_in_place(std::u16string& text) : text_(text) {}
    void put(std::u16string_view run, bool line_break, const char16_t* unread) {
        if (!spilled_) {
            char16_t* at = text_.data() + written_;
            const size_t size = run.size() + (line_break ? crlf.size() : 0);
            // Nothing from `unread` on may be written over; the run itself may (it is read first).
            if (at + size <= unread) {
                std::char_traits<char16_t>::move(at, run.data(), run.size());
                if (line_break) std::char_traits<char16_t>::copy(at + run.size(), crlf.data(), crlf.size());
                written_ += size;
                return;
            }
            reserve_large(spill_, text_.size() + text_.size() / 32);
            spill_.assign(text_.data(), written_);
            spilled_ = true;
        }
        spill_ += run;
        if (line_break) spill_ += crlf;
    }
    std::u16string take() {
        if (spilled_) return std::move(spill_);
        text_.resize(written_);
        return std::move(text_);
    }

private:
    std::u16string& text_;
    size_t written_ = 0;
    bool spilled_ = false;
    std::u16string spill_;
};

// The body's lines, CR LF between them, from a file's text. A run of lines that stand so in
// the file already (each ended by CR LF) is put in one piece.
template <class Body>
class body_lines {
public:
    explicit body_lines(Body& body) : body_(body) {}

    // `line` is a view into the file's text.
    void add(std::u16string_view line, bool after_line_break) {
        if (after_line_break) {
            const char16_t* run_end = run_.data() + run_.size();
            if (line.data() == run_end + 2 && run_end[0] == u'\r' && run_end[1] == u'\n') {
                run_ = std::u16string_view(run_.data(), static_cast<size_t>(line.data() + line.size() - run_.data()));
                return;
            }
        }
        put(after_line_break, line.data());
        run_ = line;
    }

    void finish(const char16_t* text_end) { put(false, text_end); }

private:
    void put(bool line_break, const char16_t* unread) {
        if constexpr (std::is_same_v<Body, body_in_place>) body_.put(run_, line_break, unread);
        else body_.put(run_, line_break);
    }

    Body& body_;
    std::u16string_view run_;
};

// The lines of the file's text into `mail`, the body's into `body`; false when the file turns
// out to be no mail, before any body line was put.
template <class Body>
bool read_lines(std::u16string_view file_text, ParsedMail& mail, Body& body_out) {
    body_lines<Body> body(body_out);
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
            if (headers != 3) return false;
            body.add(line, previous_was_body);
            previous_was_body = true;
            continue;
        }
        ++headers;
        previous_was_body = false;
    }
    body.finish(file_text.data() + file_text.size());
    return true;
}

}  // namespace

ParsedMail parse_mail(std::u16string_view file_text) {
    ParsedMail mail;
    body_in_string body(mail.body, file_text.size());
    if (!read_lines(file_text, mail, body)) {
        mail.not_mail = true;
        mail.body = plain_text(file_text);
    }
    return mail;
}

ParsedMail parse_mail(std::u16string&& file_text) {
    ParsedMail mail;
    body_in_place body(file_text);
    if (!read_lines(file_text, mail, body)) {
        mail.not_mail = true;
        mail.body = plain_text(file_text);
        return mail;
    }
    mail.body = body.take();
    return mail;
}

}  // namespace qv
