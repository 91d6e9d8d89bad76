#pragma once
// The current mail to and from its file: the mail's header values from its slot, its body from
// its editor window.
#include <QString>

#include "platform/files.h"

namespace qv {

class frame_services;
class editor_window;

// Writes the current mail to path without a question, replacing the whole file at once; a
// failure leaves any old file whole.
io_status write_mail_file(frame_services& frame, const QString& path);

enum class write_outcome { written, declined, failed };
struct write_result {
    write_outcome outcome;
    io_status status;  // the reason when the write failed
};

// Save's writer: asks before it replaces a readable file.
write_result write_mail(frame_services& frame, const QString& path);

// Reads the file at path into a new editor window and a new slot named path, as a mail when it
// is one and as plain text otherwise. Nothing is made, and nothing is left in the status bar,
// when the file cannot be read. The caller has checked that a slot is free, and sets the
// caption.
editor_window* read_mail(frame_services& frame, const QString& path);

}  // namespace qv
