#pragma once
// An edit field with a drop-down list. Its selected item is the one last picked from the list
// (with the mouse or the arrow keys); typing leaves no item selected. The combo itself never
// completes what is typed nor adds it to the list, and shows every text as plain text.
#include <QComboBox>
#include <QRect>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class list_combo : public QComboBox {
    Q_OBJECT
public:
    list_combo(QWidget* parent, const char* name, const QRect& place);

    // The position (from 0) of the selected item, or -1.
    int picked() const { return picked_; }

    QString text() const { return currentText(); }
    // Puts a text into the edit field; no item is selected afterwards.
    void set_text(const QString& text);

    // Adds an item at the end; the edit field and the selected item stay as they are.
    void add_entry(const QString& text);
    // As above, for a stored text: a long one shows only its start (list_entry_text).
    void add_entry(std::u16string_view text);
    // Whether item i shows the stored text (as add_entry showed it).
    bool shows(int i, std::u16string_view text) const;
    // The text the field stands for: the stored text of the picked entry (whose item may show
    // only its start) while the field still shows it, else what the field holds. stored[i]
    // belongs to item i.
    std::u16string chosen_text(std::span<const std::u16string> stored) const;
    // Puts the list anew: the edit field stays, no item is selected afterwards.
    void set_entries(const std::vector<std::u16string_view>& texts);
    // Removes the item; no item is selected afterwards and the edit field is emptied.
    void remove_entry(int index);

signals:
    void picked_entry(int index);

private:
    int picked_ = -1;
};

}  // namespace qv
