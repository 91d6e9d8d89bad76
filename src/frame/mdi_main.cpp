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
#include <QSessionManager>

#include "cdplayer/audio_menu.h"
#include "cdplayer/cd_player.h"
#include "dialogs/common_dialog.h"
#include "dialogs/custom_dialog.h"
#include "dialogs/font_colour_commands.h"
#include "dialogs/strings_dialog.h"
#include "editor/caret_column.h"
#include "editor/edit_commands.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/guide_switch.h"
#include "editor/recovery_keeper.h"
#include "editor/text_control.h"
#include "formats/addr_book_file.h"
#include "formats/conf_file.h"
#include "formats/hot_strings_file.h"
#include "formats/settings_file.h"
#include "frame/frame_menus.h"
#include "frame/status_bar.h"
#include "frame/window_arrangement.h"
#include "help/about_box.h"
#include "help/credits_window.h"
#include "help/help_window.h"
#include "state/doc_table.h"
#include "widgets/geometry.h"
#include "widgets/packed_colour.h"
#include "widgets/qt_text.h"
#include "widgets/user_dialogs.h"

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
    build_frame_menus(menuBar());
    status_ = new status_bar(this);
    setStatusBar(status_);

    commands_ = std::make_unique<file_commands>(*this);
    recovery_ = std::make_unique<recovery_keeper>(*this);
    connect_menus();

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
    delete workspace_;
}

void MDImain::start_up(const QString& command_line) {
    // Drive letters have no counterpart here: the current folder stays as the program found it.
    centre_on_screen(this);
    load_settings(state_);
    load_addr_book(state_);
    load_hot_strings(state_);
    load_conf(state_);
    findChild<QAction*>(QStringLiteral("menu_guide"))->setChecked(state_.conf.width_guide);
    findChild<QAction*>(QStringLiteral("menu_line_rules"))->setChecked(state_.conf.line_rules);
    apply_wall_color();
    show();
    if (state_.settings.cd_on == 1) start_cd_player(*this);
    commands_->open_command_line(command_line);
}

void MDImain::offer_left_mails() {
    recovery_->offer_left_mails([this](const RecoveryCopy& copy) { return commands_->open_recovered(copy); });
}

void MDImain::header_changed() { recovery_->header_changed(); }

void MDImain::apply_wall_color() { workspace_->setBackground(to_qcolor(state_.settings.wall_color)); }

void MDImain::enable_doc_menus() {
    for (const char* name : doc_menu_names) set_menu_enabled(name, true);
}

void MDImain::disable_doc_menus() {
    for (const char* name : doc_menu_names) set_menu_enabled(name, false);
}

void MDImain::set_menu_enabled(const char* name, bool on) {
    if (auto* item = findChild<QAction*>(QLatin1String(name))) item->setEnabled(on);
}

void MDImain::set_status_text(int panel, const QString& text) { status_->set_panel_text(panel, text); }

void MDImain::set_caret_text(const QString& text) { status_->caret_panel()->setText(text); }

void MDImain::repaint_status(int panel) { status_->panel(panel)->repaint(); }

void MDImain::arrange(int code) { qv::arrange(workspace_, code); }

editor_window* MDImain::create_editor() {
    auto* editor = new editor_window(*this);
    QMdiSubWindow* sub = workspace_->addSubWindow(editor);
    // Without deletion on close the area activates no other child when one closes.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // NOTE: the window menu's Close carries the platform's close keys (Ctrl+W among them) for
    // the whole frame; with two mails they clash with each other and with Width. The editor
    // binds Ctrl+F4 itself.
    for (QAction* item : sub->systemMenu()->actions())
        if (!item->shortcuts().isEmpty()) item->setShortcuts({});
    recovery_->watch(editor);
    sub->show();
    workspace_->setActiveSubWindow(sub);
    editor->text1()->setFocus();
    return editor;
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
    if (!editor) return 0;
    return active_doc(state_.doc_table, to_u16(editor->caption()));
}

QList<editor_window*> MDImain::editor_windows() const {
    QList<editor_window*> out;
    for (QMdiSubWindow* sub : workspace_->subWindowList(QMdiArea::CreationOrder))
        if (auto* editor = qobject_cast<editor_window*>(sub->widget()); editor && !sub->isHidden()) out << editor;
    return out;
}

void MDImain::connect_menus() {
    auto on = [this](const char* name, auto slot) {
        connect(findChild<QAction*>(QLatin1String(name)), &QAction::triggered, this, slot);
    };
    on("menu_new", [this] { commands_->new_mail(); });
    on("menu_open", [this] { commands_->open(); });
    on("menu_textopen", [this] { commands_->text_open(); });
    on("menu_close", [this] { commands_->close(); });
    on("menu_overwrite", [this] { commands_->over_write(); });
    on("menu_save", [this] { commands_->save(); });
    on("menu_quit", [this] { commands_->quit(); });
    on("menu_win01", [this] { arrange(arrange_cascade); });
    on("menu_win02", [this] { arrange(arrange_tile_vertical); });
    on("menu_icon", [this] { arrange(arrange_icons); });
    on("menu_cut", [this] { edit_commands(*this).cut(); });
    on("menu_copy", [this] { edit_commands(*this).copy(); });
    on("menu_paste", [this] { edit_commands(*this).paste(); });
    on("menu_width", [this] { edit_commands(*this).reformat_width(); });
    on("menu_center", [this] { edit_commands(*this).center_selection(); });
    on("menu_common", [this] { show_common(*this); });
    on("menu_custom", [this] { show_custom(*this); });
    on("menu_string", [this] { show_option(*this); });
    on("menu_font", [this] { font_command(*this); });
    on("menu_back", [this] { back_color_command(*this); });
    on("menu_wall", [this] { wall_color_command(*this); });
    on("menu_guide", [this](bool checked) { switch_width_guide(*this, checked); });
    on("menu_line_rules", [this](bool checked) { switch_line_rules(*this, checked); });
    on("menu_help", [this] { show_help(state_); });
    on("menu_thanks", [] { show_thanks(); });
    on("menu_version", [this] { show_credits(state_); });
    on("menu_start", [this] { audio_start(*this); });
    on("menu_stop", [this] { audio_stop(*this); });
    on("menu_eject", [this] { audio_eject(*this); });
    on("menu_volume", [this] { audio_volume(*this); });
    connect(findChild<QMenu*>(QStringLiteral("menu_audio")), &QMenu::aboutToShow, this,
            [this] { set_audio_menu(*this); });

    QMenu* windows = findChild<QMenu*>(QStringLiteral("menu_windows"));
    connect(windows, &QMenu::aboutToShow, this, &MDImain::fill_windows_menu);
}

void MDImain::fill_windows_menu() {
    QMenu* windows = findChild<QMenu*>(QStringLiteral("menu_windows"));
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
    if (auto* editor = window ? qobject_cast<editor_window*>(window->widget()) : nullptr) {
        editor->activated();
        return;
    }
    // The CD player, or nothing: the last mail may have closed, and its caret with it.
    update_caret_column(*this);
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

}  // namespace qv
