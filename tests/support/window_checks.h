#pragma once
// Checks on how a window stands: centred on its screen, no label cutting its text off with the
// fonts this machine substitutes.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace qv_test {

inline void verify_labels_fit(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        const QByteArray what = (label->objectName() + QStringLiteral(": ") + label->text()).toUtf8();
        if (label->wordWrap()) {
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), what.constData());
            continue;
        }
        const QFontMetrics metrics(label->font());
        const QStringList lines = label->text().split(u'\n');
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(), what.constData());
        QVERIFY2(metrics.height() * lines.size() <= label->contentsRect().height() + metrics.leading(),
                 what.constData());
    }
}

// Within the width of a window frame, which no window knows before it is first shown.
inline void verify_centred(QWidget* window) {
    const QPoint screen = QGuiApplication::primaryScreen()->geometry().center();
    const QPoint centre = window->frameGeometry().center();
    QVERIFY2(qAbs(centre.x() - screen.x()) <= 4 && qAbs(centre.y() - screen.y()) <= 4,
             qPrintable(QStringLiteral("%1 at %2,%3 on %4,%5").arg(window->objectName()).arg(centre.x()).arg(centre.y()).arg(screen.x()).arg(screen.y())));
}

}  // namespace qv_test
