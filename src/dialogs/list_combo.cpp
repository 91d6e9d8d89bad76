#include "dialogs/list_combo.h"

#include <QLineEdit>

#include "text/list_entry.h"
#include "widgets/qt_text.h"

namespace qv {

list_combo::list_combo(QWidget* parent, const char* name, const QRect& place) : QComboBox(parent) {
    setObjectName(QString::fromLatin1(name));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // NOTE: Qt's completer would finish "abc" into a stored "abcd" (ignoring case) as it is
    // typed; the user would then register or store a text they never typed.
    setCompleter(nullptr);
    setMaxVisibleItems(8);
    setGeometry(place);
    connect(this, &QComboBox::activated, this, [this](int index) {
        picked_ = index;
        emit picked_entry(index);
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { picked_ = -1; });
    // WORKAROUND: when editing ends (Tab, Enter, a click elsewhere), QComboBox looks the text up
    // in its list, ignoring case, makes the first match current and reports it as activated: a
    // typed "aaa" would turn into a pick of the first "AAA", though the user picked nothing.
    // Only a pick from the list selects an entry here, so the combo does not hear of it.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
}

void list_combo::set_text(const QString& text) {
    setCurrentIndex(-1);
    setEditText(text);
    picked_ = -1;
}

void list_combo::add_entry(const QString& text) {
    const QString shown = currentText();
    const bool was_empty = count() == 0;
    addItem(text);
    // NOTE: the first item put into an empty list becomes the current one and replaces the
    // edit field's text.
    if (was_empty) {
        setCurrentIndex(-1);
        setEditText(shown);
    }
}

void list_combo::add_entry(std::u16string_view text) { add_entry(to_qstring(list_entry_text(text))); }

bool list_combo::shows(int i, std::u16string_view text) const {
    return i >= 0 && i < count() && to_u16(itemText(i)) == list_entry_text(text);
}

std::u16string list_combo::chosen_text(std::span<const std::u16string> stored) const {
    const int i = picked_;
    if (i >= 0 && static_cast<size_t>(i) < stored.size() && shows(i, stored[i])) return stored[i];
    return to_u16(text());
}

void list_combo::set_entries(const std::vector<std::u16string_view>& texts) {
    const QString shown = currentText();
    // NOTE: clear() empties the edit field of an editable combo too.
    clear();
    for (std::u16string_view t : texts) add_entry(t);
    setCurrentIndex(-1);
    setEditText(shown);
    picked_ = -1;
}

void list_combo::remove_entry(int index) {
    removeItem(index);
    setCurrentIndex(-1);
    clearEditText();
    picked_ = -1;
}

}  // namespace qv
