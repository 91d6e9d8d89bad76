#pragma once
// Driving the frame's dialogs as a user does: the menu item, clicks on named buttons, typing,
// picking from a list with the arrow keys; and reading the support files back as bytes.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "formats/settings_file.h"
#include "frame/mdi_main.h"
#include "platform/files.h"
#include "platform/support_dir.h"
#include "support/frame_fixture.h"

namespace qv_test {

inline void choose(qv::frame_fixture& f, const char* menu_item) {
    QAction* item = f.frame->findChild<QAction*>(QLatin1String(menu_item));
    QVERIFY(item);
    item->trigger();
}

// The open top-level window of that object name, if any.
template <class W = QWidget>
W* open_window(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return qobject_cast<W*>(w);
    return nullptr;
}

template <class W = QWidget>
W* child(QWidget* window, const char* name) {
    return window ? window->findChild<W*>(QLatin1String(name)) : nullptr;
}

inline void click(QWidget* window, const char* button) {
    auto* b = child<QPushButton>(window, button);
    QVERIFY2(b, button);
    QVERIFY2(b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Replaces what the field holds by typing.
inline void type_into(QLineEdit* edit, const QString& text) {
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    if (!edit->text().isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(edit, QString(c));
            continue;
        }
        // Japanese comes through the input method, committed character by character.
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QCoreApplication::sendEvent(edit, &commit);
    }
}

inline void type_into(QComboBox* combo, const QString& text) { type_into(combo->lineEdit(), text); }

// Picks list entry i with the arrow keys, as a user without the mouse does.
inline void pick(QComboBox* combo, int i) {
    QVERIFY(combo && i >= 0 && i < combo->count());
    combo->setFocus();
    // The current item stays current while the user types; picking it again means moving off
    // it and back.
    if (combo->currentIndex() == i) QTest::keyClick(combo, i > 0 ? Qt::Key_Up : Qt::Key_Down);
    for (int guard = 0; combo->currentIndex() != i && guard < 1000; ++guard)
        QTest::keyClick(combo, combo->currentIndex() < i ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(combo->currentIndex(), i);
}

inline QStringList items(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

inline std::string support_bytes(std::u16string_view name) {
    std::string bytes;
    if (!qv::read_file(qv::support_file(name), bytes)) return "<unreadable>";
    return bytes;
}

// The settings file as its lines, without their CR LF.
inline std::vector<std::string> settings_lines() {
    std::vector<std::string> out;
    const std::string bytes = support_bytes(qv::settings_file_name);
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) break;
        out.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

// Waits until a closed dialog is gone.
inline bool gone(const char* name) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return open_window(name) == nullptr;
}

}  // namespace qv_test
