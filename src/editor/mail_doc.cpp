/*
 * Ties an open mail's window and text to its record in doc_table through slot_, and reports
 * changes as signals. A mail is made without a slot; one of the take functions gives it one, and
 * the header and record accessors may be used only after that. Reading or writing ends in a
 * snapshot of header, text size and hash, against which differs_from_file later compares. The
 * table keeps its records packed, so slot_ moves when another mail's slot is freed, and
 * current_mail sets it afresh from the frame.
 */
#include "editor/mail_doc.h"

#include <QHash>
#include <QTextDocument>

#include "editor/editor_window.h"
#include "editor/text_control.h"
#include "recovery/recovered_mails.h"
#include "state/doc_table.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"

namespace qv {

mail_doc::mail_doc(frame_services& frame, editor_window* window) : QObject(window), frame_(frame), editor_(window) {
    text_control* text1 = window->text1();
    // Typing changes the document; a key that changes nothing (Shift) still counts.
    connect(text1->document(), &QTextDocument::contentsChanged, this, &mail_doc::edited);
    connect(text1, &text_control::key_released, this, &mail_doc::edited);
    // The snapshot is taken before the signal, so whoever answers agrees_with_file and asks
    // differs_from_file is answered from the new state.
    connect(window, &editor_window::marked_unchanged, this, [this] {
        record_file_state();
        emit agrees_with_file();
    });
    // Only the turn to unmodified is passed on. Qt reports it when Undo reaches the unmodified
    // state, and also when setModified(false) is called on a modified document.
    connect(text1->document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (!modified) emit back_to_file_text();
    });
    connect(window, &editor_window::closing, this, &mail_doc::closing);
}

// Emitted in the destructor's body, while slot_, copy_ and the other members still exist;
// QObject's own destroyed() would come after they are gone.
mail_doc::~mail_doc() { emit going(); }

QWidget* mail_doc::window() const { return editor_; }

QString mail_doc::caption() const { return editor_->caption(); }

void mail_doc::activated() { editor_->activated(); }

text_control* mail_doc::text() const { return editor_->text1(); }

const Doc& mail_doc::doc() const { return frame_.state().doc_table.doc[slot_]; }

Doc& mail_doc::record() { return frame_.state().doc_table.doc[slot_]; }

MailHeader mail_doc::header() const { return {doc().doc_to, doc().doc_sub, doc().doc_from}; }

// Either mark is enough: while doc_dirty is set the mail counts as changed, even if the text
// itself is unmodified.
bool mail_doc::changed() const { return doc().doc_dirty != 0 || editor_->text_changed(); }

bool mail_doc::is_new() const { return is_new_mail_name(doc().doc_name); }

bool mail_doc::has_own_file() const { return !is_new() && can_read_file(to_path(doc().doc_name)); }

void mail_doc::caption_from_name() { editor_->set_caption(to_qstring(doc_caption(doc().doc_name))); }

void mail_doc::take_new(std::u16string_view name) {
    slot_ = take_slot(frame_.state().doc_table, name);
    caption_from_name();
    record_file_state();
}

// A header value the file did not have leaves the field as take_slot set it up.
void mail_doc::take_read(std::u16string_view path, text_encoding encoding, const file_stamp& stamp, ParsedMail&& mail) {
    slot_ = take_slot(frame_.state().doc_table, path);
    note_read_encoding(frame_.state().doc_table, slot_, encoding);
    Doc& d = record();
    d.doc_stamp = stamp;
    if (mail.to) d.doc_to = std::move(*mail.to);
    if (mail.sub) d.doc_sub = std::move(*mail.sub);
    if (mail.from) d.doc_from = std::move(*mail.from);
    // Captioned and filled before it is marked unchanged: that records the state it was read
    // with, header values included.
    caption_from_name();
    text()->set_text_freeing(std::move(mail.body));
    editor_->mark_unchanged();
}

// Does not call mark_unchanged, so file_state_ is set by hand at the end, according to the kind of
// name.
void mail_doc::take_restored(RecoveryCopy&& copy) {
    slot_ = restore_doc(frame_.state().doc_table, copy);
    // Left marked changed, so that Close and Quit offer to save it. The window takes the
    // copy's text: a big mail's is not held twice.
    text()->set_text_freeing(std::move(copy.text));
    caption_from_name();
    // A mail of a file differs from it until it is saved; a new one from the empty mail.
    if (is_new())
        file_state_ = file_state{{}, qHash(QStringView()), 0};
    else
        file_state_.reset();
}

// Call only while the mail has a slot. With mails in slots 1, 2 and 3, freeing 2 turns 3 into 2
// and leaves 1 alone. This mail's slot_ is 0 before the loop, so it is not moved down itself.
void mail_doc::release_slot() {
    const int k = slot_;
    free_slot(frame_.state().doc_table, k);
    slot_ = 0;
    for (mail_doc* other : open_mails(frame_))
        if (other->slot_ > k) --other->slot_;
}

void mail_doc::mark_changed() { record().doc_dirty = 1; }

void mail_doc::edit_header(const MailHeader& header) {
    set_written_header(header);
    emit edited();
}

void mail_doc::header_edited() { emit edited(); }

// Stores without emitting edited; edit_header adds the signal for a change made by the user.
void mail_doc::set_written_header(const MailHeader& header) {
    Doc& d = record();
    d.doc_to = header.to;
    d.doc_sub = header.sub;
    d.doc_from = header.from;
}

// The stamp is read from the file that doc_name names, so after saving under a new name, rename
// must come first.
void mail_doc::mark_written() {
    Doc& d = record();
    d.doc_dirty = 0;
    d.doc_encoding = text_encoding::cp932;
    d.doc_stamp = stamp_of(to_path(d.doc_name));
    editor_->mark_unchanged();
}

void mail_doc::rename(std::u16string_view name) {
    record().doc_name = name;
    caption_from_name();
}

void mail_doc::record_file_state() {
    file_state state;
    // Slot 0 means no record yet, so the header stays empty.
    if (slot_ != 0) state.header = header();
    const raw_fingerprint raw = text()->raw_text_fingerprint();
    state.text_hash = raw.hash;
    state.text_size = raw.size;
    file_state_ = std::move(state);
}

bool mail_doc::differs_from_file() const { return differs_from(text()->raw_text_fingerprint()); }

bool mail_doc::differs_from_file(const QString& raw) const { return differs_from(text_control::fingerprint_of(raw)); }

// With no snapshot the mail counts as differing. Equal size and hash are taken as equal text.
bool mail_doc::differs_from(const raw_fingerprint& raw) const {
    return !file_state_ || header() != file_state_->header || raw.size != file_state_->text_size ||
           raw.hash != file_state_->text_hash;
}

// A null pointer stays null through the cast, which current_mail and current_editor rely on.
mail_doc* as_mail(open_mail* mail) { return static_cast<mail_doc*>(mail); }

mail_doc* current_mail(const frame_services& frame) {
    const int k = frame.current_doc();
    mail_doc* mail = as_mail(frame.window_mail());
    if (k == 0 || !mail) return nullptr;
    // The slot active_doc found is the mail's own; the table may have been re-packed since.
    mail->slot_ = k;
    return mail;
}

editor_window* current_editor(const frame_services& frame) {
    mail_doc* mail = as_mail(frame.window_mail());
    return mail ? mail->editor() : nullptr;
}

QList<editor_window*> editor_windows(const frame_services& frame) {
    QList<editor_window*> out;
    for (open_mail* mail : frame.open_mails()) out << as_mail(mail)->editor();
    return out;
}

QList<mail_doc*> open_mails(const frame_services& frame) {
    QList<mail_doc*> out;
    for (open_mail* mail : frame.open_mails()) out << as_mail(mail);
    return out;
}

}  // namespace qv
