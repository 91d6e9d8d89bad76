#include "editor/recovery_keeper.h"

#include <QCoreApplication>
#include <QTimer>

#include "editor/editor_window.h"
#include "editor/mail_doc.h"
#include "editor/text_control.h"
#include "recovery/recovered_mails.h"
#include "recovery/recovery_dir.h"
#include "recovery/recovery_writer.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"
#include "widgets/user_dialogs.h"

namespace qv {

recovery_keeper::recovery_keeper(frame_services& frame) : frame_(frame) {
    // The lock is held from the first moment, so that the copies of the command-line mail are
    // this instance's too.
    io_status made = make_recovery_folder(folder_);
    if (made) {
        lock_ = std::make_unique<recovery_lock>(folder_);
        made = lock_->status();
    }
    if (!made) {
        lock_.reset();
        unavailable_ = QString::fromStdString(made.error);
        return;
    }
    writer_ = std::make_unique<recovery_writer>([this](const std::filesystem::path&, const io_status& result) {
        QMetaObject::invokeMethod(this, [this, result] { written(result); }, Qt::QueuedConnection);
    });
}

recovery_keeper::~recovery_keeper() {
    // The writer goes first, while this object can still take its last reports.
    writer_.reset();
    lock_.reset();
}

void recovery_keeper::offer_left_mails(const std::function<mail_doc*(RecoveryCopy&&)>& open) {
    if (!lock_) {
        frame_.set_status_text(1, QStringLiteral("Mails are kept without recovery copies: ") + unavailable_);
        return;
    }
    left_mails_hooks hooks;
    hooks.free_windows = max_docs - frame_.state().doc_table.doc_count;
    hooks.ask = [this](std::u16string_view question) {
        return frame_.dialogs().message(to_qstring(question), message_buttons::yes_no, message_icon::question) ==
               message_answer::yes;
    };
    hooks.open = [&](RecoveryCopy&& copy, const std::filesystem::path& own_copy) {
        mail_doc* mail = open(std::move(copy));
        if (!mail) return;
        // The copy holds what the window shows already.
        mail_copy& c = mail->copy();
        c.file = own_copy;
        c.written = true;
        c.schedule.taken();
        c.timer->stop();
    };
    const left_mails_outcome outcome = qv::offer_left_mails(*lock_, hooks);
    const std::u16string report = left_mails_report(outcome, folder_);
    if (!report.empty()) frame_.set_status_text(1, to_qstring(report));
}

void recovery_keeper::watch(mail_doc& mail) {
    mail_copy& c = mail.copy();
    c.schedule = recovery_schedule(timings_);
    // Named now, so that copies are offered again in the order their mails were opened.
    if (lock_) c.file = lock_->next_copy_path();
    c.timer = new QTimer(&mail);
    c.timer->setSingleShot(true);
    mail_doc* m = &mail;
    connect(c.timer, &QTimer::timeout, this, [this, m] { due(*m); });
    connect(m, &mail_doc::edited, this, [this, m] { changed(*m); });
    connect(m, &mail_doc::agrees_with_file, this, [this, m] { drop(*m); });
    // Undo back to what was saved: the copy goes at once. Queued, so that a save has taken its
    // new state before the comparison.
    connect(m, &mail_doc::back_to_file_text, this, [this, m] {
        if (m->copy().written) write(*m);
    }, Qt::QueuedConnection);
    // After an ending nobody chose, the windows go with the frame and the copies stay.
    auto leave = [this, m] {
        if (!kept_for_next_start_) drop(*m);
    };
    connect(m, &mail_doc::closing, this, leave);
    connect(m, &mail_doc::going, this, leave);
}

void recovery_keeper::changed(mail_doc& mail) {
    if (!writer_) return;
    mail_copy& c = mail.copy();
    kept_for_next_start_ = false;
    const auto now = recovery_schedule::clock::now();
    c.schedule.changed(now);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(c.schedule.due() - now);
    c.timer->start(std::max<int>(0, static_cast<int>(wait.count())));
}

void recovery_keeper::due(mail_doc& mail) {
    mail_copy& c = mail.copy();
    if (!c.schedule.pending()) return;
    const auto now = recovery_schedule::clock::now();
    if (!c.schedule.is_due(now)) {
        c.timer->start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(c.schedule.due() - now).count()));
        return;
    }
    write(mail);
}

void recovery_keeper::write_pending() {
    for (mail_doc* mail : open_mails(frame_))
        if (mail->copy().schedule.pending()) write(*mail);
}

void recovery_keeper::keep_all_now() {
    if (!writer_) return;
    for (mail_doc* mail : open_mails(frame_)) write(*mail);
    writer_->flush();
    kept_for_next_start_ = true;
}

void recovery_keeper::wait_for_writes() {
    if (writer_) writer_->flush();
    // Their reports come through the event queue.
    QCoreApplication::sendPostedEvents(this);
}

void recovery_keeper::write(mail_doc& mail) {
    mail_copy& c = mail.copy();
    c.schedule.taken();
    c.timer->stop();
    if (mail.slot() == 0 || !writer_) return;
    // Only the snapshot is taken on this thread, once, for the comparison and the copy; the
    // conversions and the write are the writer's, in parts, so that a copy of a big mail costs
    // no more memory than its text once more.
    QString raw = mail.text()->raw_text();
    // Only a mail that differs from its file has a copy; one that agrees again loses it.
    if (!mail.differs_from_file(raw)) {
        if (c.written) writer_->remove(c.file);
        c.written = false;
        return;
    }
    c.written = true;
    writer_->write_in_parts(c.file, [name = mail.doc().doc_name, header = mail.header(),
                                     raw = std::move(raw)](const recovery_part_sink& put) {
        return recovery_bytes_in_parts(name, header, u16_view(raw), put);
    });
}

void recovery_keeper::drop(mail_doc& mail) {
    mail_copy& c = mail.copy();
    c.schedule.taken();
    if (c.timer) c.timer->stop();
    if (!c.written || !writer_) return;
    writer_->remove(c.file);
    c.written = false;
}

void recovery_keeper::written(const io_status& result) {
    if (result) {
        failure_shown_ = false;
        return;
    }
    // Once per run of failures: the user keeps typing, and the status bar says it once.
    if (failure_shown_) return;
    failure_shown_ = true;
    frame_.set_status_text(1, QStringLiteral("Cannot keep a recovery copy: ") + QString::fromStdString(result.error));
}

std::filesystem::path recovery_keeper::copy_of(const editor_window* editor) const {
    const mail_copy& c = editor->mail()->copy();
    return c.written ? c.file : std::filesystem::path();
}

}  // namespace qv
