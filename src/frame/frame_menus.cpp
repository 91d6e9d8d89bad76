#include "frame/frame_menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <cstdint>
#include <optional>

#include "cdplayer/audio_menu.h"
#include "dialogs/common_dialog.h"
#include "dialogs/custom_dialog.h"
#include "dialogs/find_dialog.h"
#include "dialogs/font_colour_commands.h"
#include "dialogs/strings_dialog.h"
#include "editor/common_command.h"
#include "editor/edit_commands.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/guide_switch.h"
#include "editor/machine_marks.h"
#include "editor/text_control.h"
#include "frame/mdi_main.h"
#include "frame/splash_window.h"
#include "frame/window_arrangement.h"
#include "help/about_box.h"
#include "help/credits_window.h"
#include "help/help_window.h"

namespace qv {

namespace {

enum class row_kind : std::uint8_t { item, menu, bar };
enum class check_mark : std::uint8_t { none, off, on };

// An item's action runs when it is chosen (`checked` is its new state); a menu's, if it has
// one, runs each time the menu opens.
using menu_handler = void (*)(MDImain& frame, bool checked);

struct menu_row {
    menu_item id;
    const char* name;
    const char* caption = nullptr;  // UTF-8; none for a separator line
    row_kind kind = row_kind::item;
    std::optional<menu_item> in = std::nullopt;  // the menu it is placed in; none on the bar itself
    QKeyCombination shortcut = Qt::Key_unknown;
    // Its place in the switching order of the document set (the items that need an open
    // mail, disabled while none is open), counted from 1; 0 for every other item.
    int doc = 0;
    check_mark check = check_mark::none;
    menu_handler handler = nullptr;
};

using enum menu_item;

constexpr menu_row menu_rows[] = {
    {.id = menu_file, .name = "menu_file", .caption = "File(&F)", .kind = row_kind::menu},
    {.id = menu_new, .name = "menu_new", .caption = "New Mail(&N)", .in = menu_file, .shortcut = Qt::CTRL | Qt::Key_N,
     .handler = [](MDImain& f, bool) { f.commands().new_mail(); }},
    {.id = menu_open, .name = "menu_open", .caption = "Open(&O)", .in = menu_file, .shortcut = Qt::CTRL | Qt::Key_O,
     .handler = [](MDImain& f, bool) { f.commands().open(); }},
    {.id = menu_textopen, .name = "menu_textopen", .caption = "Text Open(&T)", .in = menu_file,
     .handler = [](MDImain& f, bool) { f.commands().text_open(); }},
    {.id = menu_close, .name = "menu_close", .caption = "Close(&C)", .in = menu_file, .doc = 1,
     .handler = [](MDImain& f, bool) { f.commands().close(); }},
    {.id = bar01, .name = "bar01", .kind = row_kind::bar, .in = menu_file},
    {.id = menu_overwrite, .name = "menu_overwrite", .caption = "Over Write(&W)", .in = menu_file,
     .shortcut = Qt::CTRL | Qt::Key_S, .doc = 2, .handler = [](MDImain& f, bool) { f.commands().over_write(); }},
    {.id = menu_save, .name = "menu_save", .caption = "Save(&S)", .in = menu_file, .doc = 3,
     .handler = [](MDImain& f, bool) { f.commands().save(); }},
    {.id = bar03, .name = "bar03", .kind = row_kind::bar, .in = menu_file},
    {.id = menu_quit, .name = "menu_quit", .caption = "Quit", .in = menu_file, .shortcut = Qt::CTRL | Qt::Key_Q,
     .handler = [](MDImain& f, bool) { f.commands().quit(); }},

    {.id = menu_edit, .name = "menu_edit", .caption = "Edit(&E)", .kind = row_kind::menu},
    {.id = menu_cut, .name = "menu_cut", .caption = "Cut(&T)", .in = menu_edit, .doc = 5,
     .handler = [](MDImain& f, bool) { edit_commands(f).cut(); }},
    {.id = menu_copy, .name = "menu_copy", .caption = "Copy(&C)", .in = menu_edit, .doc = 4,
     .handler = [](MDImain& f, bool) { edit_commands(f).copy(); }},
    {.id = menu_paste, .name = "menu_paste", .caption = "Paste(&P)", .in = menu_edit, .doc = 6,
     .handler = [](MDImain& f, bool) { edit_commands(f).paste(); }},
    {.id = bar02, .name = "bar02", .kind = row_kind::bar, .in = menu_edit},
    {.id = menu_width, .name = "menu_width", .caption = "Width(&W)", .in = menu_edit, .shortcut = Qt::CTRL | Qt::Key_W,
     .doc = 7, .handler = [](MDImain& f, bool) { edit_commands(f).reformat_width(); }},
    {.id = menu_center, .name = "menu_center", .caption = "Centering", .in = menu_edit,
     .handler = [](MDImain& f, bool) { edit_commands(f).center_selection(); }},
    // The keys of the text itself, shown here (after the tab) without taking them from it.
    {.id = bar07, .name = "bar07", .kind = row_kind::bar, .in = menu_edit},
    {.id = menu_undo, .name = "menu_undo", .caption = "Undo(&U)\tCtrl+Z", .in = menu_edit,
     .handler = [](MDImain& f, bool) { if (editor_window* e = f.current_editor()) e->text1()->undo(); }},
    {.id = menu_redo, .name = "menu_redo", .caption = "Redo(&R)\tCtrl+Y", .in = menu_edit,
     .handler = [](MDImain& f, bool) { if (editor_window* e = f.current_editor()) e->text1()->redo(); }},
    {.id = menu_select_all, .name = "menu_select_all", .caption = "Select All(&A)\tCtrl+A", .in = menu_edit,
     .handler = [](MDImain& f, bool) { if (editor_window* e = f.current_editor()) e->text1()->selectAll(); }},
    {.id = bar08, .name = "bar08", .kind = row_kind::bar, .in = menu_edit},
    {.id = menu_find, .name = "menu_find", .caption = "Find(&F)...", .in = menu_edit, .shortcut = Qt::CTRL | Qt::Key_F,
     .handler = [](MDImain& f, bool) { show_find(f); }},
    {.id = menu_find_next, .name = "menu_find_next", .caption = "Find Next(&N)", .in = menu_edit,
     .shortcut = Qt::Key_F3, .handler = [](MDImain& f, bool) { find_next_command(f); }},
    {.id = menu_find_previous, .name = "menu_find_previous", .caption = "Find Previous(&V)", .in = menu_edit,
     .shortcut = Qt::SHIFT | Qt::Key_F3, .handler = [](MDImain& f, bool) { find_previous_command(f); }},
    {.id = menu_replace, .name = "menu_replace", .caption = "Replace(&H)...", .in = menu_edit,
     .shortcut = Qt::CTRL | Qt::Key_H, .handler = [](MDImain& f, bool) { show_find(f, true); }},
    {.id = bar09, .name = "bar09", .kind = row_kind::bar, .in = menu_edit},
    {.id = menu_make_common, .name = "menu_make_common", .caption = "Make Common", .in = menu_edit,
     .handler = [](MDImain& f, bool) { make_common_command(f, false); }},
    {.id = menu_make_common_ascii, .name = "menu_make_common_ascii", .caption = "Make Common with Letters and Digits",
     .in = menu_edit, .handler = [](MDImain& f, bool) { make_common_command(f, true); }},

    // A top-level item that acts by itself, without a menu below it.
    {.id = menu_common, .name = "menu_common", .caption = "Common(&M)", .doc = 10,
     .handler = [](MDImain& f, bool) { show_common(f); }},

    {.id = menu_option, .name = "menu_option", .caption = "Option(&O)", .kind = row_kind::menu},
    {.id = menu_custom, .name = "menu_custom", .caption = "Customize(&C)", .in = menu_option,
     .handler = [](MDImain& f, bool) { show_custom(f); }},
    {.id = menu_string, .name = "menu_string", .caption = "String(&S)", .in = menu_option,
     .handler = [](MDImain& f, bool) { show_option(f); }},
    {.id = menu_font, .name = "menu_font", .caption = "Font(&F)", .in = menu_option, .doc = 8,
     .handler = [](MDImain& f, bool) { font_command(f); }},
    {.id = menu_color, .name = "menu_color", .caption = "Color", .kind = row_kind::menu, .in = menu_option},
    {.id = menu_back, .name = "menu_back", .caption = "Back Color", .in = menu_color, .doc = 9,
     .handler = [](MDImain& f, bool) { back_color_command(f); }},
    {.id = menu_wall, .name = "menu_wall", .caption = "Wall Color", .in = menu_color,
     .handler = [](MDImain& f, bool) { wall_color_command(f); }},
    {.id = menu_guide, .name = "menu_guide", .caption = "Width Guide", .in = menu_option, .check = check_mark::on,
     .handler = [](MDImain& f, bool checked) { switch_width_guide(f, checked); }},
    {.id = menu_line_rules, .name = "menu_line_rules", .caption = "Line-Break Rules", .in = menu_option,
     .check = check_mark::off, .handler = [](MDImain& f, bool checked) { switch_line_rules(f, checked); }},
    {.id = menu_splash, .name = "menu_splash", .caption = "Splash at Start", .in = menu_option,
     .check = check_mark::on, .handler = [](MDImain& f, bool checked) { switch_splash(f.state(), f.dialogs(), checked); }},
    {.id = menu_machine_marks, .name = "menu_machine_marks", .caption = "Mark Machine-Dependent Characters",
     .in = menu_option, .check = check_mark::off,
     .handler = [](MDImain& f, bool checked) { switch_machine_marks(f, checked); }},

    {.id = menu_audio, .name = "menu_audio", .caption = "Audio(&A)", .kind = row_kind::menu,
     .handler = [](MDImain& f, bool) { set_audio_menu(f); }},
    {.id = menu_start, .name = "menu_start", .caption = "Start(&S)", .in = menu_audio,
     .handler = [](MDImain& f, bool) { audio_start(f); }},
    {.id = menu_stop, .name = "menu_stop", .caption = "Stop(&T)", .in = menu_audio,
     .handler = [](MDImain& f, bool) { audio_stop(f); }},
    {.id = bar05, .name = "bar05", .kind = row_kind::bar, .in = menu_audio},
    {.id = menu_eject, .name = "menu_eject", .caption = "Eject(&E)", .in = menu_audio,
     .handler = [](MDImain& f, bool) { audio_eject(f); }},
    {.id = bar06, .name = "bar06", .kind = row_kind::bar, .in = menu_audio},
    {.id = menu_volume, .name = "menu_volume", .caption = "Volume", .in = menu_audio,
     .handler = [](MDImain& f, bool) { audio_volume(f); }},

    {.id = menu_windows, .name = "menu_windows", .caption = "Windows(&W)", .kind = row_kind::menu,
     .handler = [](MDImain& f, bool) { f.fill_windows_menu(); }},
    {.id = menu_win01, .name = "menu_win01", .caption = "重ねて表示(&C)", .in = menu_windows, .doc = 11,
     .handler = [](MDImain& f, bool) { f.arrange(arrange_cascade); }},
    {.id = menu_win02, .name = "menu_win02", .caption = "並べて表示(&T)", .in = menu_windows, .doc = 12,
     .handler = [](MDImain& f, bool) { f.arrange(arrange_tile_vertical); }},
    {.id = menu_icon, .name = "menu_icon", .caption = "アイコン整列(&N)", .in = menu_windows, .doc = 13,
     .handler = [](MDImain& f, bool) { f.arrange(arrange_icons); }},

    {.id = menu_hatena, .name = "menu_hatena", .caption = "&?", .kind = row_kind::menu},
    {.id = menu_help, .name = "menu_help", .caption = "Help(&H)", .in = menu_hatena,
     .handler = [](MDImain& f, bool) { show_help(f.state()); }},
    {.id = bar04, .name = "bar04", .kind = row_kind::bar, .in = menu_hatena},
    {.id = menu_thanks, .name = "menu_thanks", .caption = "Version(&V)", .in = menu_hatena,
     .handler = [](MDImain&, bool) { show_thanks(); }},
    {.id = menu_version, .name = "menu_version", .caption = "Thanks...(&T)", .in = menu_hatena,
     .handler = [](MDImain& f, bool) { show_credits(f.state()); }},
};

constexpr std::size_t index_of(menu_item id) { return static_cast<std::size_t>(id); }

// The table is indexed by its keys, and each row is placed in a menu built before it.
constexpr bool rows_follow_their_keys() {
    if (std::size(menu_rows) != menu_item_count) return false;
    for (std::size_t i = 0; i < menu_item_count; ++i) {
        const menu_row& row = menu_rows[i];
        if (index_of(row.id) != i) return false;
        if (row.in && (index_of(*row.in) >= i || menu_rows[index_of(*row.in)].kind != row_kind::menu)) return false;
        if ((row.kind == row_kind::bar) != (row.caption == nullptr)) return false;
        if (row.kind == row_kind::bar && !row.in) return false;
        if (row.kind != row_kind::item && (row.doc != 0 || row.check != check_mark::none)) return false;
    }
    return true;
}
static_assert(rows_follow_their_keys(), "one row per key, in the keys' order, each placed in a menu above it");

constexpr std::array<menu_item, 13> doc_set_in_order() {
    std::array<menu_item, 13> out{};
    std::array<int, 13> seen{};
    for (const menu_row& row : menu_rows) {
        if (row.doc == 0) continue;
        if (row.doc < 1 || row.doc > 13 || seen[row.doc - 1]++) throw "each place of the document set is taken once";
        out[row.doc - 1] = row.id;
    }
    for (int n : seen)
        if (n != 1) throw "every place of the document set is taken";
    return out;
}

constexpr std::array<menu_item, 13> doc_set = doc_set_in_order();

constexpr std::array<const char*, 13> doc_set_names() {
    std::array<const char*, 13> out{};
    for (std::size_t i = 0; i < doc_set.size(); ++i) out[i] = menu_rows[index_of(doc_set[i])].name;
    return out;
}

}  // namespace

const std::array<menu_item, 13> doc_menu_items = doc_set;
const std::array<const char*, 13> doc_menu_names = doc_set_names();

menu_actions build_frame_menus(MDImain& frame, QMenuBar* bar) {
    menu_actions actions{};
    for (const menu_row& row : menu_rows) {
        QMenu* parent = row.in ? actions[index_of(*row.in)]->menu() : nullptr;
        const QString caption = QString::fromUtf8(row.caption);
        QAction* action = nullptr;
        if (row.kind == row_kind::menu) {
            QMenu* menu = parent ? parent->addMenu(caption) : bar->addMenu(caption);
            menu->setObjectName(QLatin1String(row.name));
            if (row.handler)
                QObject::connect(menu, &QMenu::aboutToShow, &frame,
                                 [&frame, handler = row.handler] { handler(frame, false); });
            action = menu->menuAction();
        } else if (row.kind == row_kind::bar) {
            action = parent->addSeparator();
        } else {
            action = parent ? parent->addAction(caption) : bar->addAction(caption);
            if (row.shortcut.key() != Qt::Key_unknown) action->setShortcut(QKeySequence(row.shortcut));
            if (row.check != check_mark::none) {
                action->setCheckable(true);
                action->setChecked(row.check == check_mark::on);
            }
            if (row.doc != 0) action->setEnabled(false);
            QObject::connect(action, &QAction::triggered, &frame,
                             [&frame, handler = row.handler](bool checked) { handler(frame, checked); });
        }
        action->setObjectName(QLatin1String(row.name));
        actions[index_of(row.id)] = action;
    }
    return actions;
}

}  // namespace qv
