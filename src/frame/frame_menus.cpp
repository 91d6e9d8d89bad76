/*
 * Holds the File and Windows menus as constant rows and builds the frame's whole menu bar from
 * them and the rows of the other rooms. tree_rows joins the parts, tree_fault checks the result,
 * and frame_menu_rows keeps the joined list for the life of the program. build_frame_menus walks
 * that list once and finds a row's parent among the actions it has already made, so the order of
 * the rows is both the order on screen and a condition of the build. Rows are told apart by
 * address, not by name.
 */
#include "frame/frame_menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

#include "cdplayer/audio_menu.h"
#include "dialogs/dialog_menus.h"
#include "dialogs/find_dialog.h"
#include "editor/common_command.h"
#include "editor/edit_commands.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "frame/mdi_main.h"
#include "frame/window_arrangement.h"
#include "help/help_window.h"

namespace qv {

namespace {

// The frame's own rows reach the frame itself.
MDImain& main_of(frame_services& f) { return static_cast<MDImain&>(f); }

}  // namespace

constexpr menu_row menu_file{.name = "menu_file", .caption = "File(&F)", .kind = row_kind::menu};

// The handler captures nothing and reaches the frame through its argument, so the row can be a
// constant that exists before any frame does.
constexpr menu_row menu_new{.name = "menu_new", .caption = "New Mail(&N)", .in = &menu_file,
                            .shortcut = Qt::CTRL | Qt::Key_N,
                            .handler = [](frame_services& f, bool) { main_of(f).commands().new_mail(); }};
constexpr menu_row menu_open{.name = "menu_open", .caption = "Open(&O)", .in = &menu_file,
                             .shortcut = Qt::CTRL | Qt::Key_O,
                             .handler = [](frame_services& f, bool) { main_of(f).commands().open(); }};
constexpr menu_row menu_textopen{.name = "menu_textopen", .caption = "Text Open(&T)", .in = &menu_file,
                                 .handler = [](frame_services& f, bool) { main_of(f).commands().text_open(); }};

// A nonzero doc makes the item start disabled and gives its place in doc_menu_items. File takes 1
// to 3 and Windows 11 to 13, so the rows of the other rooms have to fill 4 to 10 exactly.
constexpr menu_row menu_close{.name = "menu_close", .caption = "Close(&C)", .in = &menu_file, .doc = 1,
                              .handler = [](frame_services& f, bool) { main_of(f).commands().close(); }};

constexpr menu_row bar01{.name = "bar01", .kind = row_kind::bar, .in = &menu_file};
constexpr menu_row menu_overwrite{.name = "menu_overwrite", .caption = "Over Write(&W)", .in = &menu_file,
                                  .shortcut = Qt::CTRL | Qt::Key_S, .doc = 2,
                                  .handler = [](frame_services& f, bool) { main_of(f).commands().over_write(); }};
constexpr menu_row menu_save{.name = "menu_save", .caption = "Save(&S)", .in = &menu_file, .doc = 3,
                             .handler = [](frame_services& f, bool) { main_of(f).commands().save(); }};
constexpr menu_row bar03{.name = "bar03", .kind = row_kind::bar, .in = &menu_file};
constexpr menu_row menu_quit{.name = "menu_quit", .caption = "Quit", .in = &menu_file,
                             .shortcut = Qt::CTRL | Qt::Key_Q,
                             .handler = [](frame_services& f, bool) { main_of(f).commands().quit(); }};

// The menu's own row comes first, since the rows after it look up its action. A row defined above
// but not listed here would not appear on the bar.
constexpr const menu_row* file_rows[] = {&menu_file, &menu_new,       &menu_open, &menu_textopen, &menu_close,
                                         &bar01,     &menu_overwrite, &menu_save, &bar03,         &menu_quit};

// On a menu row the handler runs each time the menu is about to show, not when an item is chosen,
// so the Windows menu can be filled afresh at that moment.
constexpr menu_row menu_windows{.name = "menu_windows", .caption = "Windows(&W)", .kind = row_kind::menu,
                                .handler = [](frame_services& f, bool) { main_of(f).fill_windows_menu(); }};

constexpr menu_row menu_win01{.name = "menu_win01", .caption = "重ねて表示(&C)", .in = &menu_windows, .doc = 11,
                              .handler = [](frame_services& f, bool) { main_of(f).arrange(arrange_cascade); }};
constexpr menu_row menu_win02{.name = "menu_win02", .caption = "並べて表示(&T)", .in = &menu_windows, .doc = 12,
                              .handler = [](frame_services& f, bool) { main_of(f).arrange(arrange_tile_vertical); }};
constexpr menu_row menu_icon{.name = "menu_icon", .caption = "アイコン整列(&N)", .in = &menu_windows, .doc = 13,
                             .handler = [](frame_services& f, bool) { main_of(f).arrange(arrange_icons); }};

constexpr const menu_row* window_rows[] = {&menu_windows, &menu_win01, &menu_win02, &menu_icon};

namespace {

// The rooms' rows in the order of the bar.
std::vector<const menu_row*> tree_rows() {
    std::vector<const menu_row*> out;
    // The order of the parts is the order of the menus on the bar. Pointers are copied, not rows,
    // because a row's address is what its children's "in" and the action table refer to.
    for (menu_rows part : {menu_rows(file_rows), edit_menu_rows(), find_menu_rows(), make_common_rows(),
                           dialog_menu_rows(), audio_menu_rows(), menu_rows(window_rows), help_menu_rows()})
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// What is wrong with the tree, if anything: each row is placed in a menu built before it, a
// separator line stands in a menu and has no caption, only items carry a document-set place
// or a check, and the document set's places are 1 to its size, each taken once.
const char* tree_fault(const std::vector<const menu_row*>& rows) {
    std::vector<int> places;
    for (auto at = rows.begin(); at != rows.end(); ++at) {
        const menu_row& row = **at;
        // A second copy would build a second action and replace the first one in the table, which
        // is keyed by the row's address.
        if (std::count(rows.begin(), rows.end(), *at) != 1) return "a row stands twice";
        // The search stops at the row itself, so a parent further down counts as missing, and so
        // does a row placed in itself. build_frame_menus relies on this when it uses the parent's
        // action without a test.
        if (row.in && (std::find(rows.begin(), at, row.in) == at || row.in->kind != row_kind::menu))
            return "a row is placed in no menu built before it";
        if ((row.kind == row_kind::bar) != (row.caption == nullptr)) return "a caption on a line, or none on a row";
        if (row.kind == row_kind::bar && !row.in) return "a line on the bar itself";
        if (row.kind != row_kind::item && (row.doc != 0 || row.check)) return "a menu or line with a mark";
        if (row.doc != 0) places.push_back(row.doc);
    }
    // Once sorted, the place at index i must be i + 1. Places 1, 2, 2, 4 fail at index 2, where 2
    // stands instead of 3; places 1, 2, 4 fail there too, with 4.
    std::sort(places.begin(), places.end());
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i] != static_cast<int>(i) + 1) return "a document-set place taken twice or left out";
    return nullptr;
}

std::vector<const menu_row*> doc_set_in_order() {
    std::vector<const menu_row*> out;
    for (const menu_row* row : frame_menu_rows())
        if (row->doc != 0) out.push_back(row);
    // tree_fault has already refused equal places, so the order is fully determined although
    // std::sort does not keep equal elements in order.
    std::sort(out.begin(), out.end(), [](const menu_row* a, const menu_row* b) { return a->doc < b->doc; });
    return out;
}

std::vector<const char*> doc_set_names() {
    std::vector<const char*> out;
    for (const menu_row* row : doc_set_in_order()) out.push_back(row->name);
    return out;
}

}  // namespace

// Built and checked at the first call, then shared. Being a local static, it is ready even when
// the first call comes from the initialisation of a global, as with doc_menu_items below.
const std::vector<const menu_row*>& frame_menu_rows() {
    static const std::vector<const menu_row*> rows = [] {
        std::vector<const menu_row*> out = tree_rows();
        // qFatal ends the program, so no caller ever sees a faulty table.
        if (const char* fault = tree_fault(out)) qFatal("The menu table is wrong: %s", fault);
        return out;
    }();
    return rows;
}

// Filled while globals are initialised, before any QApplication can be counted on; what it calls
// therefore has to stay free of widgets.
const std::vector<const menu_row*> doc_menu_items = doc_set_in_order();
const std::vector<const char*> doc_menu_names = doc_set_names();

menu_actions build_frame_menus(MDImain& frame, QMenuBar* bar) {
    menu_actions actions;
    for (const menu_row* row : frame_menu_rows()) {
        // A null parent means the row stands on the bar itself. For the others the lookup succeeds
        // because tree_fault demands that the parent is a menu and comes earlier in the list.
        QMenu* parent = row->in ? actions.value(row->in)->menu() : nullptr;
        // Some captions are Japanese, so the bytes are read as UTF-8. A separator's caption is
        // null, which gives an empty string that goes unused.
        const QString caption = QString::fromUtf8(row->caption);
        QAction* action = nullptr;
        if (row->kind == row_kind::menu) {
            QMenu* menu = parent ? parent->addMenu(caption) : bar->addMenu(caption);
            menu->setObjectName(QLatin1String(row->name));
            if (row->handler)
                QObject::connect(menu, &QMenu::aboutToShow, &frame,
                                 [&frame, handler = row->handler] { handler(frame, false); });
            action = menu->menuAction();
        } else if (row->kind == row_kind::bar) {
            // The parent cannot be null here: tree_fault refuses a separator that stands outside a
            // menu.
            action = parent->addSeparator();
        } else {
            action = parent ? parent->addAction(caption) : bar->addAction(caption);
            if (row->shortcut.key() != Qt::Key_unknown) action->setShortcut(QKeySequence(row->shortcut));
            if (row->check) action->setCheckable(true);
            if (row->doc != 0) action->setEnabled(false);
            // The frame is the connection's context, so the handler is no longer called once the
            // frame is destroyed. The signal is triggered rather than toggled, so marks set by the
            // program do not run it.
            QObject::connect(action, &QAction::triggered, &frame,
                             [&frame, handler = row->handler](bool checked) { handler(frame, checked); });
        }
        action->setObjectName(QLatin1String(row->name));
        actions.insert(row, action);
    }
    // Comes after the loop because it works through the finished table; the marks show the options
    // as they stand at this moment.
    show_check_items(actions, frame.state().conf);
    return actions;
}

// A row's check points to a bool member of ProgramConf, and a row without one is passed over.
// setChecked does not emit triggered, so refreshing the marks runs no handler and cannot switch an
// option back.
void show_check_items(const menu_actions& actions, const ProgramConf& conf) {
    for (auto at = actions.begin(); at != actions.end(); ++at)
        if (at.key()->check) at.value()->setChecked(conf.*(at.key()->check));
}

}  // namespace qv
