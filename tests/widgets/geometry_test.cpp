// A kept place brought onto the screens there are now, the window manager's decoration and the
// window's least size included.
#include <QTest>

#include "widgets/geometry.h"

using namespace qv;

class geometry_test : public QObject {
    Q_OBJECT
private slots:
    void TheWholeFrameLandsOnAScreen_data();
    void TheWholeFrameLandsOnAScreen();
};

void geometry_test::TheWholeFrameLandsOnAScreen_data() {
    QTest::addColumn<QRect>("kept");
    QTest::addColumn<QRect>("placed");  // the window's own area
    // Two screens side by side, a panel at the top of the first; a title bar of 20 and borders
    // of 2 (the screens and the decoration are those of the test body).
    QTest::newRow("already inside") << QRect(100, 100, 600, 400) << QRect(100, 100, 600, 400);
    QTest::newRow("a removed monitor on the left") << QRect(-1920, 0, 600, 400) << QRect(2, 52, 600, 400);
    QTest::newRow("near the top left") << QRect(10, 10, 600, 400) << QRect(10, 52, 600, 400);
    QTest::newRow("smaller than the least size, at the right edge") << QRect(1150, 0, 100, 100)
                                                                    << QRect(1280 - 2 - 522, 52, 522, 356);
    QTest::newRow("mostly on the second screen") << QRect(2000, -50, 600, 400) << QRect(2000, 22, 600, 400);
    QTest::newRow("larger than the screen") << QRect(-10, -10, 5000, 3000) << QRect(1282, 22, 1916, 1056);
}

void geometry_test::TheWholeFrameLandsOnAScreen() {
    QFETCH(QRect, kept);
    QFETCH(QRect, placed);
    const QList<QRect> screens{QRect(0, 30, 1280, 994), QRect(1280, 0, 1920, 1080)};
    const QMargins decoration(2, 22, 2, 2);
    const QRect got = place_on_screens(kept, decoration, QSize(522, 356), screens);
    QCOMPARE(got, placed);
    bool inside = false;
    for (const QRect& s : screens) inside = inside || s.contains(got.marginsAdded(decoration));
    QVERIFY(inside);
}

QTEST_MAIN(geometry_test)
#include "geometry_test.moc"
