// The editor window and its text control: text in and out, key releases, the line count, the
// appearance on activation and the close guard.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "frame/status_bar.h"
#include "encoding/cp932.h"
#include "formats/plain_text.h"
#include "text/crlf.h"
#include "support/frame_fixture.h"
#include "widgets/packed_colour.h"

using namespace qv;

// Checks the control alone where it decides the outcome by itself, and a started frame where a
// key, a setting or a close has to travel through the program. Text goes in by set_text,
// set_text_freeing, set_sel_text, mime data or events and comes back through text(), whose line
// ends are CR LF. The frame tests call start() before any command, then read the mail's slot in
// state.doc_table and panel 2 of the status bar. Slots count from 1, so the first mail is doc[1].
// Each test builds its own control or fixture and depends on no other.
class editor_window_test : public QObject {
    Q_OBJECT
private slots:
    void TextComesOutWithCrLfBetweenLines_data();
    void TextComesOutWithCrLfBetweenLines();
    void PasteAndDropTakePlainTextOnly();
    void AMachineMadeLineWrapsAnywhere();
    void LoadFileReadsCodePage932();
    void KeyReleaseMarksTheMailChanged_data();
    void KeyReleaseMarksTheMailChanged();
    void TypingCountsLineBreaks();
    void InputMethodTextMarksTheMailChanged();
    void LineCountSwitchedOffLeavesPanelTwo();
    void ActivationAppliesTheCurrentSettings();
    void SelectionAttributesReportMixedValues();
    void OwnCloseIsRefusedButTheProgramCloses();
    void CtrlYAndCtrlShiftZRedo();
};

void editor_window_test::TextComesOutWithCrLfBetweenLines_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\r\nb\r\n");
    // A lone LF and a lone CR each become a full pair, so five characters go in and seven come
    // out.
    QTest::newRow("lone ends") << QStringLiteral("a\nb\rc") << QStringLiteral("a\r\nb\r\nc");
    // The first CR has no LF after it and is a break by itself; the second one pairs with the LF.
    // That gives three breaks: after a, after the empty line and after b.
    QTest::newRow("lone CR before CR LF and at the end") << QStringLiteral("a\r\r\nb\r") << QStringLiteral("a\r\n\r\nb\r\n");
    QTest::newRow("separators") << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a\r\nb\r\nc");
    // QTextDocument::toPlainText() turns U+00A0 into an ordinary space, so text() has to get the
    // characters another way to pass this row.
    QTest::newRow("no-break space kept") << QStringLiteral("a\u00A0b") << QStringLiteral("a\u00A0b");
    QTest::newRow("japanese") << QStringLiteral("日本語\r\nｶﾀｶﾅ") << QStringLiteral("日本語\r\nｶﾀｶﾅ");
    // Nothing in gives nothing out and zero breaks; an empty document must not report a line end
    // of its own.
    QTest::newRow("empty") << QString() << QString();
    // Qt reads its marks of a frame's start and end as line ends of its own.
    QTest::newRow("frame marks") << QStringLiteral("a\uFDD0b\uFDD1") << QStringLiteral("a\r\nb\r\n");
    // Built from the constant, so the line stays five characters over the limit if the limit is
    // changed. The second, short line shows that a real break next to the long line survives and
    // that none is added inside it.
    const QString long_line(line_pieces::long_line + 5, u'Q');
    QTest::newRow("long line in pieces") << long_line + QStringLiteral("\r\nb") << long_line + QStringLiteral("\r\nb");
}

// Set from a view or from a text given away, which the control converts where it stands; the
// fingerprint the latter takes on the way is the one the raw text has, and edits move it on.
void editor_window_test::TextComesOutWithCrLfBetweenLines() {
    QFETCH(QString, written);
    QFETCH(QString, read);
    // The reference value: it hashes the whole raw text afresh each time, so a fingerprint carried
    // along through edits can be compared with it.
    auto fingerprint_of_raw = [](const text_control& t) {
        const QString raw = t.raw_text();
        return std::pair(qHash(QStringView(raw)), raw.size());
    };
    auto fingerprint = [](const text_control& t) {
        const raw_fingerprint f = t.raw_text_fingerprint();
        return std::pair(f.hash, f.size);
    };
    text_control text1, given;
    text1.set_text(written.toStdU16String());
    given.set_text_freeing(written.toStdU16String());
    for (const text_control* t : {&text1, &given}) {
        QCOMPARE(QString::fromStdU16String(t->text()), read);
        // The expected text holds CR in CR LF pairs and nowhere else, so counting CR counts the
        // breaks: "a\r\n\r\nb\r\n" must give 3.
        QCOMPARE(t->line_breaks(), static_cast<long>(read.count(u'\r')));
        QCOMPARE(fingerprint(*t), fingerprint_of_raw(*t));
    }
    const auto as_read = fingerprint(given);
    // One inserted character must move the fingerprint to the value of the new text. The
    // inequality after it rules out a fingerprint that is simply left as it was.
    QTest::keyClick(&given, Qt::Key_X);
    QCOMPARE(fingerprint(given), fingerprint_of_raw(given));
    QVERIFY(fingerprint(given) != as_read);
    // Undo restores the old characters, so hash and size must return to the earlier pair, in the
    // empty row too, where the text becomes empty again.
    given.undo();
    QCOMPARE(fingerprint(given), as_read);
}

// A line that long (a pasted base64 block) is wrapped anywhere, in time linear in its length;
// a mail without one keeps wrapping at word boundaries.
void editor_window_test::AMachineMadeLineWrapsAnywhere() {
    text_control text1;
    // The layout needs a width to wrap at, and the line count below depends on it being narrow.
    text1.resize(300, 200);
    text1.show();
    QCOMPARE(text1.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // No spaces at all, so a search for a word boundary finds nowhere to break in 300,000
    // characters.
    const std::u16string base64(300'000, u'Q');
    text1.set_text(u"short line\r\n" + base64);
    QCOMPARE(text1.wordWrapMode(), QTextOption::WrapAnywhere);
    text1.moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    // Unwrapped, the block would be a single line. More than 100 lines for 300,000 characters
    // means that a line holds fewer than 3,000 on average, which fits a narrow window.
    QVERIFY(text1.document()->lastBlock().layout()->lineCount() > 100);  // laid out, wrapped
    // Typing elsewhere keeps it; a new text without such a line goes back.
    QTextCursor start(text1.document());
    // A cursor made from the document starts at position 0, so this edit falls in the short first
    // line while the long one stays in the text.
    start.insertText(QStringLiteral("x"));
    QCOMPARE(text1.wordWrapMode(), QTextOption::WrapAnywhere);
    text1.set_text(u"short again");
    QCOMPARE(text1.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Pasted into a mail, it switches too.
    text1.moveCursor(QTextCursor::End);
    // Nothing is selected, so this inserts at the cursor, behind "short again", and makes that
    // last line the long one.
    text1.set_sel_text(base64);
    QCOMPARE(text1.wordWrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(text1.text(), u"short again" + base64);
}

// The probe does no more than make two protected members callable, so the test can hand over mime
// data without a clipboard or a real drag. The cursor stands between a and b, so that text on both
// sides shows where the insertion went.
void editor_window_test::PasteAndDropTakePlainTextOnly() {
    // Paste and drop both end in insertFromMimeData.
    struct probe : text_control {
        using text_control::canInsertFromMimeData;
        using text_control::insertFromMimeData;
    } text1;
    text1.set_text(u"ab");
    QTextCursor c = text1.textCursor();
    c.setPosition(1);
    text1.setTextCursor(c);

    QMimeData rich;
    rich.setHtml(QStringLiteral("<b>X</b><img src=\"file:///etc/passwd\">"));
    // Both forms are offered at once and the plain one must win. Its U+2028 has to arrive as a
    // line end, which the count of 1 below confirms.
    rich.setText(QStringLiteral("X\u2028Y"));
    auto* p = &text1;
    QVERIFY(p->canInsertFromMimeData(&rich));
    p->insertFromMimeData(&rich);
    QCOMPARE(QString::fromStdU16String(text1.text()), QStringLiteral("aX\r\nYb"));
    QCOMPARE(text1.line_breaks(), 1L);
    // text() would not show an embedded picture as a tag, so the document's own HTML is searched
    // for one.
    QVERIFY(!text1.document()->toHtml().contains(QStringLiteral("<img")));

    QMimeData image_only;
    image_only.setImageData(QImage(4, 4, QImage::Format_RGB32));
    QMimeData markdown_only;
    markdown_only.setData(QStringLiteral("text/markdown"), "**bold**");
    QVERIFY(!p->canInsertFromMimeData(&image_only));
    QVERIFY(!p->canInsertFromMimeData(&markdown_only));
    // Called although canInsertFromMimeData has just said no: the insertion must leave the text
    // alone by itself and not rely on the caller having asked first.
    p->insertFromMimeData(&markdown_only);
    QCOMPARE(QString::fromStdU16String(text1.text()), QStringLiteral("aX\r\nYb"));
}

void editor_window_test::LoadFileReadsCodePage932() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    // The bytes mix a lone LF with a CR LF, and full-width, half-width and wide tilde characters.
    // The reader has to recognise the encoding from these bytes, as nothing tells it which one was
    // used.
    QVERIFY(write_file_atomic(path.toStdString(), encode_cp932(u"日本語　～\nｶﾀｶﾅ\r\n")).ok);
    decoded_file file;
    file_stamp stamp;
    QVERIFY(read_plain_file(path.toStdU16String(), file, stamp).ok);
    QCOMPARE(file.encoding, text_encoding::cp932);
    text_control text1;
    // The text is moved out of file here, so file.text must not be read afterwards; the last check
    // passes file just as a place for a result.
    text1.set_text_freeing(std::move(file.text));
    QCOMPARE(QString::fromStdU16String(text1.text()), QStringLiteral("日本語　～\r\nｶﾀｶﾅ\r\n"));
    QVERIFY(!read_plain_file(dir.filePath(QStringLiteral("missing")).toStdU16String(), file, stamp).ok);
}

// The rule goes by the key and not by whether the text changed: the four arrow keys do not mark,
// while Shift, Home and F5 do although they type nothing.
void editor_window_test::KeyReleaseMarksTheMailChanged_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("marks");
    QTest::newRow("left") << int(Qt::Key_Left) << false;
    QTest::newRow("up") << int(Qt::Key_Up) << false;
    QTest::newRow("right") << int(Qt::Key_Right) << false;
    QTest::newRow("down") << int(Qt::Key_Down) << false;
    QTest::newRow("shift") << int(Qt::Key_Shift) << true;
    QTest::newRow("letter") << int(Qt::Key_A) << true;
    QTest::newRow("home") << int(Qt::Key_Home) << true;
    QTest::newRow("f5") << int(Qt::Key_F5) << true;
}

void editor_window_test::KeyReleaseMarksTheMailChanged() {
    QFETCH(int, key);
    QFETCH(bool, marks);
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.current()->text1()->set_text(u"x\r\ny");
    // Emptied first, so that the count found below must have been written by the key release. It
    // appears for the arrow keys as well, which leave the mark alone.
    f.frame->status()->set_panel_text(2, QString());
    // A release without a press types nothing, so the mark and the count come from the release
    // handling and not from an edit.
    QTest::keyRelease(f.current()->text1(), static_cast<Qt::Key>(key));
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(marks ? 1 : 0));
    QCOMPARE(f.frame->status()->panel_text(2), QStringLiteral(" 1lines"));
}

void editor_window_test::TypingCountsLineBreaks() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    // The panel counts line breaks, not lines: an empty mail shows 0, and "abc", break, "def"
    // shows 1.
    QCOMPARE(f.frame->status()->panel_text(2), QStringLiteral(" 0lines"));
    f.type(QStringLiteral("abc\ndef"));
    QCOMPARE(f.frame->status()->panel_text(2), QStringLiteral(" 1lines"));
    QCOMPARE(QString::fromStdU16String(f.current()->text1()->text()), QStringLiteral("abc\r\ndef"));
    // Shift+Enter makes an ordinary line end, which the count and the text agree on.
    QTest::keyClick(f.current()->text1(), Qt::Key_Return, Qt::ShiftModifier);
    // The break at the very end counts too, although no text follows it: 1 becomes 2.
    QCOMPARE(f.frame->status()->panel_text(2), QStringLiteral(" 2lines"));
    QCOMPARE(QString::fromStdU16String(f.current()->text1()->text()), QStringLiteral("abc\r\ndef\r\n"));
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));
}

void editor_window_test::InputMethodTextMarksTheMailChanged() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    text_control* text1 = f.current()->text1();
    // Text still being composed is shown by the control but is not part of the document, so the
    // mail stays unmarked until the commit. No key event is sent here, so the mark after the
    // commit cannot come from a key release.
    QInputMethodEvent composing(QStringLiteral("にほん"), {});
    QCoreApplication::sendEvent(text1, &composing);
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(0));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QCoreApplication::sendEvent(text1, &commit);
    QCOMPARE(QString::fromStdU16String(text1->text()), QStringLiteral("日本"));
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));
}

void editor_window_test::LineCountSwitchedOffLeavesPanelTwo() {
    frame_fixture f;
    f.start();
    f.state.settings.line_count_on = 0;
    // The text stands in the panel before the mail is opened, so a write by new_mail or by typing
    // would replace it and be noticed.
    f.frame->status()->set_panel_text(2, QStringLiteral("as it was"));
    f.frame->commands().new_mail();
    f.type(QStringLiteral("a\nb"));
    QCOMPARE(f.frame->status()->panel_text(2), QStringLiteral("as it was"));
}

void editor_window_test::ActivationAppliesTheCurrentSettings() {
    frame_fixture f;
    f.start();
    // The strike setting is on before the first mail opens, with the same "-1" that switches bold
    // on below, yet the control's font must come out without a strike.
    f.state.settings.font_strike = u"-1";
    f.frame->commands().new_mail();
    editor_window* first = f.current();
    QVERIFY(!first->text1()->control_font().strikeOut());
    f.frame->commands().new_mail();
    editor_window* second = f.current();
    QVERIFY(first != second);
    const int size_before = second->text1()->control_font().pointSize();

    // Packed colours keep red in the lowest byte: 0x0000FF gives QColor(255, 0, 0), and 0xFFFF00
    // has full blue and green and no red.
    f.state.settings.back_color = 0x0000FF;  // red
    f.state.settings.fore_color = 0xFFFF00;  // cyan, which reads on red (blue would not)
    f.state.settings.font_size = 20;
    // "-1" and "True" both have to read as on and "0" as off, as the three font checks below show.
    f.state.settings.font_bold = u"-1";
    f.state.settings.font_italic = u"True";
    f.state.settings.font_underline = u"0";
    // Changing the settings touches no window by itself; activating the first one makes it take
    // them up.
    f.frame->workspace()->setActiveSubWindow(first->sub_window());
    text_control* t = first->text1();
    QCOMPARE(t->palette().color(QPalette::Base), QColor(255, 0, 0));
    QCOMPARE(t->control_font().pointSize(), 20);
    QVERIFY(t->control_font().bold());
    QVERIFY(t->control_font().italic());
    QVERIFY(!t->control_font().underline());
    QCOMPARE(t->sel_color(), std::optional<colour>(0xFFFF00));
    // The window not activated keeps what it had.
    QCOMPARE(second->text1()->control_font().pointSize(), size_before);
    QVERIFY(second->text1()->palette().color(QPalette::Base) != QColor(255, 0, 0));
    // A new font and new colours must not count as a change of text, or closing the mail would ask
    // about saving it.
    QVERIFY(!first->text_changed());
}

void editor_window_test::SelectionAttributesReportMixedValues() {
    text_control text1;
    text1.set_text(u"abcd");
    QTextCursor c = text1.textCursor();
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    text1.setTextCursor(c);
    // Only "ab" is red now. The next selection covers "bcd", one red character and two of the
    // control's colour, so color has no value while bold and the font name, equal in all three,
    // have one.
    text1.set_sel_color(0x0000FF);
    c.setPosition(1);
    c.setPosition(4, QTextCursor::KeepAnchor);
    text1.setTextCursor(c);
    const char_attributes mixed = text1.selection_attributes();
    QVERIFY(!mixed.color);
    QVERIFY(mixed.bold.has_value());
    QCOMPARE(*mixed.bold, false);
    QCOMPARE(mixed.font_name, std::optional<QString>(text1.control_font().family()));
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    text1.setTextCursor(c);
    QCOMPARE(text1.selection_attributes().color, std::optional<colour>(0x0000FF));
    QCOMPARE(QString::fromStdU16String(text1.sel_text()), QStringLiteral("ab"));
    // Replaces the selected "ab", leaves "cd" behind it and ends with no selection.
    text1.set_sel_text(u"X\r\nY");
    QCOMPARE(QString::fromStdU16String(text1.text()), QStringLiteral("X\r\nYcd"));
    QVERIFY(!text1.textCursor().hasSelection());
}

void editor_window_test::OwnCloseIsRefusedButTheProgramCloses() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.type(QStringLiteral("keep"));
    QMdiSubWindow* sub = f.current()->sub_window();
    // close() returns false when the window refuses. This attempt and Ctrl+F4 take the same guard,
    // hence the same message twice below.
    QVERIFY(!sub->close());
    QTest::keyClick(f.current()->text1(), Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(f.dialogs.message_texts(),
             QStringList(2, QStringLiteral("Oh,no! Please close me by 'Close' menu at 'File' menu.")));
    QCOMPARE(f.dialogs.messages.first().icon, message_icon::none);
    QVERIFY(!sub->isHidden());
    QCOMPARE(QString::fromStdU16String(f.current()->text1()->text()), QStringLiteral("keep"));
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));

    // Ctrl+W stays with the Edit menu's Width, not with the child window's close.
    f.dialogs.clear();
    QTest::keyClick(f.current()->text1(), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!sub->isHidden());
    QCOMPARE(f.dialogs.messages.size(), 0);

    // The QPointer turns null when the window is destroyed, which happens later in the event loop,
    // so the check has to wait for it.
    QPointer<QMdiSubWindow> gone = sub;
    f.current()->close_by_program();
    QTRY_VERIFY(gone.isNull());
}

void editor_window_test::CtrlYAndCtrlShiftZRedo() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    text_control* text1 = f.current()->text1();
    f.type(QStringLiteral("ab"));
    // Each pass undoes "ab" in one step and redoes it, so the second key combination starts from
    // the same text as the first.
    for (const QKeyCombination redo : {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z}) {
        QTest::keyClick(text1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text1->text(), u"");
        QTest::keyClick(text1, redo.key(), redo.keyboardModifiers());
        QCOMPARE(text1->text(), u"ab");
    }
}

QTEST_MAIN(editor_window_test)
#include "editor_window_test.moc"
