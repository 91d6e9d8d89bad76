// The Edit menu driven through a real frame: Width, Cut, Copy, Paste and Centering, what each
// leaves in the mail and on the clipboard, and that none of them marks the mail changed.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMimeData>
#include <QTest>

#include "cdplayer/audio_window.h"
#include "editor/edit_commands.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "cd/cd_device.h"
#include "text/reformat_width.h"
#include "support/frame_fixture.h"

using namespace qv;

namespace {

// The text comes back with its lines joined by "\r\n", so an index into this string is not an
// editor position once there is a line break in front of it.
QString text_of(const frame_fixture& f) { return QString::fromStdU16String(f.current()->text1()->text()); }

QString clipboard() { return QGuiApplication::clipboard()->text(); }

// The item is looked up by object name anywhere below the frame. The name must match exactly,
// because findChild() gives null for an unknown one and the result is used at once.
void trigger(frame_fixture& f, const char* item) { f.frame->findChild<QAction*>(QLatin1String(item))->trigger(); }

// Reads the flag in the document table, which is separate from the editor's own text_changed():
// after Width the first is still 0 while the second is true.
int dirty(const frame_fixture& f) { return f.state.doc_table.doc[f.frame->current_doc()].doc_dirty; }

// A new mail holding `text`, with [from, to) selected (positions in the editor, a line break
// counting one).
void mail_with(frame_fixture& f, const QString& text, int from, int to) {
    // Opens one more mail on each call and relies on it becoming the current one, so the editor is
    // fetched only afterwards.
    f.frame->commands().new_mail();
    text_control* text1 = f.current()->text1();
    text1->set_text(text.toStdU16String());
    // textCursor() returns a copy, so the selection takes effect only when it is handed back
    // below. The anchor goes to `from` and the caret to `to`; equal values give a bare caret.
    QTextCursor cursor = text1->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    text1->setTextCursor(cursor);
}

QString blanks(int n) { return QString(n, u' '); }

}  // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data exists. Each test builds its own frame_fixture, but the clipboard belongs to the whole
// process.
class edit_commands_test : public QObject {
    Q_OBJECT
private slots:
    void init();
    void WidthReflowsTheMail_data();
    void WidthReflowsTheMail();
    void WidthInsertsExactlyTheRulesBreaks_data();
    void WidthInsertsExactlyTheRulesBreaks();
    void CutCopyAndPasteGoThroughTheClipboard();
    void CutAndCopyOfNothingLeaveAnEmptyText();
    void PasteWithNoTextOnTheClipboardTakesTheSelectionAway();
    void CenteringIndentsTheSelection_data();
    void CenteringIndentsTheSelection();
    void WithNoMailWindowNothingChanges();
    void WithThePlayerWindowCurrentTheMailIsLeftAlone();
};

// Runs before every test and every data row. The known text lets a test tell "clipboard untouched"
// from "clipboard emptied".
void edit_commands_test::init() { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }

void edit_commands_test::WidthReflowsTheMail_data() {
    QTest::addColumn<bool>("by_key");
    QTest::newRow("menu") << false;
    QTest::newRow("Ctrl+W") << true;
}

void edit_commands_test::WidthReflowsTheMail() {
    QFETCH(bool, by_key);
    frame_fixture f;
    f.start();
    f.state.settings.line_width = 10;
    f.frame->commands().new_mail();  // a second mail: its window's close keys must not take Ctrl+W
    const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxy\r\n>quote lines stay whole\r\n123456789あabc");
    mail_with(f, text, 10, 10);  // the caret in front of "k"
    // Clears the changed state after the text is set up, so that text_changed() below can be true
    // only because of Width.
    f.current()->mark_unchanged();

    if (by_key)
        QTest::keyPress(f.current()->text1(), Qt::Key_W, Qt::ControlModifier);  // the release is the editor's own
    else
        trigger(f, "menu_width");

    text_control* text1 = f.current()->text1();
    // The 25 letters break after 10 and 20. The quote line has 23 characters and stays whole. In
    // the last line "123456789" takes 9 columns and "あ" 2, so the character that crosses column 10
    // stays on the line and the break comes after it. The text also gains a closing line end.
    QCOMPARE(text_of(f), QStringLiteral("abcdefghij\r\nklmnopqrst\r\nuvwxy\r\n>quote lines stay whole\r\n"
                                        "123456789あ\r\nabc\r\n"));
    // The caret stood at 10, exactly where the first break goes in, and must end up behind it at
    // 11. Left at 10 it would be in front of the line break instead of "k".
    QCOMPARE(text1->document()->characterAt(text1->textCursor().position()), QChar(u'k'));
    QCOMPARE(dirty(f), 0);
    QVERIFY(f.current()->text_changed());  // so Close still offers to save
    QCOMPARE(clipboard(), QStringLiteral("before"));

    // One Undo takes the whole reflow back.
    text1->undo();
    QCOMPARE(text_of(f), text);
}

void edit_commands_test::WidthInsertsExactlyTheRulesBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("line_rules");
    const QString japanese = QStringLiteral("これは「例」です。English words stay whole。");
    const QString kept = QStringLiteral("ab") + QChar(0xDC81) + QStringLiteral("cdefg") + QChar(0xDC82) + QChar(0xDC83) +
                         QStringLiteral("hij\r\n") + QChar(0xDC84) + QStringLiteral("klmno");
    QTest::newRow("empty") << QString() << 10 << 0 << false;
    QTest::newRow("fits") << QStringLiteral("abc") << 10 << 3 << false;
    // Twelve letters and one line break make 13, so the caret is on the empty last line, at the
    // very end of the text.
    QTest::newRow("ends with a line end") << QStringLiteral("abcdefghijkl\r\n") << 10 << 13 << false;
    // Breaks go in after 5 and after 10 letters, the second right at the caret, so "k" moves from
    // position 10 to 12.
    QTest::newRow("caret at a break") << QStringLiteral("abcdefghijklmnopqrstuvwxyz") << 5 << 10 << false;
    QTest::newRow("empty lines and quotes")
        << QStringLiteral("\r\n\r\n>quote lines stay whole\r\n＞全角の引用もそのまま\r\n \u003enot a quote line") << 6 << 20
        << false;
    QTest::newRow("wide straddle") << QStringLiteral("123456789あ123456789あい") << 10 << 11 << false;
    // Positions count UTF-16 units, two to each emoji, so caret 7 falls between the halves of the
    // fourth one and the comparison is made on a half.
    QTest::newRow("surrogate pairs and misfits")
        << QStringLiteral("😀😀😀😀😀😀😀😀😀😀😀é€\u00A0漢字漢字漢字漢字") << 3 << 7 << false;
    QTest::newRow("width 1") << QStringLiteral("ab漢\r\nｶﾀ") << 1 << 0 << false;
    QTest::newRow("width below 1") << QStringLiteral("ab漢") << 0 << 2 << false;
    // This row and the next differ only in the flag, so both paths see the same text, width and
    // caret.
    QTest::newRow("line-break rules") << japanese << 8 << 5 << true;
    QTest::newRow("the same without the rules") << japanese << 8 << 5 << false;
    // Lines of exactly the width and lines that need no break stay whole between broken ones.
    QTest::newRow("exact width and short lines")
        << QStringLiteral("abcdefghij\r\nabcdefghijk\r\nabc\r\n漢字漢字漢\r\n漢字漢字漢字\r\n\r\nxyz") << 10 << 30 << false;
    QTest::newRow("only the last line breaks") << QStringLiteral("ab\r\ncd\r\nef\r\nghijklmnop") << 4 << 2 << false;
    QTest::newRow("quote lines between broken ones")
        << QStringLiteral("abcdefghijklmno\r\n>abcdefghijklmno\r\n＞漢字漢字漢字漢字\r\nabcdefghijklmno\r\n>") << 5 << 40
        << false;
    QTest::newRow("Japanese mail under the rules")
        << QStringLiteral("「日本語」のメールです。ｶﾀｶﾅﾓｱﾘﾏｽ｡\r\n>引用された行はそのまま残ります。\r\n次の行、これも折り返します。")
        << 10 << 25 << true;
    QTest::newRow("kept bytes") << kept << 4 << 9 << false;
    QTest::newRow("kept bytes under the rules") << kept << 4 << 9 << true;
}

// Width in the window gives the text the rule gives, in one undo step, and the caret stays in
// front of the character it was in front of.
void edit_commands_test::WidthInsertsExactlyTheRulesBreaks() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, caret);
    QFETCH(bool, line_rules);
    frame_fixture f;
    f.start();
    f.state.settings.line_width = static_cast<std::int16_t>(width);
    f.state.conf.line_rules = line_rules;
    mail_with(f, text, caret, caret);
    text_control* text1 = f.current()->text1();
    // Must be read before Width runs, since the breaks shift everything behind them.
    const QChar after_caret = text1->document()->characterAt(caret);

    trigger(f, "menu_width");

    // The expected text comes from the rule itself, so this checks that the window applies it
    // faithfully, not that the rule is right. WidthReflowsTheMail holds written-out results.
    QCOMPARE(text_of(f),
             QString::fromStdU16String(qv::reformat_width(text.toStdU16String(), width, f.state.conf.line_rules)));
    QCOMPARE(text1->document()->characterAt(text1->textCursor().position()), after_caret);
    text1->undo();
    QCOMPARE(text_of(f), text);
    // Nothing may be left to undo after one step, which also needs set_text() to leave no undo
    // history of its own.
    QVERIFY(!text1->document()->isUndoAvailable());
}

void edit_commands_test::CutCopyAndPasteGoThroughTheClipboard() {
    frame_fixture f;
    f.start();
    mail_with(f, QStringLiteral("abc\r\ndef漢字"), 1, 6);  // "bc", the line break, "de"

    trigger(f, "menu_copy");
    // The clipboard gets a bare "\n" for the line break, while the mail's own text gives "\r\n".
    QCOMPARE(clipboard(), QStringLiteral("bc\nde"));
    QCOMPARE(text_of(f), QStringLiteral("abc\r\ndef漢字"));

    // Works on the selection made at the start, so Copy must have left it in place.
    trigger(f, "menu_cut");
    QCOMPARE(clipboard(), QStringLiteral("bc\nde"));
    QCOMPARE(text_of(f), QStringLiteral("af漢字"));
    QVERIFY(!f.current()->text1()->textCursor().hasSelection());

    // Paste replaces the selection, and takes line ends of any kind.
    QTextCursor cursor = f.current()->text1()->textCursor();
    // The mail is now "af漢字", and this selects the "f".
    cursor.setPosition(1);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    f.current()->text1()->setTextCursor(cursor);
    QGuiApplication::clipboard()->setText(QStringLiteral("X\nY\r\nZ"));
    trigger(f, "menu_paste");
    QCOMPARE(text_of(f), QStringLiteral("aX\r\nY\r\nZ漢字"));
    QCOMPARE(clipboard(), QStringLiteral("X\nY\r\nZ"));
    QVERIFY(!f.current()->text1()->textCursor().hasSelection());

    QCOMPARE(dirty(f), 0);
}

void edit_commands_test::CutAndCopyOfNothingLeaveAnEmptyText() {
    frame_fixture f;
    f.start();
    mail_with(f, QStringLiteral("abc"), 1, 1);
    for (const char* item : {"menu_copy", "menu_cut"}) {
        // Set again for each item, so that Cut cannot pass on the empty text Copy left behind.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        trigger(f, item);
        QCOMPARE(clipboard(), QString());
        QCOMPARE(text_of(f), QStringLiteral("abc"));
    }
    QCOMPARE(dirty(f), 0);
}

void edit_commands_test::PasteWithNoTextOnTheClipboardTakesTheSelectionAway() {
    frame_fixture f;
    f.start();
    mail_with(f, QStringLiteral("abcd"), 1, 3);
    // A clipboard that holds data but no text is a different case from the cleared one further
    // down. setMimeData() takes ownership of the object, so it is not deleted here.
    auto* image_only = new QMimeData;
    image_only->setImageData(QImage(2, 2, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(image_only);
    trigger(f, "menu_paste");
    QCOMPARE(text_of(f), QStringLiteral("ad"));
    QCOMPARE(dirty(f), 0);
    // Removing the selection is an ordinary edit, and a single Undo brings it back.
    f.current()->text1()->undo();
    QCOMPARE(text_of(f), QStringLiteral("abcd"));

    QGuiApplication::clipboard()->clear();
    mail_with(f, QStringLiteral("abcd"), 0, 4);
    trigger(f, "menu_paste");
    QCOMPARE(text_of(f), QString());
}

// The number of blanks is (60 - columns) / 2, with a half rounded to the even number: 5 columns
// give 27.5 and so 28, 3 give 28.5 and also 28.
void edit_commands_test::CenteringIndentsTheSelection_data() {
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("centred");
    QTest::addColumn<QString>("on_clipboard");
    QTest::newRow("5 characters: 27.5 gives 28") << "abcde" << blanks(28) + "abcde" << "abcde";
    QTest::newRow("6 characters: 27") << "abcdef" << blanks(27) + "abcdef" << "abcdef";
    QTest::newRow("3 characters: 28.5 gives 28") << "abc" << blanks(28) + "abc" << "abc";
    // (60 - 61) / 2 is -0.5, which rounds to 0. The "too wide" row has 72 columns and gives -6,
    // and its text stays as it was.
    QTest::newRow("W + 1 columns: no blank") << QString(61, u'x') << QString(61, u'x') << QString(61, u'x');
    QTest::newRow("empty selection: 30 blanks at the caret") << QString() << blanks(30) << QString();
    QTest::newRow("too wide: put back unchanged") << QString(70, u'y') + "漢" << QString(70, u'y') + "漢"
                                                  << QString(70, u'y') + "漢";
    // The line break counts as two columns, so "ab", the break and "cd" make 6 and give 27 blanks.
    // Counted as one it would give 27.5 and so 28.
    QTest::newRow("two lines: blanks before the first only")
        << QStringLiteral("ab\r\ncd") << blanks(27) + "ab\r\ncd" << QStringLiteral("ab\ncd");
    QTest::newRow("Japanese counts 2") << QStringLiteral("あいう") << blanks(27) + "あいう" << QStringLiteral("あいう");
}

void edit_commands_test::CenteringIndentsTheSelection() {
    QFETCH(QString, selection);
    QFETCH(QString, centred);
    QFETCH(QString, on_clipboard);
    frame_fixture f;
    f.start();
    f.state.settings.line_width = 60;
    // The brackets show that the blanks go in at the start of the selection and that the text
    // around it is untouched.
    const QString text = QStringLiteral("[") + selection + QStringLiteral("]");
    // Editor positions count a line break as one.
    mail_with(f, text, 1, 1 + static_cast<int>(QString(selection).remove(u'\r').size()));

    trigger(f, "menu_center");
    QCOMPARE(text_of(f), QStringLiteral("[") + centred + QStringLiteral("]"));
    // The clipboard is left with the selection without its blanks, and with an empty text when
    // nothing was selected.
    QCOMPARE(clipboard(), on_clipboard);
    QVERIFY(!f.current()->text1()->textCursor().hasSelection());
    QCOMPARE(dirty(f), 0);
}

void edit_commands_test::WithNoMailWindowNothingChanges() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.frame->commands().close();
    // The window may go only once events are processed, so this keeps running the event loop until
    // the list is empty or the time is up.
    QTRY_VERIFY(f.frame->workspace()->subWindowList().isEmpty());
    QVERIFY(!f.frame->current_editor());

    // Called directly, because menu items that are disabled without a mail would not show what the
    // commands themselves do.
    edit_commands commands(*f.frame);
    commands.cut();
    commands.copy();
    commands.paste();
    commands.reformat_width();
    commands.center_selection();
    trigger(f, "menu_center");  // the one Edit item left enabled without a mail
    // Sent to the frame, as there is no text control left to take the key.
    QTest::keyClick(f.frame.get(), Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(clipboard(), QStringLiteral("before"));
    QVERIFY(f.frame->workspace()->subWindowList().isEmpty());
    QCOMPARE(f.dialogs.messages.size(), 0);
}

void edit_commands_test::WithThePlayerWindowCurrentTheMailIsLeftAlone() {
    // Must be in place before show_audio(), so that the player gets a null device instead of a
    // real drive.
    set_cd_device_factory([](std::shared_ptr<pcm_sink>) { return make_null_cd_device(); });
    frame_fixture f;
    f.start();
    mail_with(f, QStringLiteral("abcdefghijklmnop"), 2, 5);
    // Kept now, because current_editor() is null once the player is the active window.
    editor_window* mail = f.current();
    Audio& player = show_audio(*f.frame);
    f.frame->workspace()->setActiveSubWindow(player.sub_window());
    QVERIFY(!f.frame->current_editor());

    for (const char* item : {"menu_cut", "menu_copy", "menu_paste", "menu_width", "menu_center"}) trigger(f, item);
    QCOMPARE(QString::fromStdU16String(mail->text1()->text()), QStringLiteral("abcdefghijklmnop"));
    QCOMPARE(mail->text1()->textCursor().selectedText(), QStringLiteral("cde"));
    QCOMPARE(clipboard(), QStringLiteral("before"));
    // The player is unloaded while the frame still exists, and only then is the factory cleared,
    // so that it does not carry over into later tests.
    unload_audio(*f.frame);
    set_cd_device_factory({});
}

QTEST_MAIN(edit_commands_test)
#include "edit_commands_test.moc"
