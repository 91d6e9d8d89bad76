#pragma once
// The frame window: the workspace of mail windows, the menu bar, the status bar, the start-up,
// and the guard that lets the frame close only through Quit.
#include <QList>
#include <QMainWindow>
#include <memory>

#include "state/app_state.h"

class QMdiArea;
class QMdiSubWindow;
class QSessionManager;

namespace qv {

class editor_window;
class file_commands;
class status_bar;
class user_dialogs;

class MDImain : public QMainWindow {
    Q_OBJECT
public:
    MDImain(app_state& state, user_dialogs& dialogs, QWidget* parent = nullptr);
    ~MDImain() override;

    // Everything the frame does as it loads, in order: centre, load the settings, the address
    // book and the fixed strings, paint the workspace, show the frame, open the mail named on
    // the command line. A splash window calls it when its animation ends.
    void start_up(const QString& command_line);

    void enable_doc_menus();
    void disable_doc_menus();
    void apply_wall_color();
    // 0 cascade, 1 tile one above another, 2 tile side by side, 3 line up icons.
    void arrange(int code);

    app_state& state() const { return state_; }
    user_dialogs& dialogs() const { return dialogs_; }
    file_commands& commands() const { return *commands_; }
    QMdiArea* workspace() const { return workspace_; }
    status_bar* status() const { return status_; }

    // A new editor window, shown and made the active child.
    editor_window* create_editor();
    // The editor window of the current child window, if that is one.
    editor_window* current_editor() const;
    // The slot of the current mail (active_doc against the current child's caption), or 0.
    int current_doc() const;
    QList<editor_window*> editor_windows() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connect_menus();
    void fill_windows_menu();
    void child_activated(QMdiSubWindow* window);
    void commit_data(QSessionManager& manager);
    bool refuse_close();

    app_state& state_;
    user_dialogs& dialogs_;
    QMdiArea* workspace_ = nullptr;
    status_bar* status_ = nullptr;
    std::unique_ptr<file_commands> commands_;
    QList<QAction*> window_entries_;
};

}  // namespace qv
