#include "editor/file_commands.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "editor/editor_window.h"
#include "editor/line_count.h"
#include "editor/mail_doc.h"
#include "editor/mail_io.h"
#include "editor/text_control.h"
#include "formats/mail_charset.h"
#include "formats/plain_text.h"
#include "state/doc_table.h"
#include "widgets/failure_report.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"
#include "widgets/user_dialogs.h"

namespace qv {

namespace {

// The question is read as Latin-1, one character per byte, so Japanese text passed here would come
// out garbled. An answer other than Yes counts as No.
bool ask(frame_services& frame, const char* question, message_icon icon) {
    return frame.dialogs().message(QString::fromLatin1(question), message_buttons::yes_no, icon) ==
           message_answer::yes;
}

void report_write_failure(frame_services& frame, const QString& path, const io_status& status) {
    report_failure(frame.dialogs(),
                   QStringLiteral("Cannot write this file!\n") + to_qstring(shown_path_text(to_u16(path))), status);
}

}  // namespace

file_request mail_file_request(const Settings& settings) {
    file_request request;
    request.filters = {
        {QStringLiteral("すべてのﾌｧｲﾙ (*.*)"), QStringLiteral("*")},
        {QStringLiteral("ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)"), QStringLiteral("*.txt")},
        {QStringLiteral("ﾊﾞｯﾁ ﾌｧｲﾙ (*.bat)"), QStringLiteral("*.bat")},
    };
    // Counts from 1, so 2 selects *.txt; moving the filters about means changing this number too.
    request.filter_index = 2;
    request.folder = to_qstring(settings.data_folder);
    return request;
}

namespace {

// Before Over Write puts the mail in place of a link it was not read through: why it asks,
// where the link leads and what each answer does.
QString replace_link_question(const QString& why, const QString& path) {
    return why + link_note(path) +
           QStringLiteral("\nOver Write puts the mail in place of the link and leaves what the link leads to "
                          "unchanged. To write through the link, use Save. Over Write it?");
}

}  // namespace

bool file_commands::refuse_when_full() {
    // True means refused, with the user already told, so callers simply return.
    if (!doc_table_full(frame_.state().doc_table)) return false;
    frame_.dialogs().message(QStringLiteral("Cannot open more than 12 mails! Please close one first."),
                             message_buttons::ok, message_icon::exclamation);
    return true;
}

void file_commands::opened(mail_doc* mail) {
    if (!mail) return;
    update_line_count(frame_);
    frame_.enable_doc_menus();
}

void file_commands::new_mail() {
    if (refuse_when_full()) return;
    mail_doc* mail = as_mail(frame_.create_mail());
    mail->take_new(next_new_mail_name(frame_.state().doc_table));
    frame_.enable_doc_menus();
}

bool file_commands::show_if_open(const QString& path) {
    // Two windows of one name would share one slot's header: the mail that is already open is
    // brought to the front instead.
    const int j = slot_named(frame_.state().doc_table, to_u16(path));
    if (j == 0) return false;
    for (mail_doc* mail : open_mails(frame_))
        if (mail->slot() == j && mail->editor()->sub_window())
            frame_.workspace()->setActiveSubWindow(mail->editor()->sub_window());
    return true;
}

void file_commands::open() {
    if (refuse_when_full()) return;
    const std::optional<QString> path = frame_.dialogs().open_file_name(mail_file_request(frame_.state().settings));
    if (path) open_path(*path);
}

bool file_commands::open_path(const QString& path) {
    if (show_if_open(path)) return true;
    if (refuse_when_full()) return false;
    opened(read_mail(frame_, path));
    return true;
}

void file_commands::text_open() {
    if (refuse_when_full()) return;
    const std::optional<QString> path = frame_.dialogs().open_file_name(mail_file_request(frame_.state().settings));
    if (!path || show_if_open(*path)) return;
    decoded_file file;
    file_stamp stamp;
    if (const io_status read = read_plain_file(to_u16(*path), file, stamp); !read) {
        report_read_failure(frame_, *path, read);
        return;
    }
    ParsedMail text;
    text.body = std::move(file.text);
    opened(open_read_file(frame_, *path, file.encoding, stamp, std::move(text)));
}

void file_commands::open_command_line(const QString& text, std::future<mail_read> ahead) {
    if (text.isEmpty() || show_if_open(text) || refuse_when_full()) return;
    opened(read_mail(frame_, text, std::move(ahead)));
}

mail_doc* file_commands::open_recovered(RecoveryCopy&& copy) {
    if (doc_table_full(frame_.state().doc_table)) return nullptr;
    mail_doc* mail = as_mail(frame_.create_mail());
    mail->take_restored(std::move(copy));
    opened(mail);
    return mail;
}

bool file_commands::over_write() {
    mail_doc* mail = current_mail(frame_);
    return mail && write_own_file(*mail) == write_outcome::written;
}

void file_commands::written(mail_doc& mail) {
    mail.mark_written();
    show_current_read_as(frame_);
}

write_outcome file_commands::write_own_file(mail_doc& mail) {
    if (mail.is_new()) {
        frame_.dialogs().message(QStringLiteral("Cannot Over Write!"), message_buttons::ok);
        return write_outcome::failed;
    }
    const Doc& doc = mail.doc();
    // Another program may have written the file since, or another file may stand at its name
    // now (a folder moved, a link put in its place).
    const std::filesystem::path file = to_path(doc.doc_name);
    const std::optional<file_stamp>& read = doc.doc_stamp;
    const std::optional<file_stamp> now = stamp_of(file);
    // Only the link the mail was read through is followed. Another one (a member of a shared
    // folder may swap one in, to a file of the user's) is named, and Yes replaces the link
    // itself; the write never follows a link at the name unless that one was there. A restored
    // mail was read in another run, through whatever stood at its name then: any link there
    // now is one it was not read through here.
    const link_id link = link_at(file);
    const bool follow_link = read && read->link && link == read->link;
    const QString changed = QStringLiteral("This file has changed on disk since it was read.");
    if (link && !follow_link) {
        const QString why =
            read ? changed : QStringLiteral("This mail was restored from a recovery copy, not read from its file.");
        if (frame_.dialogs().message(replace_link_question(why, to_qstring(doc.doc_name)), message_buttons::yes_no,
                                     message_icon::question) != message_answer::yes)
            return write_outcome::declined;
    } else if (read && now && *now != *read &&
               frame_.dialogs().message(changed + QStringLiteral(" Over Write it?"), message_buttons::yes_no,
                                        message_icon::question) != message_answer::yes) {
        return write_outcome::declined;
    }
    // A file read in another encoding becomes a mail only when the user has heard so, once.
    if (doc.doc_encoding != text_encoding::cp932 &&
        frame_.dialogs().message(to_qstring(reencoding_question(doc.doc_encoding)), message_buttons::yes_no,
                                 message_icon::question) != message_answer::yes)
        return write_outcome::declined;
    if (!accept_unwritable(frame_, mail)) return write_outcome::declined;
    const QString path = to_qstring(doc.doc_name);
    const io_status status = write_mail_file(frame_, mail, path, !follow_link);
    if (!status) {
        report_write_failure(frame_, path, status);
        return write_outcome::failed;
    }
    written(mail);
    return write_outcome::written;
}

bool file_commands::save(bool unwritable_accepted) {
    mail_doc* mail = current_mail(frame_);
    return mail && save_mail(*mail, unwritable_accepted);
}

bool file_commands::save_mail(mail_doc& mail, bool unwritable_accepted) {
    const Doc& doc = mail.doc();
    if (doc.doc_to.empty() && !ask(frame_, "ID is not inputed.OK?", message_icon::question)) return false;
    if (doc.doc_from.empty() && !ask(frame_, "Your name is not inputed.OK?", message_icon::question)) return false;
    if (doc.doc_sub.empty() && !ask(frame_, "Mail-Title is not inputed.OK?", message_icon::question)) return false;
    if (!unwritable_accepted && !accept_unwritable(frame_, mail)) return false;
    const std::optional<QString> path = frame_.dialogs().save_file_name(mail_file_request(frame_.state().settings));
    if (!path) return false;
    if (slot_named(frame_.state().doc_table, to_u16(*path), mail.slot()) != 0) {
        // Two windows of one name would share one slot's header.
        frame_.dialogs().message(QStringLiteral("This file is open in another mail window. Close it first."),
                                 message_buttons::ok, message_icon::exclamation);
        return false;
    }
    const write_result result = write_mail(frame_, mail, *path);
    if (result.outcome == write_outcome::failed) report_write_failure(frame_, *path, result.status);
    if (result.outcome != write_outcome::written) return false;
    mail.rename(to_u16(*path));
    written(mail);
    return true;
}

bool file_commands::offer_to_save(mail_doc& mail) {
    if (!mail.changed() ||
        frame_.dialogs().message(QStringLiteral("Do you save this mail?"), message_buttons::yes_no) !=
            message_answer::yes)
        return true;
    // A mail that cannot go back to a file of its own is offered Save, and stays open with the
    // changed mark Save leaves it: cleared only when Save wrote it. No to a question before the
    // write leaves it open and changed. A failed write of its own file had its characters asked
    // about already.
    const bool own = mail.has_own_file();
    const write_outcome outcome = own ? write_own_file(mail) : write_outcome::failed;
    if (outcome == write_outcome::declined) return false;
    if (outcome == write_outcome::failed) {
        save_mail(mail, own);
        return false;
    }
    return true;
}

void file_commands::close() {
    mail_doc* mail = current_mail(frame_);
    if (!mail || !offer_to_save(*mail)) return;
    // NOTE: Close frees the slot before it closes the window; Quit does it the other way round.
    mail->release_slot();
    mail->editor()->close_by_program();
    if (frame_.state().doc_table.doc_count == 0) frame_.disable_doc_menus();
}

void file_commands::quit() {
    DocTable& docs = frame_.state().doc_table;
    const int passes = docs.doc_count;
    for (int pass = 0; pass < passes; ++pass) {
        // The mail windows one by one, whichever child window is active.
        editor_window* editor = current_editor(frame_);
        if (!editor) {
            const QList<editor_window*> editors = editor_windows(frame_);
            if (editors.isEmpty()) break;
            editor = editors.first();
        }
        if (editor->sub_window()) frame_.workspace()->setActiveSubWindow(editor->sub_window());
        mail_doc* mail = current_mail(frame_);
        if (!mail) return;  // a window that no slot names; leave everything open
        if (!mail->is_new() && !mail->has_own_file()) {
            save_mail(*mail, false);
            return;
        }
        if (!offer_to_save(*mail)) return;
        mail->editor()->close_by_program();
        mail->release_slot();
    }
    if (docs.doc_count != 0) return;
    frame_.state().quit_flag = quit_flag_quitting;
    frame_.frame_window()->close();
}

}  // namespace qv
