#pragma once
// One open mail as one object: its editor window and text, its slot in doc_table, the state of
// its file as last read or written (stamp, encoding, what it held), and its recovery copy. The
// commands find the current mail once, with active_doc, and then work on this object; only it
// writes its slot's record.
#include <QList>
#include <QObject>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "encoding/text_encoding.h"
#include "formats/mail_file.h"
#include "platform/files.h"
#include "recovery/recovery_schedule.h"
#include "state/app_state.h"
#include "widgets/open_mail.h"

class QTimer;

namespace qv {

class editor_window;
class frame_services;
class text_control;
struct RecoveryCopy;
struct raw_fingerprint;

// What the recovery keeper holds for one mail.
struct mail_copy {
    QTimer* timer = nullptr;  // a child of the mail
    recovery_schedule schedule;
    std::filesystem::path file;  // named when the mail opens, so that copies come back in order
    bool written = false;        // written, or asked to be, since the last save
};

class mail_doc : public QObject, public open_mail {
    Q_OBJECT
public:
    // Made by its window, whose child it is.
    mail_doc(frame_services& frame, editor_window* window);
    ~mail_doc() override;

    int slot() const override { return slot_; }
    QWidget* window() const override;
    QString caption() const override;
    void activated() override;

    editor_window* editor() const { return editor_; }
    text_control* text() const;
    // Its slot's record; only while it has a slot.
    const Doc& doc() const;
    MailHeader header() const;
    // Neither typed into since the last read or write, nor changed otherwise.
    bool changed() const;
    // A new mail's name is no file name, even where a file of that name happens to stand.
    bool is_new() const;
    // A mail whose name names a readable file of its own.
    bool has_own_file() const;

    // Takes the next slot (the caller has checked doc_table_full) as a new, empty mail.
    void take_new(std::u16string_view name);
    // Takes the next slot for a file read already: its header values, its text, the encoding
    // and stamp it was read with, unchanged.
    void take_read(std::u16string_view path, text_encoding encoding, const file_stamp& stamp, ParsedMail&& mail);
    // Takes the next slot for a recovery copy: its name, header values and text, still changed.
    void take_restored(RecoveryCopy&& copy);
    // Frees its slot; the mails in the slots after it move down one, as the table re-packs.
    void release_slot();

    // A key that counts as typing was released in its text.
    void mark_changed();
    // The header dialog's values: stored, and a change to keep a copy of.
    void edit_header(const MailHeader& header);
    // Header values changed in the record from outside (the tests' own writes).
    void header_edited();
    // The header as it went into the file (its characters as written); no change of the mail.
    void set_written_header(const MailHeader& header);
    // Its file was just written under its name: not changed, a code page 932 mail, with the
    // file's new stamp.
    void mark_written();
    // Save gave it a new name (and caption).
    void rename(std::u16string_view name);

    // Whether it differs from what its file held when last read or written; a restored mail of
    // a file differs until it is saved.
    bool differs_from_file() const;
    // The same for its raw text taken already.
    bool differs_from_file(const QString& raw) const;

    mail_copy& copy() { return copy_; }
    const mail_copy& copy() const { return copy_; }

signals:
    // Its text, a key in it or its header changed.
    void edited();
    // It agrees with its file now: just read or written.
    void agrees_with_file();
    // The text is back to what was last read or written (Undo).
    void back_to_file_text();
    // Its window is going: the program closed it, or the frame took it along.
    void closing();
    // The object itself is going (from its destructor).
    void going();

private:
    friend mail_doc* current_mail(const frame_services& frame);
    Doc& record();
    void record_file_state();
    void caption_from_name();

    // What the file held when last read or written. A hash rather than the text itself:
    // holding the text twice would double a large mail's memory.
    struct file_state {
        MailHeader header;
        size_t text_hash = 0;
        qsizetype text_size = 0;
    };

    frame_services& frame_;
    editor_window* editor_;
    int slot_ = 0;
    std::optional<file_state> file_state_;
    bool differs_from(const raw_fingerprint& raw) const;
    mail_copy copy_;
};

// The mail of an open_mail the frame hands out: every open mail is a mail_doc.
mail_doc* as_mail(open_mail* mail);

// The current mail, as a command finds it at its entry: the mail of the current child window,
// when active_doc finds its slot by the window's caption; else none.
mail_doc* current_mail(const frame_services& frame);
// The mails still shown, oldest first.
QList<mail_doc*> open_mails(const frame_services& frame);

}  // namespace qv
