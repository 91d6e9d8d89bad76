// Every mark drawn over the mail reads on every back colour, as it is drawn: the guide, the
// shading's lower edge, the wavy underline of a character the mail cannot carry and the one of a
// kept byte inside its box, the caret; and the text.
#include <QMdiSubWindow>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "editor/editor_window.h"
#include "editor/text_control.h"
#include "editor/width_guide.h"
#include "encoding/cp932.h"
#include "frame/mdi_main.h"
#include "editor/file_commands.h"
#include "support/frame_fixture.h"
#include "widgets/packed_colour.h"
#include "widgets/readable_colours.h"

using namespace qv;

namespace {

QRect char_rect(text_control* text, int position) {
    QTextCursor at(text->document());
    at.setPosition(position);
    const QRect left = text->cursorRect(at);
    at.setPosition(position + 1);
    return QRect(left.topLeft(), QPoint(text->cursorRect(at).left() - 1, left.bottom()));
}

// The strongest contrast to `against` of any pixel in the area.
double strongest(const QImage& image, const QRect& area, const QColor& against) {
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, contrast_ratio(image.pixelColor(x, y), against));
    return best;
}

}  // namespace

class mark_contrast_test : public QObject {
    Q_OBJECT
private slots:
    void EveryMarkReadsOnTheBackColour_data();
    void EveryMarkReadsOnTheBackColour();
};

void mark_contrast_test::EveryMarkReadsOnTheBackColour_data() {
    QTest::addColumn<QColor>("back");
    QTest::addColumn<bool>("wave_can_read");  // no colour's thin wave reads on a middle brightness
    QTest::newRow("white") << QColor(Qt::white) << true;
    QTest::newRow("navy") << QColor(0, 0, 0x7F) << true;
    QTest::newRow("black") << QColor(Qt::black) << true;
    QTest::newRow("amber") << QColor(255, 160, 0) << true;
    QTest::newRow("yellow") << QColor(255, 255, 0) << true;
    QTest::newRow("dark green") << QColor(0, 0x64, 0) << true;
    QTest::newRow("the workspace's olive") << QColor(0x9D, 0x99, 0x19) << true;
    QTest::newRow("middle grey") << QColor(0x77, 0x77, 0x77) << false;
    QTest::newRow("the mark's own red") << QColor(0xD0, 0x10, 0x10) << false;
}

void mark_contrast_test::EveryMarkReadsOnTheBackColour() {
    QFETCH(QColor, back);
    QFETCH(bool, wave_can_read);
    frame_fixture f;
    f.start();
    f.frame->resize(1200, 700);
    f.state.settings.back_color = to_packed(back);
    f.state.settings.fore_color = 0;
    f.frame->commands().new_mail();
    editor_window* mail = f.current();
    mail->sub_window()->showMaximized();
    mail->apply_appearance();
    text_control* text = mail->text1();
    // A line that Width breaks (shaded from column 61), then an unwritable character and a kept
    // byte, each with blanks around it.
    const std::u16string long_line(70, u'a');
    const std::u16string marked = u"Caf\u00E9 " + decode_cp932("\x80") + u" x";
    text->set_text(long_line + u"\r\n" + marked + u"\r\n");
    QCoreApplication::processEvents();
    QCOMPARE(text->palette().color(QPalette::Base), back);
    const QImage image = text->viewport()->grab().toImage();

    // The text.
    QVERIFY(contrast_ratio(text->palette().color(QPalette::Text), back) >= min_contrast);
    // The guide, beside the short line, and the shading's edge at the bottom of the long one.
    const int second = static_cast<int>(long_line.size()) + 1;
    const int guide = static_cast<int>(mail->guide()->guide_x());
    QVERIFY2(contrast_ratio(image.pixelColor(guide, char_rect(text, second).center().y()), back) >= min_contrast,
             qPrintable(image.pixelColor(guide, char_rect(text, second).center().y()).name()));
    const QRect shaded = char_rect(text, 65);
    QVERIFY(strongest(image, QRect(shaded.left(), shaded.bottom() - 2, shaded.width(), 3), back) >= min_contrast);

    // The waves lie below the baseline, where these glyphs draw nothing.
    const int ascent = QFontMetrics(text->control_font()).ascent();
    auto wave_area = [&](int position) {
        const QRect r = char_rect(text, position);
        return QRect(r.left(), r.top() + ascent + 1, r.width(), r.bottom() - r.top() - ascent);
    };
    const QRect unwritable = wave_area(second + 3);
    const double wave = strongest(image, unwritable, back);
    if (wave_can_read) {
        QVERIFY2(wave >= min_contrast, qPrintable(QString::number(wave)));
    } else {
        // As near as a thin line comes: drawn in black or white.
        const QColor drawn = readable_thin_on(QColor(0xD0, 0x10, 0x10), back);
        QVERIFY(drawn == QColor(Qt::black) || drawn == QColor(Qt::white));
    }
    // The kept byte's sign reaches below the baseline in the middle of its box: its wave is
    // looked at beside it.
    const QColor box(0xFF, 0xE2, 0xA8);
    const QRect kept = wave_area(second + 5);
    QCOMPARE(image.pixelColor(kept.left(), char_rect(text, second + 5).top()), box);
    const QRect kept_left(kept.left(), kept.top(), kept.width() / 4, kept.height());
    const QRect kept_right(kept.right() - kept.width() / 4, kept.top(), kept.width() / 4, kept.height());
    for (const QRect& part : {kept_left, kept_right})
        QVERIFY2(strongest(image, part, box) >= min_contrast, qPrintable(QString::number(strongest(image, part, box))));

    // The caret after the last character, where nothing else is drawn, once it blinks on.
    QTextCursor end(text->document());
    end.setPosition(second + static_cast<int>(marked.size()));
    text->setTextCursor(end);
    mail->activateWindow();
    text->setFocus();
    QTRY_VERIFY(text->hasFocus());
    const QRect caret = text->cursorRect().adjusted(-1, 0, 1, 0);
    double seen = 1;
    QTRY_VERIFY2((seen = std::max(seen, strongest(text->viewport()->grab().toImage(), caret, back))) >= min_contrast,
                 qPrintable(QString::number(seen)));
    // In the text's colour, down the whole line where Qt puts its own caret.
    const QColor ink = text->palette().color(QPalette::Text);
    auto inked_rows = [&] {
        const QImage image = text->viewport()->grab().toImage();
        int rows = 0;
        for (int y = caret.top(); y <= caret.bottom(); ++y) {
            bool inked = false;
            for (int x = caret.left(); x <= caret.right(); ++x) inked = inked || image.pixelColor(x, y) == ink;
            rows += inked;
        }
        return rows;
    };
    QTRY_VERIFY(inked_rows() >= caret.height() * 3 / 4);
}

QTEST_MAIN(mark_contrast_test)
#include "mark_contrast_test.moc"
