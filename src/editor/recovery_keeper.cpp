#include "editor/recovery_keeper.h"

#include <QCoreApplication>
#include <QHash>
#include <QTextDocument>
#include <QTimer>

#include "editor/editor_window.h"
#include "editor/mail_io.h"
#include "editor/text_control.h"
#include "recovery/recovered_mails.h"
#include "recovery/recovery_dir.h"
#include "recovery/recovery_writer.h"
#include "state/doc_table.h"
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

void recovery_keeper::offer_left_mails(const std::function<editor_window*(RecoveryCopy&&)>& open) {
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
        editor_window* editor = open(std::move(copy));
        auto it = mails_.find(editor);
        if (it == mails_.end()) return;
        // The copy holds what the window shows already.
        it->second.copy = own_copy;
        it->second.has_copy = true;
        it->second.schedule.taken();
        it->second.timer->stop();
        // A mail of a file differs from it until it is saved; a new one from the empty mail.
        const DocTable& docs = frame_.state().doc_table;
        const int k = active_doc(docs, to_u16(editor->caption()));
        if (k != 0 && !is_new_mail_name(docs.doc[k].doc_name)) it->second.saved.reset();
    };
    const left_mails_outcome outcome = qv::offer_left_mails(*lock_, hooks);
    const std::u16string report = left_mails_report(outcome, folder_);
    if (!report.empty()) frame_.set_status_text(1, to_qstring(report));
}

void recovery_keeper::watch(editor_window* editor) {
    mail& m = mails_[editor];
    m.editor = editor;
    m.schedule = recovery_schedule(timings_);
    // Named now, so that copies are offered again in the order their mails were opened.
    if (lock_) m.copy = lock_->next_copy_path();
    m.timer = new QTimer(this);
    m.timer->setSingleShot(true);
    connect(m.timer, &QTimer::timeout, this, [this, editor] { due(editor); });
    // Typing changes the document; a key that changes nothing (Shift) still marks the mail.
    connect(editor->text1()->document(), &QTextDocument::contentsChanged, this, [this, editor] { changed(editor); });
    connect(editor->text1(), &text_control::key_released, this, [this, editor] { changed(editor); });
    connect(editor, &editor_window::marked_unchanged, this, [this, editor] {
        if (auto it = mails_.find(editor); it != mails_.end()) remember_saved(editor, it->second);
        drop(editor);
    });
    // Undo back to what was saved: the copy goes at once. Queued, so that a save has taken its
    // new state before the comparison.
    connect(editor->text1()->document(), &QTextDocument::modificationChanged, this,
            [this, editor](bool modified) {
                auto it = mails_.find(editor);
                if (!modified && it != mails_.end() && it->second.has_copy) write(editor, it->second);
            },
            Qt::QueuedConnection);
    // After an ending nobody chose, the windows go with the frame and the copies stay.
    connect(editor, &editor_window::closing, this, [this, editor] {
        if (!kept_for_next_start_) drop(editor);
    });
    connect(editor, &QObject::destroyed, this, [this, editor] {
        if (!kept_for_next_start_) drop(editor);
        auto it = mails_.find(editor);
        if (it == mails_.end()) return;
        delete it->second.timer;
        mails_.erase(it);
    });
}

void recovery_keeper::header_changed() {
    if (editor_window* editor = frame_.current_editor()) changed(editor);
}

void recovery_keeper::changed(editor_window* editor) {
    auto it = mails_.find(editor);
    if (!writer_ || it == mails_.end()) return;
    mail& m = it->second;
    kept_for_next_start_ = false;
    const auto now = recovery_schedule::clock::now();
    m.schedule.changed(now);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m.schedule.due() - now);
    m.timer->start(std::max<int>(0, static_cast<int>(wait.count())));
}

void recovery_keeper::due(editor_window* editor) {
    auto it = mails_.find(editor);
    if (it == mails_.end() || !it->second.schedule.pending()) return;
    mail& m = it->second;
    const auto now = recovery_schedule::clock::now();
    if (!m.schedule.is_due(now)) {
        m.timer->start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(m.schedule.due() - now).count()));
        return;
    }
    write(editor, m);
}

void recovery_keeper::write_pending() {
    for (auto& [editor, m] : mails_)
        if (m.schedule.pending()) write(m.editor, m);
}

void recovery_keeper::keep_all_now() {
    if (!writer_) return;
    for (auto& [editor, m] : mails_) write(m.editor, m);
    writer_->flush();
    kept_for_next_start_ = true;
}

void recovery_keeper::wait_for_writes() {
    if (writer_) writer_->flush();
    // Their reports come through the event queue.
    QCoreApplication::sendPostedEvents(this);
}

void recovery_keeper::write(editor_window* editor, mail& m) {
    m.schedule.taken();
    m.timer->stop();
    const DocTable& docs = frame_.state().doc_table;
    const int k = active_doc(docs, to_u16(editor->caption()));
    if (k == 0) return;
    QString raw = editor->text1()->raw_text();
    // Only a mail that differs from its file has a copy; one that agrees again loses it.
    if (!differs(m, k, raw)) {
        if (m.has_copy) writer_->remove(m.copy);
        m.has_copy = false;
        return;
    }
    // Only the snapshot is taken on this thread; the conversions and the write are the writer's.
    // Converted and written in parts from this one snapshot: a copy of a big mail costs no
    // more memory than its text once more.
    m.has_copy = true;
    writer_->write_in_parts(m.copy, [name = docs.doc[k].doc_name, header = header_of(docs, k),
                                     raw = std::move(raw)](const recovery_part_sink& put) {
        return recovery_bytes_in_parts(name, header, u16_view(raw), put);
    });
}

void recovery_keeper::remember_saved(editor_window* editor, mail& m) {
    const DocTable& docs = frame_.state().doc_table;
    const int k = active_doc(docs, to_u16(editor->caption()));
    const QString raw = editor->text1()->raw_text();
    saved_state saved;
    if (k != 0) saved.header = header_of(docs, k);
    saved.text_hash = qHash(QStringView(raw));
    saved.text_size = raw.size();
    m.saved = std::move(saved);
}

bool recovery_keeper::differs(const mail& m, int k, const QString& raw) const {
    if (!m.saved) return true;
    const DocTable& docs = frame_.state().doc_table;
    // A hash rather than the text itself: holding the text twice would double a large mail's
    // memory, and the copy's own write reads the whole text anyway.
    return header_of(docs, k) != m.saved->header ||
           raw.size() != m.saved->text_size || qHash(QStringView(raw)) != m.saved->text_hash;
}

void recovery_keeper::drop(const editor_window* editor) {
    auto it = mails_.find(editor);
    if (it == mails_.end()) return;
    mail& m = it->second;
    m.schedule.taken();
    if (m.timer) m.timer->stop();
    if (!m.has_copy || !writer_) return;
    writer_->remove(m.copy);
    m.has_copy = false;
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
    auto it = mails_.find(editor);
    return it == mails_.end() || !it->second.has_copy ? std::filesystem::path() : it->second.copy;
}

}  // namespace qv
