#pragma once
// The frame window: the workspace of mail windows, the menu bar, the status bar, the start-up,
// and the guard that lets the frame close only through Quit, or at a logout once the copies of
// the changed mails are written.
#include <QList>
#include <QMainWindow>
#include <future>
#include <memory>

#include "editor/mail_io.h"
#include "frame/frame_menus.h"

#include "state/app_state.h"
#include "widgets/frame_services.h"

class QMdiArea;
class QMdiSubWindow;
class QSessionManager;

namespace qv {

class editor_window;
class file_commands;
class recovery_keeper;
class status_bar;
class user_dialogs;

class MDImain : public QMainWindow, public frame_services {
    Q_OBJECT
public:
    MDImain(app_state& state, user_dialogs& dialogs, QWidget* parent = nullptr);
    ~MDImain() override;

    // Everything the frame does as it loads, in order: load its options and place it where the
    // last run left it (centred on a first run), load the settings, the address book and the
    // fixed strings, paint the workspace, show the frame, open the mail named on the command
    // line. start_frame calls it once the splash's animation ends (at once without the
    // splash), handing over the command line's mail as far as it has been read meanwhile
    // (`ahead`).
    void start_up(const QString& command_line, std::future<mail_read> ahead = {});
    // Beyond the start proper, once the splash has gone: offers the mails that a run which
    // ended without saving left behind.
    void offer_left_mails();

    // The desktop session ends (a logout): where the session manager lets the program ask,
    // the offer Quit makes; where not, or when the user stops it, the copies of the changed
    // mails are written and the frame lets the session close it.
    void end_session(bool may_ask);
    // An ending nobody chose (a signal from a logout or a shutdown): nothing is asked; the
    // copies of the changed mails are written first, then the frame's place.
    void end_unasked();

    // 0 cascade, 1 tile one above another, 2 tile side by side, 3 line up icons.
    void arrange(int code);

    file_commands& commands() const { return *commands_; }
    recovery_keeper& recovery() const { return *recovery_; }
    status_bar* status() const { return status_; }
    // The menu bar's item, menu (its action's menu()) or separator line for a key.
    QAction* menu_action(const menu_row& item) const { return menu_actions_.value(&item); }
    // Lists the open child windows below the Windows menu's own items, as the menu opens.
    void fill_windows_menu();

    app_state& state() const override { return state_; }
    user_dialogs& dialogs() const override { return dialogs_; }
    QWidget* frame_window() override { return this; }
    QMdiArea* workspace() const override { return workspace_; }
    open_mail* create_mail() override;
    open_mail* window_mail() const override;
    int current_doc() const override;
    QList<open_mail*> open_mails() const override;
    void enable_doc_menus() override;
    void disable_doc_menus() override;
    void set_menu_enabled(const menu_row& item, bool on) override;
    // The editor window of the current child window, if that is a mail window.
    editor_window* current_editor() const;
    // The mail windows still shown, oldest first.
    QList<editor_window*> editor_windows() const;
    // The current window's header values were changed in its slot: a change for its copy.
    void header_changed();
    void apply_wall_color() override;
    void set_status_text(int panel, const QString& text) override;
    QString status_text(int panel) const override;
    void set_caret_text(const QString& text) override;
    void repaint_status(int panel) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void place_frame();
    void keep_frame_place();
    void child_activated(QMdiSubWindow* window);
    void commit_data(QSessionManager& manager);
    bool refuse_close();

    app_state& state_;
    user_dialogs& dialogs_;
    QMdiArea* workspace_ = nullptr;
    status_bar* status_ = nullptr;
    std::unique_ptr<file_commands> commands_;
    std::unique_ptr<recovery_keeper> recovery_;
    menu_actions menu_actions_;
    QList<QAction*> window_entries_;
};

}  // namespace qv
