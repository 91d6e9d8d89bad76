#pragma once
// The File menu: New Mail, Open, Text Open, Close, Over Write, Save, Quit, and the mail named on
// the command line. These alone make and close editor windows and take and free slots.
#include <QString>

#include <future>

#include "editor/mail_io.h"

namespace qv {

class frame_services;
class mail_doc;
struct file_request;
struct RecoveryCopy;
enum class write_outcome;
struct Settings;

// The Open, Text Open and Save dialogs: the three filters, text files chosen, starting in the
// data folder.
file_request mail_file_request(const Settings& settings);

class file_commands {
public:
    explicit file_commands(frame_services& frame) : frame_(frame) {}

    void new_mail();
    void open();
    // Opens the file at path as Open opens the one chosen in its dialog (a mail or plain text;
    // an open mail of that name comes to the front). False when no mail window was free.
    bool open_path(const QString& path);
    void text_open();
    void close();
    // True when the file was written.
    bool over_write();
    // unwritable_accepted: the user has said Yes to writing this mail's characters as "?".
    bool save(bool unwritable_accepted = false);
    void quit();
    // `ahead`: the mail being read already, while the splash window animated.
    void open_command_line(const QString& text, std::future<mail_read> ahead = {});
    // Opens a mail again from its recovery copy: its name, header values and text, still
    // changed. Nothing when no slot is free.
    mail_doc* open_recovered(RecoveryCopy&& copy);

private:
    // Over Write's steps; declined when the user said No to a question before the write.
    write_outcome write_own_file(mail_doc& mail);
    bool save_mail(mail_doc& mail, bool unwritable_accepted);
    // What stands after every write of a mail to its name.
    void written(mail_doc& mail);
    bool refuse_when_full();
    // Close's and Quit's offer to save a changed mail before it goes. False when the mail stays
    // open: No to a question before the write, or a failed write that offered Save instead.
    bool offer_to_save(mail_doc& mail);
    void opened(mail_doc* mail);
    // Brings the window of an open mail of this name to the front; false when none is open.
    bool show_if_open(const QString& path);

    frame_services& frame_;
};

}  // namespace qv
