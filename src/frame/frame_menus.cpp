#include "frame/frame_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace qv {

namespace {

QMenu* add_menu(QWidget* parent, const char* name, const QString& caption) {
    QMenu* menu = nullptr;
    if (auto* bar = qobject_cast<QMenuBar*>(parent))
        menu = bar->addMenu(caption);
    else
        menu = static_cast<QMenu*>(parent)->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

QAction* add_item(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {}) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) item->setShortcut(shortcut);
    return item;
}

void add_bar(QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QLatin1String(name)); }

}  // namespace

void build_frame_menus(QMenuBar* bar) {
    QMenu* file = add_menu(bar, "menu_file", QStringLiteral("File(&F)"));
    add_item(file, "menu_new", QStringLiteral("New Mail(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N));
    add_item(file, "menu_open", QStringLiteral("Open(&O)"), QKeySequence(Qt::CTRL | Qt::Key_O));
    add_item(file, "menu_textopen", QStringLiteral("Text Open(&T)"));
    add_item(file, "menu_close", QStringLiteral("Close(&C)"));
    add_bar(file, "bar01");
    add_item(file, "menu_overwrite", QStringLiteral("Over Write(&W)"), QKeySequence(Qt::CTRL | Qt::Key_S));
    add_item(file, "menu_save", QStringLiteral("Save(&S)"));
    add_bar(file, "bar03");
    add_item(file, "menu_quit", QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = add_menu(bar, "menu_edit", QStringLiteral("Edit(&E)"));
    add_item(edit, "menu_cut", QStringLiteral("Cut(&T)"));
    add_item(edit, "menu_copy", QStringLiteral("Copy(&C)"));
    add_item(edit, "menu_paste", QStringLiteral("Paste(&P)"));
    add_bar(edit, "bar02");
    add_item(edit, "menu_width", QStringLiteral("Width(&W)"), QKeySequence(Qt::CTRL | Qt::Key_W));
    add_item(edit, "menu_center", QStringLiteral("Centering"));

    // A top-level item that acts by itself, without a menu below it.
    bar->addAction(QStringLiteral("Common(&M)"))->setObjectName(QStringLiteral("menu_common"));

    QMenu* option = add_menu(bar, "menu_option", QStringLiteral("Option(&O)"));
    add_item(option, "menu_custom", QStringLiteral("Customize(&C)"));
    add_item(option, "menu_string", QStringLiteral("String(&S)"));
    add_item(option, "menu_font", QStringLiteral("Font(&F)"));
    QMenu* color = add_menu(option, "menu_color", QStringLiteral("Color"));
    add_item(color, "menu_back", QStringLiteral("Back Color"));
    add_item(color, "menu_wall", QStringLiteral("Wall Color"));
    QAction* guide = add_item(option, "menu_guide", QStringLiteral("Width Guide"));
    guide->setCheckable(true);
    guide->setChecked(true);
    add_item(option, "menu_line_rules", QStringLiteral("Line-Break Rules"))->setCheckable(true);

    QMenu* audio = add_menu(bar, "menu_audio", QStringLiteral("Audio(&A)"));
    add_item(audio, "menu_start", QStringLiteral("Start(&S)"));
    add_item(audio, "menu_stop", QStringLiteral("Stop(&T)"));
    add_bar(audio, "bar05");
    add_item(audio, "menu_eject", QStringLiteral("Eject(&E)"));
    add_bar(audio, "bar06");
    add_item(audio, "menu_volume", QStringLiteral("Volume"));

    QMenu* windows = add_menu(bar, "menu_windows", QStringLiteral("Windows(&W)"));
    add_item(windows, "menu_win01", QStringLiteral("重ねて表示(&C)"));
    add_item(windows, "menu_win02", QStringLiteral("並べて表示(&T)"));
    add_item(windows, "menu_icon", QStringLiteral("アイコン整列(&N)"));

    QMenu* hatena = add_menu(bar, "menu_hatena", QStringLiteral("&?"));
    add_item(hatena, "menu_help", QStringLiteral("Help(&H)"));
    add_bar(hatena, "bar04");
    add_item(hatena, "menu_thanks", QStringLiteral("Version(&V)"));
    add_item(hatena, "menu_version", QStringLiteral("Thanks...(&T)"));

    for (const char* name : doc_menu_names)
        if (auto* item = bar->findChild<QAction*>(QLatin1String(name))) item->setEnabled(false);
}

}  // namespace qv
