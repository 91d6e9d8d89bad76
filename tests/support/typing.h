#pragma once
// Typing into a text control as a user does, key by key.
#include <QString>
#include <QTest>

#include "editor/text_control.h"

namespace qv {

inline void type_keys(text_control* text1, const QString& text) {
    for (QChar c : text) {
        if (c == u'\n') {
            QTest::keyClick(text1, Qt::Key_Return);
        } else if (c.unicode() < 0x80) {
            QTest::keyClicks(text1, QString(c));
        } else {
            // Beyond ASCII a key gives its text as a keyboard layout does: é is Key_Eacute.
            const int key = c.unicode() <= 0xFF ? c.toUpper().unicode() : int(Qt::Key_unknown);
            QTest::sendKeyEvent(QTest::Press, text1, Qt::Key(key), QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, text1, Qt::Key(key), QString(c), Qt::NoModifier);
        }
    }
}

}  // namespace qv
