#include "editor/file_commands.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "editor/editor_window.h"
#include "editor/line_count.h"
#include "editor/mail_io.h"
#include "editor/text_control.h"
#include "recovery/recovered_mails.h"
#include "formats/mail_charset.h"
#include "state/doc_table.h"
#include "widgets/failure_report.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"
#include "widgets/user_dialogs.h"

namespace qv {

namespace {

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
    request.filter_index = 2;
    request.folder = to_qstring(settings.data_folder);
    return request;
}

namespace {

// Where the link at path leads, as far as a write would follow it, else its first step.
std::filesystem::path link_end(const std::filesystem::path& path) {
    std::filesystem::path real;
    if (write_target(path, real) && real != path) return real;
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
    return ec ? path : next.is_absolute() ? next : path.parent_path() / next;
}

}  // namespace

bool file_commands::refuse_when_full() {
    if (!doc_table_full(frame_.state().doc_table)) return false;
    frame_.dialogs().message(QStringLiteral("Cannot open more than 12 mails! Please close one first."),
                             message_buttons::ok, message_icon::exclamation);
    return true;
}

bool file_commands::changed(int k, const editor_window* editor) const {
    return frame_.state().doc_table.doc[k].doc_dirty != 0 || editor->text_changed();
}

bool file_commands::has_own_file(int k) const {
    const std::u16string& name = frame_.state().doc_table.doc[k].doc_name;
    // A new mail's name is no file name, even where a file of that name happens to stand.
    return !is_new_mail_name(name) && can_read_file(to_path(name));
}

void file_commands::opened(editor_window* editor, const QString& name) {
    editor->set_caption(to_qstring(doc_caption(to_u16(name))));
    update_line_count(frame_);
    frame_.enable_doc_menus();
}

void file_commands::new_mail() {
    if (refuse_when_full()) return;
    editor_window* editor = frame_.create_editor();
    DocTable& docs = frame_.state().doc_table;
    const int n = take_slot(docs, next_new_mail_name(docs));
    editor->set_caption(to_qstring(doc_caption(docs.doc[n].doc_name)));
    frame_.enable_doc_menus();
}

bool file_commands::show_if_open(const QString& path) {
    // Two windows of one name would share one slot's header: the mail that is already open is
    // brought to the front instead.
    const int j = slot_named(frame_.state().doc_table, to_u16(path));
    if (j == 0) return false;
    const QString caption = to_qstring(doc_caption(frame_.state().doc_table.doc[j].doc_name));
    for (editor_window* editor : frame_.editor_windows())
        if (editor->caption() == caption && editor->sub_window())
            frame_.workspace()->setActiveSubWindow(editor->sub_window());
    return true;
}

void file_commands::open() {
    if (refuse_when_full()) return;
    const std::optional<QString> path = frame_.dialogs().open_file_name(mail_file_request(frame_.state().settings));
    if (!path || show_if_open(*path)) return;
    if (editor_window* editor = read_mail(frame_, *path)) opened(editor, *path);
}

void file_commands::text_open() {
    if (refuse_when_full()) return;
    const std::optional<QString> path = frame_.dialogs().open_file_name(mail_file_request(frame_.state().settings));
    if (!path || show_if_open(*path)) return;
    decoded_file file;
    file_stamp stamp;
    if (const io_status read = text_control::read_plain_file(to_u16(*path), file, stamp); !read) {
        report_read_failure(frame_, *path, read);
        return;
    }
    ParsedMail text;
    text.body = std::move(file.text);
    opened(open_read_file(frame_, *path, file.encoding, stamp, std::move(text)), *path);
}

void file_commands::open_command_line(const QString& text, std::future<mail_read> ahead) {
    if (text.isEmpty() || show_if_open(text) || refuse_when_full()) return;
    if (editor_window* editor = read_mail(frame_, text, std::move(ahead))) opened(editor, text);
}

editor_window* file_commands::open_recovered(RecoveryCopy&& copy) {
    if (doc_table_full(frame_.state().doc_table)) return nullptr;
    editor_window* editor = frame_.create_editor();
    const int n = restore_doc(frame_.state().doc_table, copy);
    // Left marked changed, so that Close and Quit offer to save it.
    editor->text1()->set_text_freeing(std::move(copy.text));
    opened(editor, to_qstring(frame_.state().doc_table.doc[n].doc_name));
    return editor;
}

bool file_commands::over_write() { return write_own_file() == write_outcome::written; }

write_outcome file_commands::write_own_file() {
    const int k = frame_.current_doc();
    editor_window* editor = frame_.current_editor();
    if (k == 0 || !editor) return write_outcome::failed;
    DocTable& docs = frame_.state().doc_table;
    if (is_new_mail_name(docs.doc[k].doc_name)) {
        frame_.dialogs().message(QStringLiteral("Cannot Over Write!"), message_buttons::ok);
        return write_outcome::failed;
    }
    // Another program may have written the file since, or another file may stand at its name
    // now (a folder moved, a link put in its place).
    const std::filesystem::path file = to_path(docs.doc[k].doc_name);
    const std::optional<file_stamp>& read = docs.doc[k].doc_stamp;
    const std::optional<file_stamp> now = stamp_of(file);
    // Only the link the mail was read through is followed. Another one (a member of a shared
    // folder may swap one in, to a file of the user's) is named, and Yes replaces the link
    // itself; the write never follows a link at the name unless that one was there.
    const ino_t link = link_at(file);
    const bool follow_link = read && read->link != 0 && link == read->link;
    const QString changed_question = QStringLiteral("This file has changed on disk since it was read. Over Write it?");
    if (link != 0 && !follow_link) {
        if (frame_.dialogs().message(changed_question + link_note(to_qstring(docs.doc[k].doc_name), link_end(file)),
                                     message_buttons::yes_no, message_icon::question) != message_answer::yes)
            return write_outcome::declined;
    } else if (read && now && *now != *read &&
               frame_.dialogs().message(changed_question, message_buttons::yes_no, message_icon::question) !=
                   message_answer::yes) {
        return write_outcome::declined;
    }
    // A file read in another encoding becomes a mail only when the user has heard so, once.
    if (docs.doc[k].doc_encoding != text_encoding::cp932 &&
        frame_.dialogs().message(to_qstring(reencoding_question(docs.doc[k].doc_encoding)), message_buttons::yes_no,
                                 message_icon::question) != message_answer::yes)
        return write_outcome::declined;
    if (!accept_unwritable(frame_)) return write_outcome::declined;
    const QString path = to_qstring(docs.doc[k].doc_name);
    const io_status status = write_mail_file(frame_, path, !follow_link);
    if (!status) {
        report_write_failure(frame_, path, status);
        return write_outcome::failed;
    }
    docs.doc[k].doc_dirty = 0;
    docs.doc[k].doc_encoding = text_encoding::cp932;
    docs.doc[k].doc_stamp = stamp_of(to_path(docs.doc[k].doc_name));
    editor->mark_unchanged();
    show_current_read_as(frame_);
    return write_outcome::written;
}

bool file_commands::save(bool unwritable_accepted) {
    const int k = frame_.current_doc();
    editor_window* editor = frame_.current_editor();
    if (k == 0 || !editor) return false;
    DocTable& docs = frame_.state().doc_table;
    Doc& mail = docs.doc[k];
    if (mail.doc_to.empty() && !ask(frame_, "ID is not inputed.OK?", message_icon::question)) return false;
    if (mail.doc_from.empty() && !ask(frame_, "Your name is not inputed.OK?", message_icon::question)) return false;
    if (mail.doc_sub.empty() && !ask(frame_, "Mail-Title is not inputed.OK?", message_icon::question)) return false;
    if (!unwritable_accepted && !accept_unwritable(frame_)) return false;
    const std::optional<QString> path = frame_.dialogs().save_file_name(mail_file_request(frame_.state().settings));
    if (!path) return false;
    if (slot_named(docs, to_u16(*path), k) != 0) {
        // Two windows of one name would share one slot's header.
        frame_.dialogs().message(QStringLiteral("This file is open in another mail window. Close it first."),
                                 message_buttons::ok, message_icon::exclamation);
        return false;
    }
    const write_result result = write_mail(frame_, *path);
    if (result.outcome == write_outcome::failed) report_write_failure(frame_, *path, result.status);
    if (result.outcome != write_outcome::written) return false;
    mail.doc_name = to_u16(*path);
    editor->set_caption(to_qstring(doc_caption(mail.doc_name)));
    mail.doc_dirty = 0;
    mail.doc_encoding = text_encoding::cp932;
    mail.doc_stamp = stamp_of(to_path(mail.doc_name));
    editor->mark_unchanged();
    show_current_read_as(frame_);
    return true;
}

bool file_commands::offer_to_save(int k, editor_window* editor) {
    if (!changed(k, editor) ||
        frame_.dialogs().message(QStringLiteral("Do you save this mail?"), message_buttons::yes_no) !=
            message_answer::yes)
        return true;
    // A mail that cannot go back to a file of its own is offered Save, and stays open with the
    // changed mark Save leaves it: cleared only when Save wrote it. No to a question before the
    // write leaves it open and changed. A failed write of its own file had its characters asked
    // about already.
    const bool own = has_own_file(k);
    const write_outcome written = own ? write_own_file() : write_outcome::failed;
    if (written == write_outcome::declined) return false;
    if (written == write_outcome::failed) {
        save(own);
        return false;
    }
    return true;
}

void file_commands::close() {
    const int k = frame_.current_doc();
    editor_window* editor = frame_.current_editor();
    if (k == 0 || !editor) return;
    DocTable& docs = frame_.state().doc_table;
    if (!offer_to_save(k, editor)) return;
    // NOTE: Close frees the slot before it closes the window; Quit does it the other way round.
    free_slot(docs, k);
    editor->close_by_program();
    if (docs.doc_count == 0) frame_.disable_doc_menus();
}

void file_commands::quit() {
    DocTable& docs = frame_.state().doc_table;
    const int passes = docs.doc_count;
    for (int pass = 0; pass < passes; ++pass) {
        // The mail windows one by one, whichever child window is active.
        editor_window* editor = frame_.current_editor();
        if (!editor) {
            const QList<editor_window*> editors = frame_.editor_windows();
            if (editors.isEmpty()) break;
            editor = editors.first();
        }
        if (editor->sub_window()) frame_.workspace()->setActiveSubWindow(editor->sub_window());
        const int k = frame_.current_doc();
        if (k == 0) return;  // a window that no slot names; leave everything open
        if (!is_new_mail_name(docs.doc[k].doc_name) && !has_own_file(k)) {
            save();
            return;
        }
        if (!offer_to_save(k, editor)) return;
        editor->close_by_program();
        free_slot(docs, k);
    }
    if (docs.doc_count != 0) return;
    frame_.state().quit_flag = quit_flag_quitting;
    frame_.frame_window()->close();
}

}  // namespace qv
