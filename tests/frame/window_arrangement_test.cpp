// Mail windows in view: new and opened mails open wholly inside the workspace, cascading from
// the top left, on top and active; a first start's frame leaves room for a whole line and the
// guide beside it.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "editor/editor_window.h"
#include "editor/text_control.h"
#include "editor/width_guide.h"
#include "formats/settings_file.h"
#include "frame/mdi_main.h"
#include "support/dialog_driving.h"
#include "support/frame_fixture.h"

using namespace qv;

class window_arrangement_test : public QObject {
    Q_OBJECT
private slots:
    void NewAndOpenedMailsOpenInsideTheWorkspaceOnTop_data();
    void NewAndOpenedMailsOpenInsideTheWorkspaceOnTop();
    void AFirstStartShowsTheGuideOfTheFirstMail_data();
    void AFirstStartShowsTheGuideOfTheFirstMail();
};

void window_arrangement_test::NewAndOpenedMailsOpenInsideTheWorkspaceOnTop_data() {
    QTest::addColumn<QSize>("frame_size");  // empty: maximised
    QTest::newRow("maximised") << QSize();
    QTest::newRow("design size") << QSize(522, 356);
    QTest::newRow("wide and low") << QSize(780, 300);
    QTest::newRow("narrow and high") << QSize(400, 580);
    QTest::newRow("as wide as a mail") << QSize(640, 520);
}

void window_arrangement_test::NewAndOpenedMailsOpenInsideTheWorkspaceOnTop() {
    QFETCH(QSize, frame_size);
    frame_fixture f;
    f.start();
    if (frame_size.isEmpty()) f.frame->showMaximized();
    else f.frame->resize(frame_size);
    QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
    QMdiArea* area = f.frame->workspace();
    QPoint before(-1, -1);
    // Enough windows that the cascade runs out of room and starts again at the top left.
    for (int i = 0; i < 12; ++i) {
        const bool open = i % 4 == 3;
        if (open) {
            const QString name = QStringLiteral("m%1.txt").arg(i);
            f.write_bytes(name, "ID0001\r\nTitle\r\nHanako\r\nA mail read back.\r\n/POST\r\n");
            f.dialogs.files = {f.path(name)};
        }
        qv_test::choose(f, open ? "menu_open" : "menu_new");
        QCoreApplication::processEvents();
        QCOMPARE(f.frame->editor_windows().size(), i + 1);
        QMdiSubWindow* sub = f.current()->sub_window();
        const QByteArray what = QStringLiteral("window %1 at %2,%3 %4x%5 in %6x%7")
                                    .arg(i).arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())
                                    .arg(area->viewport()->width()).arg(area->viewport()->height()).toUtf8();
        QVERIFY2(area->viewport()->rect().contains(sub->geometry()), what.constData());
        QVERIFY2(!area->horizontalScrollBar()->isVisible() && !area->verticalScrollBar()->isVisible(), what.constData());
        QCOMPARE(area->activeSubWindow(), sub);
        QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).last(), sub);
        // One step down and right of the window before, one step down where a step right would
        // leave the room, or back at the top left; never hiding the title bar before it where
        // the room is higher than the window by a step.
        const QPoint step = sub->pos() - before;
        QVERIFY2(sub->pos() == QPoint(0, 0) || (step.x() > 0 && step.x() == step.y()) ||
                     (step.x() == 0 && step.y() > 0 && sub->x() + step.y() + sub->width() > area->viewport()->width()),
                 what.constData());
        if (i > 0 && sub->height() + 40 < area->viewport()->height()) QVERIFY2(sub->pos() != before, what.constData());
        before = sub->pos();
    }
}

void window_arrangement_test::AFirstStartShowsTheGuideOfTheFirstMail_data() {
    QTest::addColumn<int>("line_width");  // 0: no settings file either
    QTest::newRow("fresh settings") << 0;
    QTest::newRow("a settings file with 66") << 66;
}

void window_arrangement_test::AFirstStartShowsTheGuideOfTheFirstMail() {
    QFETCH(int, line_width);
    frame_fixture f;
    if (line_width != 0) {
        Settings s = default_settings(u"/data");
        s.line_width = static_cast<int16_t>(line_width);
        std::filesystem::create_directories(support_file(settings_file_name).parent_path());
        QVERIFY(write_file_atomic(support_file(settings_file_name), settings_bytes(s)).ok);
    }
    f.start();
    QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(screen.contains(f.frame->frameGeometry()));
    qv_test::choose(f, "menu_new");
    QCoreApplication::processEvents();
    editor_window* mail = f.current();
    QVERIFY(f.frame->workspace()->viewport()->rect().contains(mail->sub_window()->geometry()));
    const qreal guide = mail->guide()->guide_x();
    QVERIFY2(guide > 0 && guide < mail->text1()->viewport()->width(),
             qPrintable(QStringLiteral("guide at %1 of %2").arg(guide).arg(mail->text1()->viewport()->width())));
}

QTEST_MAIN(window_arrangement_test)
#include "window_arrangement_test.moc"
