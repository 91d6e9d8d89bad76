#include "editor/mail_io.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "editor/mail_doc.h"
#include "editor/text_control.h"
#include "formats/mail_charset.h"
#include "formats/mail_file.h"
#include "encoding/cp932.h"
#include "state/doc_table.h"
#include "widgets/failure_report.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"
#include "widgets/user_dialogs.h"

namespace qv {

namespace {

// What went into the file as "?" becomes "?" on screen too, as one edit that Undo takes back;
// kept bytes that went out as they came stay.
void show_as_written(mail_doc& mail, text_control* text1) {
    const kept_bytes kept = mail.doc().doc_kept_bytes;
    MailHeader header = mail.header();
    for (std::u16string* field : {&header.to, &header.sub, &header.from}) *field = with_unwritable_as_written(*field, kept);
    mail.set_written_header(header);
    // The mail's raw text has one paragraph separator (no code page 932 character) for each
    // line end, as the document counts them.
    const QString raw = text1->raw_text();
    std::vector<cp932_misfit> places = unwritable_places(u16_view(raw), kept);
    std::erase_if(places, [&](const cp932_misfit& m) { return raw[static_cast<qsizetype>(m.pos)] == QChar::ParagraphSeparator; });
    if (places.empty()) return;
    text_edit edit = text1->edit();
    for (auto it = places.rbegin(); it != places.rend(); ++it)
        edit.replace(static_cast<int>(it->pos), static_cast<int>(it->pos + it->units), u"?");
}

// The moment "I read data.Just a moment!" stands in the status bar before a mail is read. A
// count of empty steps rather than a time, as the splash window holds its name; the volatile
// counter keeps the compiler from dropping the loop.
void pause_before_reading() {
    volatile int step = 0;
    for (int i = 1; i <= 20000; ++i) step = i;
    (void)step;
}

}  // namespace

io_status write_mail_file(frame_services& frame, mail_doc& mail, const QString& path, bool replace_link) {
    const std::string bytes =
        mail_bytes(mail.header(), mail.text()->text(), frame.state().settings.footer, mail.doc().doc_kept_bytes);
    const std::filesystem::path file = to_path(to_u16(path));
    io_status status = replace_link ? write_file_replacing_link(file, bytes) : write_file_atomic(file, bytes);
    if (status) show_as_written(mail, mail.text());
    return status;
}

bool accept_unwritable(frame_services& frame, mail_doc& mail) {
    text_control* text1 = mail.text();
    const std::u16string body = text1->text();
    const std::u16string file_text = mail_text(mail.header(), body, frame.state().settings.footer);
    const kept_bytes kept = mail.doc().doc_kept_bytes;
    const cp932_unwritable unwritable = unwritable_in_cp932(file_text, 8, kept);
    if (unwritable.count == 0) return true;
    if (frame.dialogs().message(to_qstring(unwritable_question(unwritable)), message_buttons::yes_no,
                                message_icon::question) == message_answer::yes)
        return true;
    const size_t first = unwritable_in_cp932(body, 0, kept).first;
    if (first != std::u16string_view::npos) {
        // A caret position counts one unit for a line end, where the text has CR LF.
        const auto line_ends = std::count(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(first), u'\r');
        QTextCursor cursor = text1->textCursor();
        cursor.setPosition(text1->document_position(static_cast<int>(first - static_cast<size_t>(line_ends))));
        text1->setTextCursor(cursor);
        text1->ensureCursorVisible();
    }
    text1->setFocus();
    return false;
}

void show_read_as(frame_services& frame, text_encoding encoding) {
    // An empty text for code page 932 clears a notice left by an earlier file.
    frame.set_status_text(1, encoding == text_encoding::cp932 ? QString() : to_qstring(read_as_notice(encoding)));
}

void show_current_read_as(frame_services& frame) {
    const mail_doc* mail = current_mail(frame);
    const text_encoding encoding = mail ? mail->doc().doc_encoding : text_encoding::cp932;
    if (encoding != text_encoding::cp932)
        show_read_as(frame, encoding);
    else if (is_read_as_notice(to_u16(frame.status_text(1))))
        frame.set_status_text(1, QString());
}

QString link_note(const QString& path) {
    const std::filesystem::path file = to_path(to_u16(path));
    const std::filesystem::path real = link_leads_to(file);
    if (real == file) return {};
    std::error_code ec;
    return QStringLiteral("\n%1 is a link to\n%2")
        .arg(to_qstring(shown_path_text(to_u16(path))),
             to_qstring(shown_path_text(to_text(std::filesystem::absolute(real, ec).lexically_normal()))));
}

write_result write_mail(frame_services& frame, mail_doc& mail, const QString& path) {
    // Asked whenever anything stands at path: a file we may not read is still somebody's file,
    // and the write would replace it.
    std::error_code ec;
    const std::filesystem::path target = to_path(to_u16(path));
    std::filesystem::path real;
    // A link the write would refuse to follow asks nothing: the write says why.
    const bool reachable = write_target(target, real).ok;
    if (reachable && (can_read_file(target) || std::filesystem::exists(std::filesystem::symlink_status(target, ec)))) {
        const QString question = QStringLiteral("This File Already Exist! Over Write?") + link_note(path);
        if (frame.dialogs().message(question, message_buttons::yes_no, message_icon::question) != message_answer::yes) {
            frame.dialogs().message(QStringLiteral("I abort to save"), message_buttons::ok, message_icon::exclamation);
            return {write_outcome::declined, {}};
        }
    }
    io_status status = write_mail_file(frame, mail, path);
    return {status ? write_outcome::written : write_outcome::failed, status};
}

mail_read read_mail_text(const std::u16string& path) {
    mail_read out;
    std::string bytes;
    out.status = read_file(to_path(path), bytes, out.stamp);
    if (!out.status) return out;
    // Each copy of a big mail goes as soon as the next one stands.
    decoded_file file = decode_text_file(bytes);
    std::string().swap(bytes);
    out.encoding = file.encoding;
    out.mail = parse_mail(std::move(file.text));
    return out;
}

mail_doc* read_mail(frame_services& frame, const QString& path, std::future<mail_read> ahead) {
    frame.set_status_text(1, QStringLiteral("I read data.Just a moment!"));
    frame.repaint_status(1);
    pause_before_reading();
    mail_read read = ahead.valid() ? ahead.get() : read_mail_text(to_u16(path));
    frame.set_status_text(1, QString());
    if (!read.status) {
        report_read_failure(frame, path, read.status);
        return nullptr;
    }

    return open_read_file(frame, path, read.encoding, read.stamp, std::move(read.mail));
}

mail_doc* open_read_file(frame_services& frame, const QString& path, text_encoding encoding,
                         const file_stamp& stamp, ParsedMail&& mail) {
    mail_doc* opened = as_mail(frame.create_mail());
    opened->take_read(to_u16(path), encoding, stamp, std::move(mail));
    show_read_as(frame, encoding);
    return opened;
}

void report_read_failure(frame_services& frame, const QString& path, const io_status& status) {
    if (!something_at(to_path(to_u16(path)))) return;
    report_failure(frame.dialogs(),
                   QStringLiteral("Cannot read this file!\n") + to_qstring(shown_path_text(to_u16(path))), status);
}

}  // namespace qv
