#pragma once
// One row of the frame's menu bar: a menu, an item or a separator line. Each room keeps the rows
// of its own commands beside them and hands them to the frame in the order of the tree; a room
// names one of its items by its row object, so a misspelt item does not compile.
#include <QKeyCombination>

#include <cstdint>
#include <span>

#include "state/program_conf.h"

namespace qv {

class frame_services;

enum class row_kind : std::uint8_t { item, menu, bar };

// An item's action runs when it is chosen (`checked` is its new state); a menu's, if it has
// one, runs each time the menu opens.
using menu_handler = void (*)(frame_services& frame, bool checked);

struct menu_row {
    const char* name;               // the object name, for tests and screen readers
    const char* caption = nullptr;  // UTF-8; none for a separator line
    row_kind kind = row_kind::item;
    const menu_row* in = nullptr;  // the menu it is placed in; none on the bar itself
    QKeyCombination shortcut = Qt::Key_unknown;
    // Its place in the switching order of the document set (the items that need an open
    // mail, disabled while none is open), counted from 1; 0 for every other item.
    int doc = 0;
    // A check item shows this option of quondelvane.conf.
    conf_switch check = nullptr;
    menu_handler handler = nullptr;
};

// A room's rows, each placed after the menu it is in.
using menu_rows = std::span<const menu_row* const>;

}  // namespace qv
