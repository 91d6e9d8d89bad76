#pragma once
// A started frame for widget tests: its support files live in a temporary folder of its own.
#include <QByteArray>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "frame/mdi_main.h"
#include "state/app_state.h"
#include "support/private_home.h"
#include "support/scripted_dialogs.h"

namespace qv {

class editor_window;

// How a test file is opened: as a mail (Open) or as plain text (Text Open).
enum class open_with { open, text_open };

struct frame_fixture {
    private_home home;  // the support files and recovery copies, while the fixture lives
    QTemporaryDir files;  // mails and text files of the test
    app_state state;
    scripted_dialogs dialogs;
    std::unique_ptr<MDImain> frame;

    frame_fixture();
    ~frame_fixture();

    // Starts the frame as the program does, with the given command-line text, and offers
    // what an earlier run left.
    void start(const QString& command_line = {});

    QString path(const QString& name) const { return files.filePath(name); }
    void write_bytes(const QString& name, const std::string& bytes) const;
    std::string read_bytes(const QString& name) const;
    // Writes the bytes as the test's file name and opens it as a user does, through the file
    // dialog; what the dialogs were asked on the way is forgotten.
    void open_file(const QString& name, const std::string& bytes, open_with how = open_with::open);

    editor_window* current() const;
    QStringList captions() const;
    // Types into the current mail as a user does, key by key.
    void type(const QString& text) const;
};

}  // namespace qv
