#include "dialogs/list_combo.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

#include "text/list_entry.h"
#include "widgets/qt_text.h"

namespace qv {

namespace {

// NOTE: on Linux Qt names a combo box by its value ("60") and leaves its caption to the label
// relation, which not every screen reader follows. A list combo is named by its caption, as
// every other field, and offers its text as the value. Children and actions are those of Qt's
// own combo box: the list, the edit line, and opening the list.
class list_combo_accessible : public QAccessibleWidget {
public:
    explicit list_combo_accessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return combo()->lineEdit() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->lineEdit()) return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child->object() == combo()->view()) return 0;
        if (combo()->lineEdit() && child->object() == combo()->lineEdit()) return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QLineEdit* edit = combo()->lineEdit();
        if (edit && QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(x, y)) return child(1);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        return combo()->lineEdit() ? child(1) : QAccessibleWidget::focusChild();
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = combo()->isEditable();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) return;
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }
};

QAccessibleInterface* list_combo_factory(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String(list_combo::staticMetaObject.className())) return nullptr;
    return new list_combo_accessible(static_cast<QComboBox*>(object));
}

}  // namespace

list_combo::list_combo(QWidget* parent, const char* name, const QRect& place) : QComboBox(parent) {
    static const bool factory_installed = (QAccessible::installFactory(list_combo_factory), true);
    (void)factory_installed;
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
