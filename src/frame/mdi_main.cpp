#include "frame/mdi_main.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>

#include <algorithm>

#include "cdplayer/cd_player.h"
#include "editor/caret_column.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/mail_doc.h"
#include "editor/mail_io.h"
#include "editor/recovery_keeper.h"
#include "editor/text_control.h"
#include "formats/addr_book_file.h"
#include "formats/conf_file.h"
#include "formats/hot_strings_file.h"
#include "formats/settings_file.h"
#include "frame/file_drops.h"
#include "frame/least_width.h"
#include "frame/status_bar.h"
#include "frame/window_arrangement.h"
#include "state/doc_table.h"
#include "widgets/geometry.h"
#include "widgets/packed_colour.h"
#include "widgets/qt_text.h"
#include "widgets/user_dialogs.h"
#include "widgets/window_setup.h"

namespace qv {

MDImain::MDImain(app_state& state, user_dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("MDImain"));
    setWindowTitle(QStringLiteral("Quondelvane"));

    workspace_ = new QMdiArea(this);
    workspace_->setObjectName(QStringLiteral("workspace"));
    workspace_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    workspace_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // When a window closes, the one used before it comes back, as on a desktop.
    workspace_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(workspace_);
    connect(workspace_, &QMdiArea::subWindowActivated, this, &MDImain::child_activated);

    menuBar()->setObjectName(QStringLiteral("menu_bar"));
    menu_actions_ = build_frame_menus(*this, menuBar());
    status_ = new status_bar(this);
    setStatusBar(status_);

    commands_ = std::make_unique<file_commands>(*this);
    recovery_ = std::make_unique<recovery_keeper>(*this);
    open_dropped_files(*this);
    keep_menu_titles_in_view(*this);

    // The inner area, below the menu bar, holds the workspace and the status bar.
    const QSize inner = twips(7830, 5070);
    resize(inner.width(), inner.height() + menuBar()->sizeHint().height());

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, &MDImain::commit_data, Qt::DirectConnection);
}

MDImain::~MDImain() {
    // The child windows outlive this part of the frame by a moment; their last activations
    // must not reach a half-destroyed frame.
    workspace_->disconnect(this);
    // Deleting the workspace here, not in the base destructor, destroys the editors while
    // commands_ and recovery_ still exist: members go only after this body ends.
    delete workspace_;
}

void MDImain::start_up(const QString& command_line, std::future<mail_read> ahead) {
    // Drive letters have no counterpart here: the current folder stays as the program found it.
    load_conf(state_);
    load_settings(state_);  // a first start's frame takes its width from the mail font
    place_frame();
    load_addr_book(state_);
    load_hot_strings(state_);
    show_check_items(menu_actions_, state_.conf);
    apply_wall_color();
    if (state_.conf.frame_place && state_.conf.frame_maximized) {
        showMaximized();
    } else {
        show();
        // The window manager's border, known once the frame is shown, must be on the screen too.
        keep_on_screens(this);
    }
    if (state_.settings.cd_on == 1) start_cd_player(*this);
    commands_->open_command_line(command_line, std::move(ahead));
}

void MDImain::place_frame() {
    // The first run opens at the design size in the middle; later ones where the last one was
    // left, on whatever screens there are now.
    if (!state_.conf.frame_place) {
        // Wide enough that the first mail shows a whole line and the guide beside it.
        widen_for_first_mail(this, workspace_, editor_window(*this).width_for_line());
        centre_on_screen(this);
        return;
    }
    const WindowPlace& p = *state_.conf.frame_place;
    setGeometry(place_on_screens(QRect(p.left, p.top, p.width, p.height), decoration_of(this),
                                 minimumSize().expandedTo(minimumSizeHint()), screen_areas()));
}

void MDImain::keep_frame_place() {
    QRect place = isMaximized() ? normalGeometry() : geometry();
    if (place.isEmpty()) place = geometry();
    // NOTE: under Wayland a window never learns where it stands (it reads 0,0); the place last
    // known is kept, else the middle of the screen, where a first start puts the frame.
    if (QGuiApplication::platformName().startsWith(u"wayland")) {
        if (state_.conf.frame_place) {
            place.moveTopLeft({state_.conf.frame_place->left, state_.conf.frame_place->top});
        } else if (const QScreen* screen = this->screen()) {
            place.moveCenter(screen->geometry().center());
        }
    }
    // Shutting down writes nothing else; a place that cannot be kept is not worth a question.
    (void)save_frame_place(state_, {place.x(), place.y(), place.width(), place.height()}, isMaximized(),
                           state_.conf.mails_maximized);
}

void MDImain::offer_left_mails() {
    recovery_->offer_left_mails([this](RecoveryCopy&& copy) { return commands_->open_recovered(std::move(copy)); });
}

void MDImain::header_changed() {
    if (mail_doc* mail = as_mail(window_mail())) mail->header_edited();
}

void MDImain::apply_wall_color() { workspace_->setBackground(to_qcolor(state_.settings.wall_color)); }

void MDImain::enable_doc_menus() {
    for (const menu_row* item : doc_menu_items) set_menu_enabled(*item, true);
}

void MDImain::disable_doc_menus() {
    for (const menu_row* item : doc_menu_items) set_menu_enabled(*item, false);
}

void MDImain::set_menu_enabled(const menu_row& item, bool on) { menu_action(item)->setEnabled(on); }

void MDImain::set_status_text(int panel, const QString& text) { status_->set_panel_text(panel, text); }

QString MDImain::status_text(int panel) const { return status_->panel_text(panel); }

void MDImain::set_caret_text(const QString& text) { status_->set_caret_text(text); }

// repaint draws at once, where update would wait for the event loop; the panel is therefore
// current even if the caller goes on working.
void MDImain::repaint_status(int panel) { status_->panel(panel)->repaint(); }

// The qv:: is needed: inside the class the plain name finds this member first and not the free
// function.
void MDImain::arrange(int code) { qv::arrange(workspace_, code); }

open_mail* MDImain::create_mail() {
    auto* editor = new editor_window(*this);
    QMdiSubWindow* sub = workspace_->addSubWindow(editor);
    // Without deletion on close the area activates no other child when one closes.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The editor binds Ctrl+F4 itself.
    drop_system_menu_keys(sub);
    recovery_->watch(*editor->mail());
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this, sub](Qt::WindowStates, Qt::WindowStates now) {
        // A window being closed (by Close, or by Quit one by one) says nothing of how the user
        // keeps the mails; only one that stays shown does.
        if (sub->isVisible() && state_.quit_flag == 0)
            state_.conf.mails_maximized = now.testFlag(Qt::WindowMaximized);
    });
    if (state_.conf.mails_maximized) {
        sub->showMaximized();
    } else {
        sub->show();
        // Wide enough for a whole line of the line width, where the workspace has the room.
        place_new_window(workspace_, sub, sub->width() - editor->width() + editor->width_for_line());
    }
    workspace_->setActiveSubWindow(sub);
    editor->text1()->setFocus();
    return editor->mail();
}

open_mail* MDImain::window_mail() const {
    editor_window* editor = current_editor();
    return editor ? editor->mail() : nullptr;
}

QList<open_mail*> MDImain::open_mails() const {
    QList<open_mail*> out;
    for (editor_window* editor : editor_windows()) out << editor->mail();
    return out;
}

editor_window* MDImain::current_editor() const {
    // NOTE: currentSubWindow(), not activeSubWindow(): it stays set while one of our dialogs
    // has the focus, which is exactly when the commands look for their mail.
    QMdiSubWindow* sub = workspace_->currentSubWindow();
    return sub ? qobject_cast<editor_window*>(sub->widget()) : nullptr;
}

int MDImain::current_doc() const {
    // The editor's caption, not the shown title: that one may have lost bytes of a path.
    const editor_window* editor = current_editor();
    // 0 stands for no mail, so callers must check for it before using the result as a document
    // number.
    if (!editor) return 0;
    return active_doc(state_.doc_table, to_u16(editor->caption()));
}

QList<editor_window*> MDImain::editor_windows() const {
    QList<editor_window*> out;
    // Creation order keeps the list steady while the user switches windows. Hidden children and
    // those that hold no editor are left out.
    for (QMdiSubWindow* sub : workspace_->subWindowList(QMdiArea::CreationOrder))
        if (auto* editor = qobject_cast<editor_window*>(sub->widget()); editor && !sub->isHidden()) out << editor;
    return out;
}

void MDImain::fill_windows_menu() {
    QMenu* windows = menu_action(menu_windows)->menu();
    for (QAction* entry : window_entries_) {
        windows->removeAction(entry);
        delete entry;
    }
    window_entries_.clear();
    const QList<QMdiSubWindow*> children = workspace_->subWindowList(QMdiArea::CreationOrder);
    if (children.isEmpty()) return;
    window_entries_ << windows->addSeparator();
    QMdiSubWindow* current = workspace_->currentSubWindow();
    int number = 0;
    for (QMdiSubWindow* child : children) {
        ++number;
        QString title = child->windowTitle();
        title.replace(u'&', QStringLiteral("&&"));  // a path's "&" is no access key
        const QString prefix = number < 10 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number);
        QAction* entry = windows->addAction(prefix + title);
        entry->setObjectName(QStringLiteral("window_entry"));
        entry->setCheckable(true);
        entry->setChecked(child == current);
        connect(entry, &QAction::triggered, this, [this, child = QPointer<QMdiSubWindow>(child)] {
            if (child) workspace_->setActiveSubWindow(child);
        });
        window_entries_ << entry;
    }
}

void MDImain::child_activated(QMdiSubWindow* window) {
    // Else the CD player, or nothing: the last mail may have closed, and its caret with it.
    if (auto* editor = window ? qobject_cast<editor_window*>(window->widget()) : nullptr)
        editor->mail()->activated();
    else
        update_caret_column(*this);
    show_current_read_as(*this);
}

bool MDImain::refuse_close() {
    if (state_.quit_flag != 0) return false;
    // A session that ends takes the frame along; every change is in a copy by then.
    if (recovery_->all_kept()) return false;
    dialogs_.message(QStringLiteral("Oh,no! Please terminate me by 'Quit' menu at 'File' menu."),
                     message_buttons::ok);
    return true;
}

void MDImain::closeEvent(QCloseEvent* event) {
    if (refuse_close()) {
        event->ignore();
        return;
    }
    keep_frame_place();
    shut_cd_player(*this);
    event->accept();
}

void MDImain::commit_data(QSessionManager& manager) {
    if (state_.quit_flag != 0) return;
    const bool may_ask = manager.allowsInteraction();
    end_session(may_ask);
    if (may_ask) manager.release();
}

void MDImain::end_session(bool may_ask) {
    if (state_.quit_flag != 0) return;
    if (may_ask) commands_->quit();
    if (state_.quit_flag != 0) return;
    recovery_->keep_all_now();
}

void MDImain::end_unasked() {
    recovery_->keep_all_now();
    keep_frame_place();
}

}  // namespace qv
