// Colours that read on any background: the contrast ratio, the text drawn in black or white
// where the stored colour would not read, and marks moved only as far as they must.
#include <QTest>

#include "widgets/readable_colours.h"

using namespace qv;

// Checks three colour functions against one another: contrast_ratio is first pinned to known
// values, then serves as the measure for readable_text and readable_on. The first of these may
// swap a text colour for black or white; the second shifts a mark's colour just far enough. Both
// must return a wanted colour unchanged when it already reaches min_contrast.
class readable_colours_test : public QObject {
    Q_OBJECT
private slots:
    void ContrastRatioIsTheWcagOne_data();
    void ContrastRatioIsTheWcagOne();
    void TextThatWouldNotReadIsDrawnInBlackOrWhite_data();
    void TextThatWouldNotReadIsDrawnInBlackOrWhite();
    void MarksReachThreeToOneAndNoFurther_data();
    void MarksReachThreeToOneAndNoFurther();
};

void readable_colours_test::ContrastRatioIsTheWcagOne_data() {
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance. White on black gives
    // 1.05 / 0.05 = 21, the highest possible; equal colours give 1, the lowest.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("the same") << QColor(0x80, 0x40, 0x20) << QColor(0x80, 0x40, 0x20) << 1.0;
    QTest::newRow("white on navy") << QColor(Qt::white) << QColor(0, 0, 128) << 16.0;
    QTest::newRow("black on navy") << QColor(Qt::black) << QColor(0, 0, 128) << 1.31;
    QTest::newRow("grey 767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
}

void readable_colours_test::ContrastRatioIsTheWcagOne() {
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // The table holds rounded figures: navy has a luminance near 0.0156, so white on it gives 1.05
    // / 0.0656, about 16.01. The tolerance of 0.02 covers that rounding.
    QVERIFY2(std::abs(contrast_ratio(a, b) - ratio) < 0.02, qPrintable(QString::number(contrast_ratio(a, b))));
    QCOMPARE(contrast_ratio(a, b), contrast_ratio(b, a));
}

void readable_colours_test::TextThatWouldNotReadIsDrawnInBlackOrWhite_data() {
    QTest::addColumn<QColor>("fore");
    QTest::addColumn<QColor>("back");
    QTest::addColumn<QColor>("drawn");
    QTest::newRow("black on white stays") << QColor(Qt::black) << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("black on navy: white") << QColor(Qt::black) << QColor(0, 0, 128) << QColor(Qt::white);
    // Blue on red reaches about 2.15. Black on red gives 5.25 and white 4.0, so black, the
    // stronger of the two, is expected.
    QTest::newRow("blue on red: black") << QColor(0, 0, 255) << QColor(255, 0, 0) << QColor(Qt::black);
    QTest::newRow("white on yellow: black") << QColor(Qt::white) << QColor(255, 255, 0) << QColor(Qt::black);
    QTest::newRow("yellow on navy stays") << QColor(255, 255, 0) << QColor(0, 0, 128) << QColor(255, 255, 0);
    QTest::newRow("grey on grey: white") << QColor(0x60, 0x60, 0x60) << QColor(0x50, 0x50, 0x50) << QColor(Qt::white);
    QTest::newRow("text as the background: black") << QColor(Qt::white) << QColor(Qt::white) << QColor(Qt::black);
}

void readable_colours_test::TextThatWouldNotReadIsDrawnInBlackOrWhite() {
    QFETCH(QColor, fore);
    QFETCH(QColor, back);
    QFETCH(QColor, drawn);
    QCOMPARE(readable_text(fore, back), drawn);
    // Black or white can meet this on any background: their two ratios multiply to 21, so the
    // larger is at least 4.58.
    QVERIFY(contrast_ratio(readable_text(fore, back), back) >= min_contrast);
}

void readable_colours_test::MarksReachThreeToOneAndNoFurther_data() {
    QTest::addColumn<QColor>("wanted");
    QTest::addColumn<QColor>("back");
    const QColor guide_grey(0xA6, 0xA6, 0xA6), orange(255, 140, 0), red(0xD0, 0x10, 0x10);
    // Seven backgrounds by three marks make 21 rows. The red is in both lists, so one row starts
    // from a ratio of 1, with nothing to tell mark and background apart.
    for (const QColor& back : {QColor(Qt::white), QColor(0, 0, 128), QColor(Qt::black), QColor(255, 160, 0),
                               QColor(0x77, 0x77, 0x77), QColor(0xD0, 0x10, 0x10), QColor(0x19, 0x99, 0x9D)})
        for (const QColor& wanted : {guide_grey, orange, red})
            QTest::newRow(qPrintable(wanted.name() + QStringLiteral(" on ") + back.name())) << wanted << back;
}

void readable_colours_test::MarksReachThreeToOneAndNoFurther() {
    QFETCH(QColor, wanted);
    QFETCH(QColor, back);
    const QColor got = readable_on(wanted, back);
    QVERIFY2(contrast_ratio(got, back) >= min_contrast, qPrintable(got.name()));
    // The rule to apply depends on the wanted colour's own ratio. The grey A6A6A6 has about 8.6 on
    // black and must stay; on white it has about 2.4 and must move, yet end less than 0.2 above
    // the minimum.
    if (contrast_ratio(wanted, back) >= min_contrast) {
        QCOMPARE(got, wanted);
    } else {
        // Moved only as far as it takes: a little less and it would not read.
        QVERIFY(contrast_ratio(got, back) < min_contrast + 0.2);
    }
}

QTEST_MAIN(readable_colours_test)
#include "readable_colours_test.moc"
