// The width as the user types, through a real frame: the caret's line and column in the status
// bar, the guide at the Width column, the marks on exactly the lines that Width will break, and
// the Option menu's Width Guide kept across a restart.
#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <filesystem>
#include <random>

#include "cdplayer/audio_window.h"
#include "support/dialog_driving.h"
#include "editor/editor_window.h"
#include "editor/misfit_marks.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "editor/width_guide.h"
#include "formats/conf_file.h"
#include "frame/status_bar.h"
#include "cd/cd_device.h"
#include "text/reformat_width.h"
#include "widgets/gothic_font.h"
#include "widgets/qt_text.h"
#include "widgets/readable_colours.h"

using namespace qv;
using namespace qv_test;

namespace {

// The panel's text has the form line:column, both counted from 1, and is empty while no mail is
// current. The tests compare it as plain text.
QString caret_panel(const frame_fixture& f) { return f.frame->status()->caret_panel()->text(); }

// Looks up the current mail's control anew on each call, so after another sub-window is made
// active the same expression means another mail. A test that needs an earlier mail has to keep its
// editor_window.
text_control* text1(const frame_fixture& f) { return f.current()->text1(); }

// Types as a user does: ASCII and Enter as keys, anything else committed by the input method
// one character at a time (a surrogate pair is one character).
void type(const frame_fixture& f, const QString& text) {
    // Characters go in one at a time, so the marks and the caret's panel are brought up to date
    // after each, as under a real user's hands.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            QTest::keyClick(text1(f), Qt::Key_Return);
        } else if (c.unicode() < 0x80) {
            QTest::keyClicks(text1(f), QString(c));
        } else {
            // A high surrogate is committed together with the unit after it. For "a😀" the loop
            // sends "a" as a key and then both units of the pair in one event; half a pair would
            // not be a character.
            const qsizetype units = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QInputMethodEvent commit;
            commit.setCommitString(text.mid(i, units));
            // sendEvent delivers before it returns, so the text is in the control when the next
            // character comes, and the order of typing is kept.
            QCoreApplication::sendEvent(text1(f), &commit);
            // Steps over the low surrogate just committed; the loop's own increment does the rest.
            i += units - 1;
        }
    }
}

// A frame with room for every line of the test's texts on screen, in a font whose double-byte
// glyphs are two half-width advances wide.
void start_roomy(frame_fixture& f) {
    // The settings are changed after the start, in memory only. They reach a control when a mail
    // is opened or apply_appearance is called, which new_mail_with does. The white background is
    // what the pixel checks compare against.
    f.start();
    f.state.settings.font_name = u"IPAGothic";
    f.state.settings.font_size = 10;
    f.state.settings.back_color = 0xFFFFFF;
    f.frame->resize(1400, 1000);
}

// Opens a mail that takes the settings as they stand, so a test sets its width and font first. The
// events are processed at the end, so that the resize and the layout are done before a test reads
// positions or grabs the picture.
void new_mail_with(frame_fixture& f, const std::u16string& text) {
    f.frame->commands().new_mail();
    f.current()->sub_window()->showMaximized();
    f.current()->apply_appearance();
    text1(f)->set_text(text);
    QCoreApplication::processEvents();
}

// Asks the guide for the marks within the visible rectangle only, from the top down. Lines
// scrolled out of view are not reported, even if Width would break them.
std::vector<width_guide::mark> marks_on_screen(const frame_fixture& f) {
    return f.current()->guide()->marks_in(text1(f)->viewport()->rect());
}

// What Width does to each line of the mail, line by line: the lines it breaks, and where.
std::vector<width_guide::mark> lines_width_breaks(const frame_fixture& f, int W) {
    // The yardstick for the marks, taken from reformat_width itself. A line that Width leaves
    // alone comes back as it was plus CR LF; anything else was broken, and the first CR LF shows
    // where. At width 10 "0123456789a" gives "0123456789", CR LF, "a", CR LF, so the position is
    // 10. Positions count UTF-16 units, not columns: six kana break at 5. Only the width is
    // passed, so the tests of the line-break rules write their expected marks out by hand.
    std::vector<width_guide::mark> out;
    for (QTextBlock block = text1(f)->document()->begin(); block.isValid(); block = block.next()) {
        const std::u16string line = to_u16(block.text());
        const std::u16string result = reformat_width(line, W);
        if (result != line + u"\r\n") out.push_back({block.blockNumber(), static_cast<int>(result.find(u"\r\n"))});
    }
    return out;
}

// Every line must be on screen, or a mark could be missing for want of being painted.
bool all_lines_on_screen(const frame_fixture& f) {
    // Looks at the lower edge of the last line alone, so it proves what it says only while the
    // view stands at its top.
    const QTextBlock last = text1(f)->document()->lastBlock();
    return text1(f)->cursorRect(QTextCursor(last)).bottom() < text1(f)->viewport()->height();
}

// Cuts the fraction off x, so a place between two pixels is read from the left one. Viewport
// coordinates serve as image coordinates, which holds for a grab at a device pixel ratio of 1.
QRgb pixel(const QImage& image, qreal x, int y) { return image.pixel(static_cast<int>(x), y); }

// The middle of the line holding the position, in the viewport.
int line_middle(const frame_fixture& f, int position) {
    // A cursor of its own does the measuring, so the user's caret and selection stay where they
    // are.
    QTextCursor at(text1(f)->document());
    at.setPosition(position);
    return text1(f)->cursorRect(at).center().y();
}

// The left edge of the character at the position, in viewport pixels. At the end of a line it is
// the edge behind the last character, which is how the guide is compared with a line exactly as
// wide as the Width column.
qreal x_of(const frame_fixture& f, int position) {
    QTextCursor at(text1(f)->document());
    at.setPosition(position);
    return text1(f)->cursorRect(at).left();
}

// Opaque white as image.pixel returns it, with the alpha byte on top; a comparison without alpha
// would fail on each pixel.
constexpr QRgb white = 0xFFFFFFFF;

}  // namespace

// Each test slot builds its own frame_fixture, so settings, mails and recorded messages do not
// pass from one test to the next. Qt Test runs the private slots, and a slot whose name ends in
// _data supplies the table of rows for the slot of the same name.
class width_guide_test : public QObject {
    Q_OBJECT
private slots:
    void CaretPanelCountsColumnsAsWidthDoes_data();
    void CaretPanelCountsColumnsAsWidthDoes();
    void CaretPanelFollowsMailSwitchWidthCenteringAndPaste();
    void MarkedLinesAreTheLinesWidthBreaks_data();
    void MarkedLinesAreTheLinesWidthBreaks();
    void MarkedLinesAreTheLinesWidthBreaksOnRandomText();
    void MarksFollowTyping();
    void MarksStayOnTheirLinesInAScrolledView();
    void AWrappedLineHalfOutOfViewIsShadedWhereItShows();
    void GuideAndMarksArePaintedUnderTheText();
    void GuideMovesWhenCustomizeSetsAnotherWidth();
    void TheSwitchIsKeptAcrossARestart();
    void AConfFileThatCannotBeWrittenIsReported();
    void TheFreshFontResolvesToAFixedPitchGothic();
    void GuideStandsOnTheFirstCharacterWidthMoves_data();
    void GuideStandsOnTheFirstCharacterWidthMoves();
    void AFontThatDoesNotKeepColumnsIsSaidOnce();
    void GuideShadingAndTextReadOnANavyBackground();
    void MarksOnTheTextTakeALaterBackground();
    void LineBreakRulesShapeWidthAndTheShadingAndAreKept();
};

// Columns are counted from 1 and a double-byte character takes two: three kana put the caret at 3
// x 2 + 1 = 7, and one Left takes it to 5. A surrogate pair and a character outside the code page
// take one column each, so "a😀" ends at 3, and Left steps over both units of the pair at once.
void width_guide_test::CaretPanelCountsColumnsAsWidthDoes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("after_left");  // one Left arrow later
    QTest::newRow("ASCII") << QStringLiteral("abc") << QStringLiteral("1:4") << QStringLiteral("1:3");
    QTest::newRow("kana") << QStringLiteral("あいう") << QStringLiteral("1:7") << QStringLiteral("1:5");
    QTest::newRow("half-width katakana") << QStringLiteral("ｱｲｳ") << QStringLiteral("1:4") << QStringLiteral("1:3");
    QTest::newRow("surrogate pair") << QStringLiteral("a😀") << QStringLiteral("1:3") << QStringLiteral("1:2");
    QTest::newRow("a character code page 932 lacks") << QStringLiteral("éa") << QStringLiteral("1:3")
                                                       << QStringLiteral("1:2");
    QTest::newRow("second line") << QStringLiteral("abcdef\nｱあ") << QStringLiteral("2:4") << QStringLiteral("2:2");
}

void width_guide_test::CaretPanelCountsColumnsAsWidthDoes() {
    QFETCH(QString, typed);
    QFETCH(QString, panel);
    QFETCH(QString, after_left);
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    QCOMPARE(caret_panel(f), QStringLiteral("1:1"));
    type(f, typed);
    QCOMPARE(caret_panel(f), panel);
    QTest::keyClick(text1(f), Qt::Key_Left);
    QCOMPARE(caret_panel(f), after_left);
    QTest::keyClick(text1(f), Qt::Key_Home);
    QCOMPARE(caret_panel(f).section(u':', 1), QStringLiteral("1"));
    // At the frame's opening size the caret's panel shows its text whole, every numbered panel
    // keeps at least the width it was designed with, and the date, the longest text, is whole.
    const status_bar* bar = f.frame->status();
    QVERIFY(bar->caret_panel()->width() >= bar->caret_panel()->sizeHint().width());
    // Checks panels 1 to 6 against their minimum widths, so that room for the caret's panel is not
    // won by squeezing a neighbour.
    for (int i = 1; i <= 6; ++i) QVERIFY(bar->panel(i)->width() >= bar->panel(i)->minimumWidth());
    QVERIFY(bar->panel(5)->width() >= bar->panel(5)->sizeHint().width());
}

void width_guide_test::CaretPanelFollowsMailSwitchWidthCenteringAndPaste() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    // Kept so that the test can come back to this mail after the second one has become current.
    editor_window* first = f.current();
    type(f, QStringLiteral("abc"));
    f.frame->commands().new_mail();
    type(f, QStringLiteral("あ"));
    QCOMPARE(caret_panel(f), QStringLiteral("1:3"));
    // From here on text1(f) means the first mail again, and the panel has to show that mail's own
    // caret without a key being pressed.
    f.frame->workspace()->setActiveSubWindow(first->sub_window());
    QCOMPARE(caret_panel(f), QStringLiteral("1:4"));

    // Width: seventy letters become sixty and ten, the caret still behind the last.
    text1(f)->set_text(std::u16string(70, u'a'));
    // The caret is put behind the last letter by hand, as the test needs it there whatever
    // set_text does with it.
    text1(f)->moveCursor(QTextCursor::End);
    QCOMPARE(caret_panel(f), QStringLiteral("1:71"));
    choose(f, "menu_width");
    // Width 60 leaves ten letters on the second line, so the caret stands at column 10 + 1.
    QCOMPARE(caret_panel(f), QStringLiteral("2:11"));

    // Centering: 28 blanks come in front of "abc", and the caret stays behind it.
    text1(f)->set_text(u"abc");
    text1(f)->selectAll();
    choose(f, "menu_center");
    // (60 - 3) / 2 gives 28 blanks; with the three letters in front of the caret that makes column
    // 28 + 3 + 1 = 32.
    QCOMPARE(caret_panel(f), QStringLiteral("1:32"));

    // Paste: two double-byte characters in front of the caret.
    text1(f)->set_text(u"x");
    text1(f)->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QStringLiteral("あい"));
    choose(f, "menu_paste");
    // One column for "x", four for the two kana, and the caret behind them at 6.
    QCOMPARE(caret_panel(f), QStringLiteral("1:6"));

    // The CD player has no caret; the mail's comes back with the mail.
    set_cd_device_factory([](std::shared_ptr<pcm_sink>) { return make_null_cd_device(); });
    // The factory has to be set before the player is shown, so that the player gets the null
    // device and the test needs no drive.
    Audio& player = show_audio(*f.frame);
    f.frame->workspace()->setActiveSubWindow(player.sub_window());
    QCOMPARE(caret_panel(f), QString());
    f.frame->workspace()->setActiveSubWindow(first->sub_window());
    QCOMPARE(caret_panel(f), QStringLiteral("1:6"));
    unload_audio(*f.frame);
    // The factory is not part of the fixture and would outlive it, so it is cleared once the
    // player is unloaded.
    set_cd_device_factory({});

    // With the last mail gone there is no caret to show.
    choose(f, "menu_close");
    // Two mails were opened, so two have to be closed before the window list can be empty. The
    // wait after it lets closing finish in the event loop.
    choose(f, "menu_close");
    QTRY_VERIFY(f.frame->editor_windows().isEmpty());
    QCOMPARE(caret_panel(f), QString());
}

// Both lists run side by side: the mark at index i lies in block marked[i] and breaks at
// break_at[i], in UTF-16 units.
void width_guide_test::MarkedLinesAreTheLinesWidthBreaks_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("marked");   // block numbers
    QTest::addColumn<QList<int>>("break_at");  // where each of them breaks
    // At width 10 a double-byte character that starts in the last column stays on its line: block
    // 2 has 9 + 2 = 11 columns and is not broken, and block 3 breaks behind the same character, at
    // position 10. Lines starting with either quote sign are left alone, but a blank in front of
    // the sign (block 8) makes an ordinary line. A surrogate pair is one column and two units, so
    // block 12 breaks at 9 + 2 = 11 and block 13, after ten pairs, at 20.
    QTest::newRow("at 10") << 10
                           << QStringLiteral("0123456789\n0123456789a\n123456789あ\n123456789あabc\nあいうえお\n"
                                             "あいうえおか\n>0123456789abc\n＞0123456789abc\n >0123456789abc\n\n"
                                             "ｱｲｳｴｵｶｷｸｹｺ\nｱｲｳｴｵｶｷｸｹｺｻ\n123456789😀😀\n%1")
                                  .arg(QString(QStringLiteral("😀")).repeated(11))
                           << QList<int>{1, 3, 5, 8, 11, 12, 13} << QList<int>{10, 10, 5, 10, 10, 11, 20};
    // Sixty letters and thirty kanji both fill 60 columns exactly and stay whole; one more
    // character breaks them at 60 and at 30. The quote line of 121 columns is left alone.
    QTest::newRow("at 60") << 60
                           << QStringLiteral("%1\n%1a\n%2\n%2あ\n>%1%1").arg(QString(60, u'a'), QString(30, u'漢'))
                           << QList<int>{1, 3} << QList<int>{60, 30};
}

// Compares the table with two things, the guide's marks and what Width really does. If both were
// only compared with each other, a mistake they share would pass unseen.
void width_guide_test::MarkedLinesAreTheLinesWidthBreaks() {
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(QList<int>, marked);
    QFETCH(QList<int>, break_at);
    frame_fixture f;
    start_roomy(f);
    f.state.settings.line_width = static_cast<int16_t>(width);
    new_mail_with(f, to_u16(text));
    QVERIFY(all_lines_on_screen(f));

    std::vector<width_guide::mark> expected;
    for (qsizetype i = 0; i < marked.size(); ++i) expected.push_back({marked[i], break_at[i]});
    // The vectors are compared in order, so the marks must also come from the top line down, with
    // none twice.
    QVERIFY(marks_on_screen(f) == expected);
    QVERIFY(lines_width_breaks(f, width) == expected);
}

void width_guide_test::MarkedLinesAreTheLinesWidthBreaksOnRandomText() {
    frame_fixture f;
    start_roomy(f);
    new_mail_with(f, u"");
    const QStringList pieces = {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("あ"), QStringLiteral("ｱ"),
                                QStringLiteral("é"), QStringLiteral("😀"), QStringLiteral(">"), QStringLiteral("＞"),
                                QStringLiteral("漢字")};
    // A fixed seed gives the same texts on each run, so the round number in a failure message is
    // enough to find the text again.
    std::mt19937 rng(18);
    for (int round = 0; round < 40; ++round) {
        QString text;
        for (int line = 0; line < 12; ++line) {
            if (line > 0) text += u'\n';
            // Up to 49 pieces a line, and none at all now and then, so empty lines occur too.
            // Lines that happen to begin with a quote sign test the exception for quotes.
            const int length = static_cast<int>(rng() % 50);
            for (int i = 0; i < length; ++i) text += pieces[static_cast<qsizetype>(rng() % pieces.size())];
        }
        const int W = round % 2 ? 10 : 33;
        f.state.settings.line_width = static_cast<int16_t>(W);
        // The mail is already open, so the new width has to be handed to its guide; setting
        // line_width alone would leave the marks at the old one. Even rounds use 33, odd ones 10.
        f.current()->apply_width_guide();
        text1(f)->set_text(to_u16(text));
        QCoreApplication::processEvents();
        QVERIFY(all_lines_on_screen(f));
        QVERIFY2(marks_on_screen(f) == lines_width_breaks(f, W), qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

void width_guide_test::MarksFollowTyping() {
    frame_fixture f;
    start_roomy(f);
    f.state.settings.line_width = 10;
    new_mail_with(f, u"first\n0123456789\nlast");
    QVERIFY(marks_on_screen(f).empty());
    // The second line fills the ten columns exactly, so a single letter at its end is enough to
    // make it too long.
    QTextCursor end_of_second(text1(f)->document()->findBlockByNumber(1));
    end_of_second.movePosition(QTextCursor::EndOfBlock);
    text1(f)->setTextCursor(end_of_second);
    type(f, QStringLiteral("x"));
    QVERIFY((marks_on_screen(f) == std::vector<width_guide::mark>{{1, 10}}));
    QTest::keyClick(text1(f), Qt::Key_Backspace);
    QVERIFY(marks_on_screen(f).empty());
    // Enter makes a new block 2 and pushes "last" down to block 3. The six kana take 12 columns,
    // and the mark stands behind the fifth.
    type(f, QStringLiteral("\nあいうえおか"));
    QVERIFY((marks_on_screen(f) == std::vector<width_guide::mark>{{2, 5}}));
}

void width_guide_test::MarksStayOnTheirLinesInAScrolledView() {
    frame_fixture f;
    start_roomy(f);
    f.state.settings.line_width = 10;
    // Every third line is too long, with blanks where it breaks.
    std::u16string text;
    // A long line has ten digits, six blanks and an "x". Column 13 falls among the blanks, where
    // no glyph can colour the pixel that is read later.
    for (int i = 0; i < 300; ++i) text += i % 3 ? u"short\r\n" : u"0123456789      x\r\n";
    new_mail_with(f, text);
    text1(f)->verticalScrollBar()->setValue(151);
    QCoreApplication::processEvents();

    const QRect view = text1(f)->viewport()->rect();
    // First and last visible blocks, taken from the corners of the viewport. A line only partly in
    // view counts as visible, as it does for the marks.
    const int first = text1(f)->cursorForPosition(view.topLeft()).blockNumber();
    const int last = text1(f)->cursorForPosition(view.bottomLeft()).blockNumber();
    // Makes sure the view has really moved; with the first lines still on top, marks painted
    // without regard to scrolling would pass.
    QVERIFY(first > 100);
    std::vector<width_guide::mark> expected;
    for (const width_guide::mark& m : lines_width_breaks(f, 10))
        if (m.block >= first && m.block <= last) expected.push_back(m);
    QVERIFY(marks_on_screen(f) == expected);

    // Painted on their own rows: column 13 is shaded on the long lines only.
    const QImage image = text1(f)->viewport()->grab().toImage();
    // Rounds first up to the next multiple of 3, which is a long line: from 151 the remainder is
    // 1, so 2 is added and 153 results; from 150 nothing is added.
    const int long_block = first + (3 - first % 3) % 3;
    // Measured on a long line, because the short ones have no column 13. The same x then serves
    // for the rows of both kinds.
    const qreal column_13 = x_of(f, text1(f)->document()->findBlockByNumber(long_block).position() + 13);
    // Six blocks in a row hold two long lines and four short ones, so shade on a wrong row and
    // shade missing on a right one both show.
    for (int block = first; block < first + 6; ++block) {
        const int start = text1(f)->document()->findBlockByNumber(block).position();
        QCOMPARE(pixel(image, column_13, line_middle(f, start)) != white, block % 3 == 0);
    }
}

void width_guide_test::AWrappedLineHalfOutOfViewIsShadedWhereItShows() {
    frame_fixture f;
    f.start();
    f.state.settings.line_width = 10;
    f.frame->commands().new_mail();
    // One line of many rows in the window's own narrow width, its first rows scrolled away.
    std::u16string long_line = u"0123456789";
    // Sixty groups of two letters and six blanks: the line has 490 characters, and there are
    // blanks in plenty where the shade can be seen.
    for (int i = 0; i < 60; ++i) long_line += u"yy      ";
    text1(f)->set_text(u"short\r\n" + long_line + u"\r\nshort");
    QCoreApplication::processEvents();
    // The rest of the test needs a line of several rows; in a wider window it would have nothing
    // to scroll away.
    QVERIFY(text1(f)->document()->findBlockByNumber(1).layout()->lineCount() > 4);
    text1(f)->verticalScrollBar()->setValue(3);
    QCoreApplication::processEvents();
    QCOMPARE(text1(f)->cursorForPosition(QPoint(0, 0)).blockNumber(), 1);
    // The mark is still reported, with its position counted from the start of the line, although
    // that start is above the view.
    QVERIFY((marks_on_screen(f) == std::vector<width_guide::mark>{{1, 10}}));

    const QImage image = text1(f)->viewport()->grab().toImage();
    const int long_start = text1(f)->document()->findBlockByNumber(1).position();
    // A blank on the top row, in the part that Width moves: the shade shows through it.
    QTextCursor in_view = text1(f)->cursorForPosition(QPoint(text1(f)->viewport()->width() / 2, 2));
    QCOMPARE(in_view.blockNumber(), 1);
    QVERIFY(in_view.position() > long_start + 10);
    // Moves on to a blank followed by another blank, so that the pixel read below lies clear of
    // the letters. Within the groups this takes three steps at most: from a group's last blank
    // over the two letters to the next blank.
    while (text1(f)->document()->characterAt(in_view.position()) != u' ' ||
           text1(f)->document()->characterAt(in_view.position() + 1) != u' ')
        in_view.movePosition(QTextCursor::NextCharacter);
    const QRect blank = text1(f)->cursorRect(in_view);
    QVERIFY(blank.top() >= 0);
    QVERIFY(pixel(image, blank.left() + 1, blank.center().y()) != white);
}

void width_guide_test::GuideAndMarksArePaintedUnderTheText() {
    frame_fixture f;
    start_roomy(f);
    // A line Width breaks after 60 columns, with blanks on either side of the break; one that
    // fits; a long quote line; and a line of double-byte characters exactly 60 columns wide.
    const std::u16string broken = std::u16string(30, u'a') + std::u16string(50, u' ') + u"b";
    const std::u16string fits(50, u' ');
    const std::u16string quote = u">" + std::u16string(80, u' ') + u"q";
    const std::u16string kanji(30, u'漢');
    new_mail_with(f, broken + u"\r\n" + fits + u"\r\n" + quote + u"\r\n" + kanji);
    // Each line end counts as one position in the document, even though the text was given with CR
    // LF. That makes the starts 82, 133 and 216.
    const int fits_start = static_cast<int>(broken.size()) + 1;
    const int quote_start = fits_start + static_cast<int>(fits.size()) + 1;
    const int kanji_start = quote_start + static_cast<int>(quote.size()) + 1;

    const qreal guide = f.current()->guide()->guide_x();
    QVERIFY(std::abs(guide - x_of(f, 60)) <= 1);
    // Thirty kanji end where sixty single columns do, so the guide must agree with both kinds of
    // text. One pixel is allowed for rounding.
    QVERIFY(std::abs(guide - x_of(f, kanji_start + 30)) <= 1);

    QImage image = text1(f)->viewport()->grab().toImage();
    const int marked_row = line_middle(f, 0), kept_row = line_middle(f, fits_start), quote_row = line_middle(f, quote_start);
    const QRgb mark = pixel(image, x_of(f, 70), marked_row);
    QVERIFY(mark != white);
    QVERIFY(qRed(mark) > qBlue(mark));  // a warm tint, not the guide's grey
    QCOMPARE(pixel(image, x_of(f, 45), marked_row), white);  // before the break
    // The x comes from the first line, as this one ends at column 50. The row fits, so the space
    // behind its end must stay unshaded.
    QCOMPARE(pixel(image, x_of(f, 70), kept_row), white);
    QCOMPARE(pixel(image, x_of(f, quote_start + 70), quote_row), white);
    // Read on the line that fits, where no shade can be mistaken for the guide. Equal red and blue
    // mean grey, and three pixels further right the background is back, so the guide is a thin
    // line.
    const QRgb line = pixel(image, guide, kept_row);
    QVERIFY(line != white);
    QCOMPARE(qRed(line), qBlue(line));
    QCOMPARE(pixel(image, guide + 3, kept_row), white);

    choose(f, "menu_guide");
    // A new picture is needed, as the old one still shows the guide. Switching it off moves no
    // text, so the places measured before are still right.
    image = text1(f)->viewport()->grab().toImage();
    QCOMPARE(pixel(image, x_of(f, 70), marked_row), white);
    QCOMPARE(pixel(image, guide, kept_row), white);
}

void width_guide_test::GuideMovesWhenCustomizeSetsAnotherWidth() {
    frame_fixture f;
    start_roomy(f);
    new_mail_with(f, std::u16string(50, u'a'));
    f.frame->commands().new_mail();  // a second mail takes the new width as well
    const qreal at_60 = f.current()->guide()->guide_x();
    QVERIFY(marks_on_screen(f).empty());

    choose(f, "menu_custom");
    QWidget* custom = open_window("custom");
    QVERIFY(custom);
    type_into(child<QComboBox>(custom, "Combo1"), QStringLiteral("40"));
    click(custom, "Command1");
    QTRY_VERIFY(gone("custom"));

    // The dialog was opened over the second mail, but the new width has to reach the guides of
    // both.
    for (editor_window* editor : f.frame->editor_windows()) QCOMPARE(editor->guide()->width(), 40);
    f.frame->workspace()->setActiveSubWindow(f.frame->editor_windows().first()->sub_window());
    QVERIFY(std::abs(f.current()->guide()->guide_x() - x_of(f, 40)) <= 1);
    QVERIFY(f.current()->guide()->guide_x() < at_60);
    // The first mail's fifty letters fitted in 60 columns; at 40 the line breaks, without a change
    // to its text.
    QVERIFY((marks_on_screen(f) == std::vector<width_guide::mark>{{0, 40}}));
}

void width_guide_test::TheSwitchIsKeptAcrossARestart() {
    frame_fixture f;
    start_roomy(f);
    f.state.settings.line_width = 10;
    new_mail_with(f, u"0123456789abc");
    // Taken before the switch is used, to show that the choice goes into the conf file and leaves
    // the settings file as it was, byte for byte.
    const std::string settings_before = support_bytes(settings_file_name);
    QVERIFY(!marks_on_screen(f).empty());

    choose(f, "menu_guide");
    QVERIFY(!f.frame->findChild<QAction*>(QStringLiteral("menu_guide"))->isChecked());
    QVERIFY(!f.current()->guide()->shown());
    QVERIFY(marks_on_screen(f).empty());
    QCOMPARE(support_bytes(conf_file_name), std::string("width_guide=0\n"));
    QCOMPARE(support_bytes(settings_file_name), settings_before);

    // The same support folder, a new start.
    f.state.quit_flag = 512;
    f.frame.reset();
    // The old frame goes first and the state is then replaced by a fresh one, so what the next
    // start knows about the switch can only have come from the support folder.
    f.state = app_state{};
    f.start();
    QVERIFY(!f.frame->findChild<QAction*>(QStringLiteral("menu_guide"))->isChecked());
    f.frame->commands().new_mail();
    QVERIFY(!f.current()->guide()->shown());

    choose(f, "menu_guide");
    QVERIFY(f.current()->guide()->shown());
    QCOMPARE(support_bytes(conf_file_name), std::string("width_guide=1\n"));
    QCOMPARE(f.dialogs.messages.size(), 0);
}

void width_guide_test::AConfFileThatCannotBeWrittenIsReported() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    // A directory in the place of the conf file makes writing it fail.
    std::filesystem::create_directories(support_file(conf_file_name));
    choose(f, "menu_guide");
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY(f.dialogs.messages[0].text.startsWith(
        QStringLiteral("Cannot write quondelvane.conf! The Width Guide stays as chosen until the program ends.")));
    QCOMPARE(f.dialogs.messages[0].icon, message_icon::exclamation);
    // The failed write does not take the choice back: the guide is off for this run.
    QVERIFY(!f.current()->guide()->shown());

    choose(f, "menu_line_rules");
    QCOMPARE(f.dialogs.messages.size(), 2);
    QVERIFY(f.dialogs.messages[1].text.startsWith(
        QStringLiteral("Cannot write quondelvane.conf! The Line-Break Rules stay as chosen until the program ends.")));
    QVERIFY(f.state.conf.line_rules);  // for this run
}

void width_guide_test::LineBreakRulesShapeWidthAndTheShadingAndAreKept() {
    frame_fixture f;
    start_roomy(f);
    f.state.settings.line_width = 10;
    // The second line has a word that lies across column 10, the first has a full stop just behind
    // it, and the third is a quote line, which stays unmarked with the rules on or off.
    const std::u16string text = u"あいうえお。かきく\r\nthe riverbank\r\n>あいうえお。かきくけこ";
    new_mail_with(f, text);
    QVERIFY(!f.frame->findChild<QAction*>(QStringLiteral("menu_line_rules"))->isChecked());
    // Without the rules the lines are cut by columns alone: after five kana, which leaves the full
    // stop to start the next line, and after "the riverb".
    QVERIFY((marks_on_screen(f) == std::vector<width_guide::mark>{{0, 5}, {1, 10}}));

    choose(f, "menu_line_rules");
    QVERIFY(f.frame->findChild<QAction*>(QStringLiteral("menu_line_rules"))->isChecked());
    QCOMPARE(support_bytes(conf_file_name), std::string("line_rules=1\n"));
    // With the rules the full stop may not start a line, so the fifth kana goes down with it and
    // the break moves from 5 to 4. "riverbank" goes down whole, so that line breaks behind "the "
    // at 4.
    QVERIFY((marks_on_screen(f) == std::vector<width_guide::mark>{{0, 4}, {1, 4}}));

    choose(f, "menu_width");
    // The blank behind "the" stays at the end of its line, the quote line is untouched, and the
    // result ends in CR LF although the text did not.
    QCOMPARE(text1(f)->text(), std::u16string(u"あいうえ\r\nお。かきく\r\nthe \r\nriverbank\r\n>あいうえお。かきくけこ\r\n"));
    QVERIFY(marks_on_screen(f).empty());
    // One undo has to bring the whole text back, so Width must change it as a single step.
    text1(f)->undo();
    QCOMPARE(text1(f)->text(), text);

    // The same support folder, a new start: the rules hold in a new mail at once.
    f.state.quit_flag = 512;
    f.frame.reset();
    f.state = app_state{};
    start_roomy(f);
    // The width was set in memory only and has to be set again after the restart; the rules must
    // come back by themselves from the conf file.
    f.state.settings.line_width = 10;
    QVERIFY(f.frame->findChild<QAction*>(QStringLiteral("menu_line_rules"))->isChecked());
    new_mail_with(f, text);
    QVERIFY((marks_on_screen(f) == std::vector<width_guide::mark>{{0, 4}, {1, 4}}));
    choose(f, "menu_line_rules");
    QCOMPARE(support_bytes(conf_file_name), std::string("line_rules=0\n"));
    QVERIFY((marks_on_screen(f) == std::vector<width_guide::mark>{{0, 5}, {1, 10}}));
    QCOMPARE(f.dialogs.messages.size(), 0);
}

void width_guide_test::TheFreshFontResolvesToAFixedPitchGothic() {
    frame_fixture f;
    f.start();
    // The fresh settings name a face that is not used as such; the control's font is what it
    // resolves to. The test relies on IPAGothic and DejaVu Sans being installed.
    QCOMPARE(f.state.settings.font_name, std::u16string(u"System"));
    f.frame->commands().new_mail();
    const QFont shown = text1(f)->control_font();
    QCOMPARE(QFontInfo(shown).family(), QStringLiteral("IPAGothic"));
    QVERIFY(keeps_columns(shown));
    // Through substitution only: the settings keep the name.
    QVERIFY(support_bytes(settings_file_name).find("System\r\n") != std::string::npos);

    // A name that is not installed does the same; one that is is used as it is.
    f.state.settings.font_name = u"Quondelvane No Such Face";
    // A changed font name reaches an open mail only through this call.
    f.current()->apply_appearance();
    QCOMPARE(QFontInfo(text1(f)->control_font()).family(), QStringLiteral("IPAGothic"));
    f.state.settings.font_name = u"DejaVu Sans";
    f.current()->apply_appearance();
    QCOMPARE(QFontInfo(text1(f)->control_font()).family(), QStringLiteral("DejaVu Sans"));
}

void width_guide_test::GuideStandsOnTheFirstCharacterWidthMoves_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("9 points") << 9 << false;
    QTest::newRow("14 points") << 14 << false;
    QTest::newRow("20 points") << 20 << false;
    QTest::newRow("14 points, bold") << 14 << true;
}

// The font name is left as the fresh settings have it, so sizes and bold are tried on the
// substituted face. The guide's x is compared with the place of the first character that Width
// moves, for five kinds of text.
void width_guide_test::GuideStandsOnTheFirstCharacterWidthMoves() {
    QFETCH(int, points);
    QFETCH(bool, bold);
    frame_fixture f;
    f.start();
    f.state.settings.font_size = static_cast<int16_t>(points);
    f.state.settings.font_bold = bold ? u"-1" : u"0";
    f.frame->resize(1400, 1000);
    // Each line is broken by Width after exactly 60 columns.
    const std::vector<std::u16string> lines = {
        std::u16string(75, u'x'),                                        // ASCII
        std::u16string(40, u'あ'),                                       // kana
        std::u16string(40, u'漢'),                                       // kanji
        std::u16string(75, u'ｱ'),                                        // half-width katakana
        u"aｱ" + std::u16string(14, u'か') + std::u16string(15, u'字') + u"xyz",  // a mix
    };
    std::u16string text;
    for (const std::u16string& line : lines) text += line + u"\r\n";
    new_mail_with(f, text);
    QVERIFY(keeps_columns(text1(f)->control_font()));
    QCOMPARE(text1(f)->control_font().bold(), bold);

    const std::vector<width_guide::mark> marks = marks_on_screen(f);
    // The text ends in CR LF, which leaves an empty line after the five. It gets no mark, so the
    // numbers must be equal.
    QCOMPARE(marks.size(), lines.size());
    const qreal guide = f.current()->guide()->guide_x();
    int start = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        QCOMPARE(marks[i].block, static_cast<int>(i));
        // The break is at a different position in each kind of line, 60 for ASCII, 30 for kanji
        // and 31 for the mix (2 + 14 + 15 characters), but the x must be the same.
        const qreal moved = x_of(f, start + marks[i].position);
        QVERIFY2(std::abs(guide - moved) <= 1, qPrintable(QStringLiteral("line %1: guide %2, break %3").arg(i).arg(guide).arg(moved)));
        start += static_cast<int>(lines[i].size()) + 1;
    }

    // Drawn there: the guide on the empty last line, and the shade's edge of the ASCII line from
    // the guide on, not before it.
    const QImage image = text1(f)->viewport()->grab().toImage();
    const int column = static_cast<int>(guide);
    // The guide's x may have a fraction, so the line may be drawn in the pixel column it is cut
    // down to or in the next one. After the loop, start is the position of the empty last line.
    QVERIFY(pixel(image, column, line_middle(f, start)) != white || pixel(image, column + 1, line_middle(f, start)) != white);
    QCOMPARE(pixel(image, column + 4, line_middle(f, start)), white);
    // The edge's colour is worked out as orange made readable on white, so it can be told from the
    // paler shade by an exact comparison.
    const QRgb edge = readable_on(QColor(255, 140, 0), Qt::white).rgb();
    // Looks down one pixel column of the first line for that colour. The search goes two pixels
    // below the caret's rectangle, as the edge may lie just under it.
    auto edge_in_column = [&](int x) {
        QTextCursor at(text1(f)->document());
        const QRect line = text1(f)->cursorRect(at);
        for (int y = line.top(); y <= line.bottom() + 2; ++y)
            if (image.pixel(x, y) == edge) return true;
        return false;
    };
    QVERIFY(edge_in_column(column + 2));
    QVERIFY(!edge_in_column(column - 2));
}

void width_guide_test::AFontThatDoesNotKeepColumnsIsSaidOnce() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    const QString approximate = QStringLiteral("This font does not keep columns: the guide is approximate");
    // The next answer for the font dialog, put there before the menu item is chosen. A font that
    // keeps columns must leave the panel empty.
    f.dialogs.fonts = {font_choice{QStringLiteral("IPAGothic"), 12, false, false, false, false, 0}};
    choose(f, "menu_font");
    QCOMPARE(f.frame->status()->panel_text(1), QString());
    f.dialogs.fonts = {font_choice{QStringLiteral("DejaVu Sans"), 12, false, false, false, false, 0}};
    choose(f, "menu_font");
    // The notice appears in the status bar, and no message box interrupts the user.
    QCOMPARE(f.frame->status()->panel_text(1), approximate);
    QCOMPARE(f.dialogs.messages.size(), 0);
}

void width_guide_test::GuideShadingAndTextReadOnANavyBackground() {
    frame_fixture f;
    start_roomy(f);
    // Colours in the settings hold blue in the high byte and red in the low one, so 0x800000 is
    // the QColor (0, 0, 128).
    f.state.settings.back_color = 0x800000;  // navy
    f.state.settings.fore_color = 0;         // black, as a fresh file holds
    new_mail_with(f, std::u16string(70, u'a') + u"\r\n");
    const QColor navy(0, 0, 128);
    const QPalette& palette = text1(f)->palette();
    QCOMPARE(palette.color(QPalette::Base), navy);
    QCOMPARE(palette.color(QPalette::Text), QColor(Qt::white));
    // Black text on navy is drawn white, but the user's own setting must not be overwritten by
    // that.
    QCOMPARE(f.state.settings.fore_color, colour(0));  // only the drawing changes

    const QImage image = text1(f)->viewport()->grab().toImage();
    const qreal guide = f.current()->guide()->guide_x();
    const QColor line = image.pixelColor(static_cast<int>(guide), line_middle(f, 72));
    QVERIFY(contrast_ratio(line, navy) >= 3);
    QVERIFY(contrast_ratio(readable_on(QColor(255, 140, 0), navy), navy) >= 3);
    // The marks of characters, too; the box of a kept byte carries its own dark sign and its
    // own wave.
    const auto* marks = text1(f)->document()->findChild<misfit_marks*>(QStringLiteral("misfit_marks"));
    QVERIFY(marks);
    QVERIFY(contrast_ratio(marks->unwritable_format().underlineColor(), navy) >= 3);
    const QTextCharFormat kept = marks->kept_byte_format();
    // A kept byte has a background of its own, so its sign and wave are measured against that box
    // and not against the navy around it.
    QVERIFY(contrast_ratio(kept.foreground().color(), kept.background().color()) >= 3);
    QVERIFY(contrast_ratio(kept.underlineColor(), kept.background().color()) >= 3);
}

void width_guide_test::MarksOnTheTextTakeALaterBackground() {
    frame_fixture f;
    start_roomy(f);
    new_mail_with(f, u"ab\r\nc\u00E9\r\nde\r\n");
    const QColor navy(0, 0, 128);
    // The background changes after the text was marked, so the marks already there have to be
    // given a new colour.
    text1(f)->set_back_color(0x800000);
    const QTextDocument* doc = text1(f)->document();
    // The marks are formats of the line's layout, laid over the text and not part of the
    // document's own formatting. The single one here belongs to é, which code page 932 lacks.
    const QList<QTextLayout::FormatRange> marked = doc->findBlockByNumber(1).layout()->formats();
    QCOMPARE(marked.size(), 1);
    QVERIFY(contrast_ratio(marked.front().format.underlineColor(), navy) >= 3);
    // Lines without such a character get no formats from the change.
    QVERIFY(doc->findBlockByNumber(0).layout()->formats().isEmpty());
    QVERIFY(doc->findBlockByNumber(2).layout()->formats().isEmpty());

    // A control made on a dark style's background, which the settings then repeat: no palette
    // change follows, and the marks still keep to it.
    const QPalette style = QApplication::palette();
    QPalette dark = style;
    dark.setColor(QPalette::Base, navy);
    // The application's palette is changed just while the control is constructed and put back at
    // once, since it is shared by the other widgets and the later tests.
    QApplication::setPalette(dark);
    text_control own;
    QApplication::setPalette(style);
    // The same navy as the control already has, so the marks cannot wait for a palette change to
    // learn their background.
    own.set_back_color(0x800000);
    own.set_text(u"c\u00E9");
    const QList<QTextLayout::FormatRange> own_marks = own.document()->begin().layout()->formats();
    QCOMPARE(own_marks.size(), 1);
    QVERIFY(contrast_ratio(own_marks.front().format.underlineColor(), navy) >= 3);
}

// Supplies main with the application object that the widgets need. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(width_guide_test)
#include "width_guide_test.moc"
