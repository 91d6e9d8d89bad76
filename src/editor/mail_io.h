#pragma once
// A mail to and from its file: the mail's header values from its slot, its body from its editor
// window.
#include <QString>

#include <filesystem>
#include <future>
#include <string>

#include "formats/mail_file.h"

#include "platform/files.h"
#include "encoding/text_encoding.h"

namespace qv {

class frame_services;
class mail_doc;

// Writes the mail to path without a question, replacing the whole file at once; a failure
// leaves any old file whole. replace_link: a symbolic link at path is replaced itself, never
// written through.
io_status write_mail_file(frame_services& frame, mail_doc& mail, const QString& path, bool replace_link = false);

// "\nPATH is a link to\nTARGET" for a question about what stands at path, when a symbolic link
// stands there (TARGET as link_leads_to finds it); empty otherwise.
QString link_note(const QString& path);

enum class write_outcome { written, declined, failed };
struct write_result {
    write_outcome outcome;
    io_status status;  // the reason when the write failed
};

// Save's writer: asks before it replaces a readable file.
write_result write_mail(frame_services& frame, mail_doc& mail, const QString& path);

// Before the mail is written: when characters of it would be written as "?", asks whether to;
// on No puts the caret on the first of them in the text. True to go on.
bool accept_unwritable(frame_services& frame, mail_doc& mail);

// Status panel 1 names the encoding a file was read in when it was not code page 932.
void show_read_as(frame_services& frame, text_encoding encoding);
// The notice belongs to its mail: shown while a mail read that way is current, until it is
// written as a mail; taken away otherwise, while any other notice in the panel stays.
void show_current_read_as(frame_services& frame);

// A mail file read and taken apart, without a window: this part may run on another thread,
// so that the mail named on the command line is read while the splash window animates.
struct mail_read {
    io_status status;
    text_encoding encoding = text_encoding::cp932;
    ParsedMail mail;
    file_stamp stamp;  // of the file the mail was read from
};
mail_read read_mail_text(const std::u16string& path);

// Reads the file at path, in the encoding it is in, into a new editor window and a new slot
// named path, as a mail when it is one and as plain text otherwise. Nothing is made, and
// nothing is left in the status bar, when the file cannot be read; a file that is there but
// is refused (no regular file, too large, no permission) is reported. The caller has checked
// that a slot is free. `ahead`, when valid, is that file being read
// already (read_mail_text); it is waited for in place of reading the file again.
mail_doc* read_mail(frame_services& frame, const QString& path, std::future<mail_read> ahead = {});

// A file read already, in a new editor window and a new slot named path: the header values it
// has, its text, the encoding and the stamp of the file as it was read, captioned and unchanged.
// The caller has checked that a slot is free.
mail_doc* open_read_file(frame_services& frame, const QString& path, text_encoding encoding,
                         const file_stamp& stamp, ParsedMail&& mail);

// Tells the user why a file that stands at path could not be read; a missing file, as a
// mistyped name, passes silently.
void report_read_failure(frame_services& frame, const QString& path, const io_status& status);

}  // namespace qv
