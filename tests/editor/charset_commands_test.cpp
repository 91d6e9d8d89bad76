// What code page 932 cannot carry, through the real windows: marked in the editor, asked about
// before it is written as "?", bytes of the file kept as they came, files read in their own
// encoding.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <tuple>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "formats/mail_file.h"
#include "frame/status_bar.h"
#include "editor/misfit_marks.h"
#include "encoding/cp932.h"
#include "support/frame_fixture.h"

using namespace qv;

namespace {

// Close and Quit ask this about a changed mail, ahead of the question about characters. Over Write
// and Save go straight to the latter.
const QString save_this = QStringLiteral("Do you save this mail?");
// The emoji takes two UTF-16 units but counts as one character, both in the "2" of the question
// and in the file, where it becomes a single "?".
const QString two_unwritable =
    QStringLiteral("2 characters cannot be written in Shift-JIS: é (U+00E9), 😀 (U+1F600). Write them as \"?\"?");

// The marks on the text as the layout holds them, one sign a unit: "?" for a character that
// would be written as "?", "k" for a kept byte, "-" for none, "/" between lines.
QString marks_of(const text_control* text1) {
    QString out;
    for (QTextBlock b = text1->document()->begin(); b.isValid(); b = b.next()) {
        if (b != text1->document()->begin()) out += u'/';
        // A block's length includes its separator: "abc" has length 4 and gets three signs. An
        // empty line gives an empty string between two slashes.
        QString line(b.length() - 1, u'-');
        // These are the layout's extra formats, which are not part of the document's own character
        // formats. That is why marks can come and go without an undo step or a modified flag.
        for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
            if (r.format.underlineStyle() != QTextCharFormat::WaveUnderline) continue;
            // Both kinds of mark share the wave underline; the background brush alone tells a kept
            // byte from a character that would turn into "?".
            const QChar sign = r.format.background().style() != Qt::NoBrush ? u'k' : u'?';
            for (int i = r.start; i < r.start + r.length; ++i) line[i] = sign;
        }
        out += line;
    }
    return out;
}

// The name must be the object name of an action below the frame: findChild gives null for an
// unknown name, and the call would go through that null pointer.
void trigger(const frame_fixture& f, const char* name) { f.frame->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }

// Goes through the real clipboard and Ctrl+V, so the text takes the same way in as a user's paste.
// It replaces the clipboard's content and inserts at the caret of the current mail.
void paste(const frame_fixture& f, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(f.current()->text1(), Qt::Key_V, Qt::ControlModifier);
}

// k is the mail's place in doc_table, where the first mail opened has number 1. The three fields
// become the TO, SUB and FROM lines of the written file.
void set_header(frame_fixture& f, int k) {
    f.state.doc_table.doc[k].doc_to = u"ID0001";
    f.state.doc_table.doc[k].doc_sub = u"Title";
    f.state.doc_table.doc[k].doc_from = u"Me";
}

// Pure ASCII, so writing it raises no question until a test adds characters. The body is "ab"
// alone: the header lines and "/POST" stay out of the text control, and text added at the end
// starts at position 2.
const std::string cp932_mail = "TO:ID0001\r\nSUB:Title\r\nFROM:Me\r\nab\r\n/POST\r\n";

}  // namespace

// Drives whole windows through keys, menu actions and queued dialog answers, then compares the
// marks, the questions asked, the status panels and the bytes on disk. Each test builds its own
// frame_fixture, so no mail or answer passes from one to the next. Answers and file names are
// queued before the command that uses them, in the order its dialogs will come, and the dialog
// record is cleared between rounds so that a round sees its own questions.
class charset_commands_test : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order they are declared. A slot ending in "_data" is
    // not a test: it fills the table whose rows the slot of the same name fetches with QFETCH, so
    // the two names must stay in step.
    void TypedPastedAndOpenedCharactersAreMarkedAsTheyAppear();
    void MarksChangeNeitherTextNorUndoNorDirtyNorLineCount();
    void ABlockEditedInAFiveMegabyteMailIsMarkedAndUnmarked();
    void WidthLeavesEachMarkOnItsCharacter_data();
    void WidthLeavesEachMarkOnItsCharacter();
    void AnEditFarFromAMarkLeavesItWithoutARescan_data();
    void AnEditFarFromAMarkLeavesItWithoutARescan();
    void AnEditInsideAnotherIsMarkedWithIt();
    void SaveAnsweredNoThenYes();
    void OverWriteCloseAndQuitAnsweredNoKeepTheMailOpen_data();
    void OverWriteCloseAndQuitAnsweredNoKeepTheMailOpen();
    void CloseAndQuitAnsweredYesWriteQuestionMarks();
    void AFailedWriteInCloseAndQuitAsksAboutTheCharactersOnce();
    void AKeptByteCutAndPastedInTheProgramStaysTheByte();
    void OpenThenOverWriteGivesEveryInvalidByteBack_data();
    void OpenThenOverWriteGivesEveryInvalidByteBack();
    void EncodedFilesOpenToTheirText_data();
    void EncodedFilesOpenToTheirText();
    void AFileOfAnotherEncodingIsReplacedOnlyAfterTheQuestionOnce();
    void YesShowsTheQuestionMarksAndUndoBringsTheCharactersBack_data();
    void YesShowsTheQuestionMarksAndUndoBringsTheCharactersBack();
    void TheReadAsNoticeBelongsToItsMail();
    void BytesKeptFromAnotherEncodingAreAskedAboutAndWrittenAsQuestionMarks_data();
    void BytesKeptFromAnotherEncodingAreAskedAboutAndWrittenAsQuestionMarks();
};

void charset_commands_test::TypedPastedAndOpenedCharactersAreMarkedAsTheyAppear() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.type(QStringLiteral("aé"));
    QCOMPARE(marks_of(f.current()->text1()), QStringLiteral("-?"));
    paste(f, QStringLiteral("é😀"));
    QCOMPARE(f.current()->text1()->toPlainText(), QStringLiteral("aéé😀"));
    // Five units: "a", the typed "é", the pasted "é" and the two halves of the emoji.
    QCOMPARE(marks_of(f.current()->text1()), QStringLiteral("-????"));
    // Taken out again, the mark goes with it.
    QTest::keyClick(f.current()->text1(), Qt::Key_Backspace);
    // The first Backspace took the emoji whole, both units at once; this one takes the pasted "é"
    // and leaves the typed one.
    QTest::keyClick(f.current()->text1(), Qt::Key_Backspace);
    QCOMPARE(f.current()->text1()->toPlainText(), QStringLiteral("aé"));
    QCOMPARE(marks_of(f.current()->text1()), QStringLiteral("-?"));
    // Inserted as a fixed string or by a command, and on a later line.
    f.current()->text1()->set_sel_text(u"\r\nx€");
    QCOMPARE(marks_of(f.current()->text1()), QStringLiteral("-?/-?"));
    // Pasted over several lines, in front of a marked one: each line is marked where it holds one.
    QTest::keyClick(f.current()->text1(), Qt::Key_Home);
    paste(f, QStringLiteral("b😀\nc\né\n"));
    QCOMPARE(marks_of(f.current()->text1()), QStringLiteral("-?/-?\?/-/?/-?"));

    // A kept byte of an opened file is marked apart.
    f.open_file(QStringLiteral("m.txt"), "TO:a\r\nSUB:b\r\nFROM:c\r\nx\x80y\r\n/POST\r\n");
    QCOMPARE(marks_of(f.current()->text1()), QStringLiteral("-k-"));
}

void charset_commands_test::MarksChangeNeitherTextNorUndoNorDirtyNorLineCount() {
    frame_fixture f;
    f.start();
    // The 0x81 is joined on as a raw byte between two encoded pieces. It is a lead byte, and the
    // carriage return after it is no valid trail, so it has no character and must be kept as a
    // byte.
    f.open_file(QStringLiteral("m.txt"), encode_cp932(u"TO:a\r\nSUB:b\r\nFROM:c\r\n") + "x\x81" + "\r\n" +
                                             encode_cp932(u"\u3042\r\n/POST\r\n"));
    text_control* text1 = f.current()->text1();
    QCOMPARE(marks_of(text1), QStringLiteral("-k/-"));
    // A kept byte is held as the lone low surrogate 0xDC00 plus its value, so 0x81 becomes U+DC81.
    // Valid UTF-16 text holds no lone surrogate, so the two cannot be confused.
    QCOMPARE(text1->text(), std::u16string(u"x\xDC81\r\n\u3042"));
    QVERIFY(!text1->document()->isModified());
    QVERIFY(!text1->document()->isUndoAvailable());
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(0));
    // The panel reads 1 for this text of two lines. The same reading is expected after the edit
    // and its undo below, so marking must not add to the count.
    QCOMPARE(f.frame->status()->panel_text(2), QStringLiteral(" 1lines"));
    // Typing a marked character marks it and leaves one undo step, as any key does.
    QTest::keyClick(text1, Qt::Key_End, Qt::ControlModifier);
    f.type(QStringLiteral("é"));
    QCOMPARE(marks_of(text1), QStringLiteral("-k/-?"));
    text1->undo();
    QCOMPARE(text1->text(), std::u16string(u"x\xDC81\r\n\u3042"));
    QCOMPARE(marks_of(text1), QStringLiteral("-k/-"));
    // One undo has emptied the stack, so marking the "é" added no undo step of its own.
    QVERIFY(!text1->document()->isUndoAvailable());
    QCOMPARE(f.frame->status()->panel_text(2), QStringLiteral(" 1lines"));
}

// Only the blocks a change touches are looked at again: in a long mail the edited line gets its
// mark and loses it, a line split at a mark keeps it where it stands, and Width carries it along.
void charset_commands_test::ABlockEditedInAFiveMegabyteMailIsMarkedAndUnmarked() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    text_control* text1 = f.current()->text1();
    // Nothing in this line is unwritable. With its CR LF it has 50 units (13 Japanese, 35 ASCII, 2
    // for the line end), so the loop below stops at 50,000 lines.
    const std::u16string line = u"日本語のメールの本文です。This is a line of a long mail body.\r\n";
    std::u16string body;
    while (body.size() < 2'500'000) body += line;  // about 5 MB in code page 932
    text1->set_text(body);
    const int middle = text1->document()->blockCount() / 2;
    // Reads one block, so that a check need not walk the whole long mail as marks_of does. It
    // gives "?" for any wave underline and does not tell kept bytes apart, which is enough here as
    // the text has none.
    auto marks_at = [&](int block) {
        const QTextBlock b = text1->document()->findBlockByNumber(block);
        QString out(b.length() - 1, u'-');
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                for (int i = r.start; i < r.start + r.length; ++i) out[i] = u'?';
        return out;
    };
    // The block does not hold the CR LF, hence the two units less: 48 signs, none of them a mark.
    QCOMPARE(marks_at(middle), QString(static_cast<qsizetype>(line.size() - 2), u'-'));

    // The caret goes behind "日本語", so the "é" typed next stands at index 3 of its line. The same
    // cursor object is used again further down.
    QTextCursor cursor(text1->document()->findBlockByNumber(middle));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    text1->setTextCursor(cursor);
    f.type(QStringLiteral("é"));
    QCOMPARE(marks_at(middle).left(6), QStringLiteral("---?--"));
    QCOMPARE(marks_at(middle).count(u'?'), 1);
    QCOMPARE(marks_at(middle + 1).count(u'?'), 0);

    // Split in front of the mark: it moves to the new line, and the first part keeps none.
    QTest::keyClick(text1, Qt::Key_Left);
    // The caret stands in front of the "é" after the Left key, so Return leaves three characters
    // above and the "é" becomes the first character of the new line.
    QTest::keyClick(text1, Qt::Key_Return);
    QCOMPARE(marks_at(middle), QStringLiteral("---"));
    QCOMPARE(marks_at(middle + 1).left(3), QStringLiteral("?--"));
    // Joins the two lines again, so the mark has to go back from index 0 of the lower line to
    // index 3 of the joined one.
    QTest::keyClick(text1, Qt::Key_Backspace);
    QCOMPARE(marks_at(middle).left(6), QStringLiteral("---?--"));

    // Taken out again, the mark goes with it.
    QTest::keyClick(text1, Qt::Key_Delete);
    QCOMPARE(marks_at(middle).count(u'?'), 0);
    // Every edit so far has cancelled out, so the whole text must equal what was set at the start.
    QCOMPARE(text1->text(), body);

    // Width breaks the marked line after the mark: each part is marked where its characters are.
    text1->setTextCursor(cursor);
    // The kept QTextCursor has moved along with the edits in between and stands behind "日本語"
    // again, so the "€" comes between "語" and "の".
    f.type(QStringLiteral("€"));
    f.state.settings.line_width = 4;
    trigger(f, "menu_width");
    const QTextBlock marked = text1->document()->find(QStringLiteral("€")).block();
    // The "€" was at index 3 of its line and is now at index 1 of a new one, so its mark has to
    // move two units back with it. The two units cut off in front must have none.
    QCOMPARE(marked.text(), QStringLiteral("語€の"));
    QCOMPARE(marks_at(marked.blockNumber()), QStringLiteral("-?-"));
    QCOMPARE(marks_at(marked.blockNumber() - 1), QStringLiteral("--"));
}

void charset_commands_test::WidthLeavesEachMarkOnItsCharacter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    // How a kept byte 0x81 looks in the text; the last row mixes it with ASCII so that breaks fall
    // around marks of the other kind.
    const QChar kept(0xDC81);
    QTest::newRow("a broken line below a whole one") << QStringLiteral("ok\r\nab€cdefgh€ij") << 4;
    QTest::newRow("marks before, in and after the breaks")
        << QStringLiteral("é\r\nabcdefgh\r\nxy€\r\nabcdé fghij\r\n>quoted é line stays") << 4;
    QTest::newRow("marked lines below a long whole one")
        << QStringLiteral(">a quote line that stays whole\r\n") + QStringLiteral("abcd€\r\n").repeated(6) << 4;
    // The lines changed are a small part of the mail.
    QTest::newRow("only the last line breaks") << QStringLiteral("é€a\r\n").repeated(12) + QStringLiteral("abcdeéfg€") << 4;
    QTest::newRow("kept bytes") << QStringLiteral("x") + kept + QStringLiteral("yz") + kept + QStringLiteral("abcdef") << 3;
}

// Width only breaks lines: every mark stays on the character it was on, wherever that lands,
// and Undo gives the marks of the mail before.
void charset_commands_test::WidthLeavesEachMarkOnItsCharacter() {
    QFETCH(QString, text);
    QFETCH(int, width);
    // Where each misfit of the text stands, one sign a unit as marks_of gives them.
    auto expected_marks = [](const QString& shown) {
        QString out;
        // Works the marks out from the text alone, apart from the code under test. Any low
        // surrogate counts as a kept byte here, so rows must not use characters outside the BMP,
        // and any misfit other than "é" and "€" would have to be added to this list.
        for (const QChar c : shown)
            out += c == u'\n' ? u'/' : c == u'é' || c == u'€' ? u'?' : c.isLowSurrogate() ? u'k' : u'-';
        return out;
    };
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    text_control* text1 = f.current()->text1();
    text1->set_text(text.toStdU16String());
    const QString before = marks_of(text1);
    // Checked before Width too, so a failure afterwards can be put down to the line breaking and
    // not to the first marking.
    QCOMPARE(before, expected_marks(text1->toPlainText()));

    f.state.settings.line_width = static_cast<std::int16_t>(width);
    trigger(f, "menu_width");
    // The unbroken text has one block more than it has line ends, so this asks for at least two
    // further blocks. For "ok\r\nab€cdefgh€ij" that is 2 blocks before and 4 or more after.
    // Without it a Width that did nothing would pass.
    QVERIFY(text1->document()->blockCount() > text.count(u'\n') + 2);  // some line was broken
    QCOMPARE(marks_of(text1), expected_marks(text1->toPlainText()));
    // A single undo takes back all the line breaks of one Width.
    text1->undo();
    QCOMPARE(marks_of(text1), before);
}

void charset_commands_test::AnEditFarFromAMarkLeavesItWithoutARescan_data() {
    QTest::addColumn<QString>("edit");
    QTest::newRow("width") << QStringLiteral("width");
    QTest::newRow("paste of lines") << QStringLiteral("paste");
    QTest::newRow("typing") << QStringLiteral("type");
}

// A mark in the middle of a mail of lines that Width breaks: whatever the edit, the mark stays on
// its character, and what the marks look through is the edit's own lines, not the mail.
void charset_commands_test::AnEditFarFromAMarkLeavesItWithoutARescan() {
    QFETCH(QString, edit);
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    text_control* text1 = f.current()->text1();
    const std::u16string line = u"日本語のメールの本文です。This is a line of a long mail body.\r\n";
    std::u16string body;
    for (int i = 0; i < 3'000; ++i) body += i == 1'500 ? u"a mark é here\r\n" : line;
    text1->set_text(body);
    // A QTextBlock follows its block, not its number. Width puts many new blocks in front of this
    // one, and the handle still leads to the marked line afterwards.
    const QTextBlock marked = text1->document()->findBlockByNumber(1'500);
    const QString before = marks_of(text1);
    QCOMPARE(before.count(u'?'), 1);
    // The marks object is a child of the text's document. Its count of scanned units keeps
    // running, so the value after loading is taken here and the edit is judged by the difference.
    const auto* marks = text1->document()->findChild<misfit_marks*>();
    const size_t scanned = marks->scanned_units();

    // Pasting and typing now happen about 1,500 lines below the mark. Width works on the whole
    // mail, wherever the caret is.
    text1->moveCursor(QTextCursor::End);
    if (edit == QStringLiteral("width")) {
        // A plain line has only 48 units but its 13 Japanese characters take two columns each: 26
        // + 35 = 61, one more than 60, so it breaks. The marked line has 13 units and stays whole.
        f.state.settings.line_width = 60;
        trigger(f, "menu_width");
        QVERIFY(text1->document()->blockCount() > 5'000);  // every line but the marked one broken
    } else if (edit == QStringLiteral("paste")) {
        paste(f, QStringLiteral("pasted\nlines\n"));
    } else {
        f.type(QStringLiteral("typed"));
    }
    QCOMPARE(marks_of(text1).count(u'?'), 1);
    QCOMPARE(marked.text(), QStringLiteral("a mark é here"));
    QCOMPARE(marked.layout()->formats().size(), 1);
    // "a mark " is seven units long, so the "é" is at index 7 of its own block, whatever was
    // broken in front of it.
    QCOMPARE(marked.layout()->formats().front().start, 7);
    // This holds for Width as well, which breaks nearly 3,000 lines: a rescan of the changed lines
    // would run to well over 100,000 units, so their marks must be carried along instead.
    QVERIFY2(marks->scanned_units() - scanned < 200, qPrintable(QString::number(marks->scanned_units() - scanned)));

    // Undo gives the mail and its marks back.
    text1->undo();
    QCOMPARE(marks_of(text1), before);
}

// An edit made inside an open one is part of it: what the inner one typed is marked, though the
// outer one only put in a line end.
void charset_commands_test::AnEditInsideAnotherIsMarkedWithIt() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    text_control* text1 = f.current()->text1();
    text1->set_text(u"abc\r\nxyz\r\nend");
    text1->moveCursor(QTextCursor::Start);
    {
        // The outer edit is opened with the caret at the start of the text and keeps that place,
        // though the caret is moved away before it inserts.
        text_edit outer = text1->edit();
        QTextCursor second_line(text1->document()->findBlockByNumber(1));
        second_line.movePosition(QTextCursor::EndOfBlock);
        text1->setTextCursor(second_line);
        {
            // The inner scope ends this edit while the outer one is still open. That nesting is
            // what the test is about, so the braces matter.
            text_edit inner = text1->edit();
            inner.type(QStringLiteral("é"));
        }
        // The line end goes in front of "abc", where the outer edit began, and not behind the "é"
        // where the caret was left.
        outer.insert_line_end();
    }
    QCOMPARE(text1->toPlainText(), QStringLiteral("\nabc\nxyzé\nend"));
    QCOMPARE(marks_of(text1), QStringLiteral("/---/---?/---"));
    // One undo removes both the line end and the "é", so an inner edit adds no undo step of its
    // own.
    text1->undo();
    QCOMPARE(text1->toPlainText(), QStringLiteral("abc\nxyz\nend"));
}

void charset_commands_test::SaveAnsweredNoThenYes() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    set_header(f, 1);
    f.type(QStringLiteral("ab\ncd"));
    paste(f, QStringLiteral("é😀"));
    f.type(QStringLiteral("z"));
    const QString path = f.path(QStringLiteral("new.txt"));

    f.dialogs.answers = {message_answer::no};
    // A file name is ready, yet no file dialog may appear in this round: the question about the
    // characters comes first, and No ends Save before a name is asked for.
    f.dialogs.files = {path};
    trigger(f, "menu_save");
    QCOMPARE(f.dialogs.message_texts(), QStringList{two_unwritable});
    QCOMPARE(f.dialogs.messages[0].buttons, message_buttons::yes_no);
    QCOMPARE(f.dialogs.messages[0].icon, message_icon::question);
    QCOMPARE(f.dialogs.file_dialogs.size(), 0);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));
    // The mail keeps its provisional name and stays dirty, so a refused Save leaves it as it was.
    QCOMPARE(f.state.doc_table.doc[1].doc_name, std::u16string(u"NewMail 1"));
    QCOMPARE(f.current()->text1()->textCursor().position(), 5);  // before the "é" on the second line

    // Drops the first round's messages; without this the comparison below would find the question
    // twice.
    f.dialogs.clear();
    f.dialogs.answers = {message_answer::yes};
    f.dialogs.files = {path};
    trigger(f, "menu_save");
    QCOMPARE(f.dialogs.message_texts(), QStringList{two_unwritable});
    QCOMPARE(f.read_bytes(QStringLiteral("new.txt")),
             std::string("TO:ID0001\r\nSUB:Title\r\nFROM:Me\r\nab\r\ncd??z\r\n/POST\r\n"));
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(0));
}

void charset_commands_test::OverWriteCloseAndQuitAnsweredNoKeepTheMailOpen_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("Over Write") << QStringLiteral("menu_overwrite");
    QTest::newRow("Close") << QStringLiteral("menu_close");
    QTest::newRow("Quit") << QStringLiteral("menu_quit");
}

void charset_commands_test::OverWriteCloseAndQuitAnsweredNoKeepTheMailOpen() {
    QFETCH(QString, command);
    frame_fixture f;
    f.start();
    f.open_file(QStringLiteral("m.txt"), cp932_mail);
    QTest::keyClick(f.current()->text1(), Qt::Key_End, Qt::ControlModifier);
    f.type(QStringLiteral("é"));
    paste(f, QStringLiteral("😀"));
    QTest::keyClick(f.current()->text1(), Qt::Key_Home, Qt::ControlModifier);

    // Over Write is itself the order to write, so it skips the question whether to save. Close and
    // Quit need a Yes there before they reach the one about the characters, which is answered No
    // in all three rows.
    const bool asks_to_save = command != QStringLiteral("menu_overwrite");
    if (asks_to_save) f.dialogs.answers.push_back(message_answer::yes);
    f.dialogs.answers.push_back(message_answer::no);
    trigger(f, command.toLatin1().constData());
    QStringList asked = {two_unwritable};
    if (asks_to_save) asked.prepend(save_this);
    QCOMPARE(f.dialogs.message_texts(), asked);
    // Nothing written, no Save offered, the mail open and changed, the caret on the "é".
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), cp932_mail);
    QCOMPARE(f.dialogs.file_dialogs.size(), 0);
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    QVERIFY(f.current()->text_changed() || f.state.doc_table.doc[1].doc_dirty != 0);
    // The caret was sent to position 0 before the command, so 2, right behind "ab", shows that the
    // refusal moved it to the first character that cannot be written.
    QCOMPARE(f.current()->text1()->textCursor().position(), 2);
    QVERIFY(f.frame->isVisible());
    // Quit has to take its flag back as well, or the program would still count as closing with the
    // mail open.
    QCOMPARE(f.state.quit_flag, int16_t(0));
}

void charset_commands_test::CloseAndQuitAnsweredYesWriteQuestionMarks() {
    // A fixture for each command, as Quit takes the frame away with the mail.
    for (const char* command : {"menu_close", "menu_quit"}) {
        frame_fixture f;
        f.start();
        f.open_file(QStringLiteral("m.txt"), cp932_mail);
        QTest::keyClick(f.current()->text1(), Qt::Key_End, Qt::ControlModifier);
        paste(f, QStringLiteral("é😀"));
        f.dialogs.answers = {message_answer::yes, message_answer::yes};
        trigger(f, command);
        QCOMPARE(f.dialogs.message_texts(), (QStringList{save_this, two_unwritable}));
        QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), std::string("TO:ID0001\r\nSUB:Title\r\nFROM:Me\r\nab??\r\n/POST\r\n"));
        QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
        // After Close the frame stays with no mail in it; after Quit it is gone.
        QCOMPARE(f.frame->isVisible(), std::string_view(command) == "menu_close");
    }
}

void charset_commands_test::AFailedWriteInCloseAndQuitAsksAboutTheCharactersOnce() {
    for (const char* command : {"menu_close", "menu_quit"}) {
        frame_fixture f;
        f.start();
        f.open_file(QStringLiteral("m.txt"), cp932_mail);
        paste(f, QStringLiteral("é😀"));
        // The file turns read-only: Over Write fails, and Close and Quit offer Save instead.
        QVERIFY(QFile::setPermissions(f.path(QStringLiteral("m.txt")), QFileDevice::ReadOwner));
        // One Yes to saving and one Yes to the characters. There is no third answer, because the
        // Yes given for Over Write has to hold for the Save offered after it fails.
        f.dialogs.answers = {message_answer::yes, message_answer::yes};
        trigger(f, command);
        QCOMPARE(f.dialogs.message_texts().count(two_unwritable), 1);
        // No file name is queued, so this dialog returns nothing and the mail has to stay open
        // with the file untouched.
        QCOMPARE(f.dialogs.file_dialogs.size(), 1);  // Save's dialog, cancelled
        QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), cp932_mail);
        QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    }
}

void charset_commands_test::AKeptByteCutAndPastedInTheProgramStaysTheByte() {
    frame_fixture f;
    f.start();
    f.open_file(QStringLiteral("m.txt"), "TO:a\r\nSUB:b\r\nFROM:c\r\nx\xFDy\r\n/POST\r\n");
    text_control* text1 = f.current()->text1();
    QTextCursor cursor = text1->textCursor();
    // Selects the single unit between "x" and "y", the kept byte 0xFD as U+DCFD. A lone surrogate
    // has no valid UTF-8 form, so a clipboard route through UTF-8 would not bring it back.
    cursor.setPosition(1);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    text1->setTextCursor(cursor);
    QTest::keyClick(text1, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(text1, Qt::Key_End);
    QTest::keyClick(text1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(marks_of(text1), QStringLiteral("--k"));
    trigger(f, "menu_overwrite");
    // A byte kept from a code page 932 file goes out as it came, so unlike "é" it needs no
    // question.
    QCOMPARE(f.dialogs.messages.size(), 0);
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), std::string("TO:a\r\nSUB:b\r\nFROM:c\r\nxy\xFD\r\n/POST\r\n"));
}

void charset_commands_test::OpenThenOverWriteGivesEveryInvalidByteBack_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("a lead byte at the end of a line") << QByteArray("abc\x81");
    QTest::newRow("0x80") << QByteArray("a\x80z");
    QTest::newRow("0xA0") << QByteArray("a\xA0z");
    QTest::newRow("0xFD to 0xFF") << QByteArray("\xFD\xFE\xFF");
    // 0x7F and the space lie outside the trail bytes of code page 932, which run from 0x40 to 0x7E
    // and from 0x80 to 0xFC, so the lead byte in front of each cannot form a pair.
    QTest::newRow("a lead byte with a wrong trail") << QByteArray("\x81\x7F\x82 \x85\x40");
    // The 0x80 stands between the pairs for "あ" and "い". It must be taken as one byte, or the
    // pairs behind it would be read out of step.
    QTest::newRow("next to Japanese") << QByteArray("\x82\xA0\x80\x82\xA2\xFC\xFC");
}

void charset_commands_test::OpenThenOverWriteGivesEveryInvalidByteBack() {
    QFETCH(QByteArray, body);
    frame_fixture f;
    f.start();
    // The TO and SUB lines carry invalid bytes too, so the header has to keep them as well as the
    // body does.
    const std::string bytes = "TO:ID\x80\r\nSUB:\xFF\r\nFROM:Me\r\n" + body.toStdString() + "\r\nline 2\r\n/POST\r\n";
    f.open_file(QStringLiteral("m.txt"), bytes);
    QVERIFY(marks_of(f.current()->text1()).contains(u'k'));
    // Edited elsewhere: only the edited bytes change.
    QTest::keyClick(f.current()->text1(), Qt::Key_End, Qt::ControlModifier);
    // Makes the mail changed without touching a kept byte. The "!" is the only difference allowed
    // between the file before and after.
    f.type(QStringLiteral("!"));
    trigger(f, "menu_overwrite");
    QCOMPARE(f.dialogs.messages.size(), 0);
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")),
             "TO:ID\x80\r\nSUB:\xFF\r\nFROM:Me\r\n" + body.toStdString() + "\r\nline 2!\r\n/POST\r\n");
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(0));
}

void charset_commands_test::EncodedFilesOpenToTheirText_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notice");
    const QByteArray utf8_mail("TO:ID0001\r\nSUB:\xE4\xBB\xB6\xE5\x90\x8D\r\nFROM:Me\r\n\xC3\xA9\xF0\x9F\x98\x80\r\n/POST\r\n");
    QTest::newRow("Open, UTF-8 mail") << "open" << utf8_mail << QStringLiteral("é😀") << QStringLiteral("Read as UTF-8");
    QTest::newRow("command line, UTF-8 mail") << "command line" << utf8_mail << QStringLiteral("é😀")
                                              << QStringLiteral("Read as UTF-8");
    QTest::newRow("Text Open, UTF-8 with a mark") << "text open" << QByteArray("\xEF\xBB\xBF\xE3\x81\x82\nx")
                                                  << QStringLiteral("あ\nx") << QStringLiteral("Read as UTF-8");
    // The length is given because the bytes contain zeros; without it the array would end at the
    // first one. The 8 bytes are the byte order mark, "あ", CR and LF, two bytes each.
    QTest::newRow("Text Open, UTF-16LE") << "text open" << QByteArray("\xFF\xFE\x42\x30\r\0\n\0", 8)
                                         << QStringLiteral("あ\n") << QStringLiteral("Read as UTF-16LE");
    // There is no mark or escape in these four bytes to name the encoding, so it has to be told
    // from the bytes themselves.
    QTest::newRow("Text Open, EUC-JP") << "text open" << QByteArray("\xB4\xC1\xBB\xFA") << QStringLiteral("漢字")
                                       << QStringLiteral("Read as EUC-JP");
    QTest::newRow("Open, ISO-2022-JP") << "open" << QByteArray("\x1B$B$\"$$\x1B(B") << QStringLiteral("あい")
                                       << QStringLiteral("Read as ISO-2022-JP");
    // Code page 932 is what mails are written in, so reading it is nothing to report and the panel
    // stays empty.
    QTest::newRow("Open, code page 932") << "open" << QByteArray("\x8A\xBF\x8E\x9A") << QStringLiteral("漢字") << QString();
}

void charset_commands_test::EncodedFilesOpenToTheirText() {
    QFETCH(QString, how);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, notice);
    frame_fixture f;
    // The file is written before the frame starts, because the command line row opens it during
    // the start.
    f.write_bytes(QStringLiteral("f.txt"), bytes.toStdString());
    const QString path = f.path(QStringLiteral("f.txt"));
    if (how == QStringLiteral("command line")) {
        f.start(path);
    } else {
        f.start();
        f.dialogs.files = {path};
        if (how == QStringLiteral("open"))
            f.frame->commands().open();
        else
            f.frame->commands().text_open();
    }
    QVERIFY(f.current());
    QCOMPARE(f.current()->text1()->toPlainText(), text);
    QCOMPARE(f.frame->status()->panel_text(1), notice);
}

void charset_commands_test::AFileOfAnotherEncodingIsReplacedOnlyAfterTheQuestionOnce() {
    frame_fixture f;
    f.start();
    // Text Open takes the whole content as body and fills no header field, which is why the mail
    // written in the end has empty TO, SUB and FROM lines.
    const std::string utf8 = "caf\xC3\xA9 \xE3\x81\x82\r\n";
    f.open_file(QStringLiteral("t.txt"), utf8, open_with::text_open);
    const QString was_utf8 = QStringLiteral("This file was UTF-8. Write it as a Shift-JIS mail?");
    const QString one_unwritable =
        QStringLiteral("1 character cannot be written in Shift-JIS: é (U+00E9). Write it as \"?\"?");

    // No to the encoding ends the command at once, so the question about "é" is not reached.
    f.dialogs.answers = {message_answer::no};
    trigger(f, "menu_overwrite");
    QCOMPARE(f.dialogs.message_texts(), QStringList{was_utf8});
    QCOMPARE(f.dialogs.messages[0].icon, message_icon::question);
    QCOMPARE(f.read_bytes(QStringLiteral("t.txt")), utf8);

    // Yes to the encoding, No to the character: still nothing written, and asked again.
    f.dialogs.clear();
    f.dialogs.answers = {message_answer::yes, message_answer::no};
    trigger(f, "menu_overwrite");
    QCOMPARE(f.dialogs.message_texts(), (QStringList{was_utf8, one_unwritable}));
    QCOMPARE(f.read_bytes(QStringLiteral("t.txt")), utf8);

    f.dialogs.clear();
    f.dialogs.answers = {message_answer::yes, message_answer::yes};
    trigger(f, "menu_overwrite");
    // The text ended with a line end of its own and the writer adds another before "/POST", hence
    // the empty line. "あ" becomes the pair 82 A0 and "é" a "?".
    const std::string mail = "TO:\r\nSUB:\r\nFROM:\r\ncaf? \x82\xA0\r\n\r\n/POST\r\n";
    QCOMPARE(f.read_bytes(QStringLiteral("t.txt")), mail);

    // Once written as a mail, the file is one, and its "é" shows as the "?" it was written as:
    // nothing is asked again.
    f.dialogs.clear();
    // No answer is queued here, since the command is expected to ask nothing.
    trigger(f, "menu_overwrite");
    QCOMPARE(f.dialogs.message_texts(), QStringList{});
    QCOMPARE(f.read_bytes(QStringLiteral("t.txt")), mail);
}

void charset_commands_test::YesShowsTheQuestionMarksAndUndoBringsTheCharactersBack_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("Save") << QStringLiteral("menu_save");
    QTest::newRow("Over Write") << QStringLiteral("menu_overwrite");
    QTest::newRow("Close") << QStringLiteral("menu_close");
}

void charset_commands_test::YesShowsTheQuestionMarksAndUndoBringsTheCharactersBack() {
    QFETCH(QString, command);
    frame_fixture f;
    f.start();
    // A kept byte (0x80) beside the characters: it goes out as it came, and stays.
    f.open_file(QStringLiteral("m.txt"), "TO:ID0001\r\nSUB:Title\r\nFROM:Me\r\nab\x80\r\n/POST\r\n");
    text_control* text1 = f.current()->text1();
    QTest::keyClick(text1, Qt::Key_End, Qt::ControlModifier);
    f.type(QStringLiteral("\n"));
    paste(f, QStringLiteral("é😀x"));
    const QString typed = text1->toPlainText();

    // The answers must be queued in the order the dialogs come. Save asks about the characters,
    // then about replacing the file; Close asks whether to save, then about the characters; Over
    // Write asks about the characters alone.
    if (command == QStringLiteral("menu_save")) f.dialogs.files = {f.path(QStringLiteral("m.txt"))};
    if (command == QStringLiteral("menu_close")) f.dialogs.answers.push_back(message_answer::yes);
    f.dialogs.answers.push_back(message_answer::yes);  // write them as "?"
    if (command == QStringLiteral("menu_save")) f.dialogs.answers.push_back(message_answer::yes);  // replace
    // Close leaves no window to look at: the text is taken as the write leaves it.
    QString shown;
    // The signal arrives while the text control still exists. The lambda refers to locals of this
    // function, which holds because the window closes inside the trigger call below.
    if (command == QStringLiteral("menu_close"))
        connect(f.current(), &editor_window::closing, [&] { shown = text1->toPlainText(); });
    trigger(f, command.toLatin1().constData());
    QVERIFY(f.dialogs.message_texts().contains(two_unwritable));
    const std::string written = "TO:ID0001\r\nSUB:Title\r\nFROM:Me\r\nab\x80\r\n??x\r\n/POST\r\n";
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), written);
    // The body as the editor should now show it: 0x80 is still the kept byte U+DC80, and the
    // emoji's two units have shrunk to one "?".
    const QString as_written = QStringLiteral("ab") + QChar(0xDC80) + QStringLiteral("\n??x");
    if (command == QStringLiteral("menu_close")) {
        QCOMPARE(shown, as_written);
        // The window is closed in this row, so text1 must not be touched any more.
        return;
    }
    QCOMPARE(text1->toPlainText(), as_written);
    QCOMPARE(marks_of(text1), QStringLiteral("--k/---"));
    QVERIFY(!f.current()->text_changed());

    // Nothing left to ask about: the next write asks nothing and writes the same.
    f.dialogs.clear();
    trigger(f, "menu_overwrite");
    QCOMPARE(f.dialogs.message_texts(), QStringList{});
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), written);

    // One Undo brings both characters back, marked again.
    QTest::keyClick(text1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text1->toPlainText(), typed);
    QCOMPARE(marks_of(text1), QStringLiteral("--k/??\?-"));
}

void charset_commands_test::TheReadAsNoticeBelongsToItsMail() {
    frame_fixture f;
    f.start();
    f.write_bytes(QStringLiteral("u.txt"), "TO:ID0001\r\nSUB:Title\r\nFROM:Me\r\n\xE3\x81\x82\r\n/POST\r\n");
    const QString read_as = QStringLiteral("Read as UTF-8");
    auto notice = [&] { return f.frame->status()->panel_text(1); };
    f.dialogs.files = {f.path(QStringLiteral("u.txt"))};
    f.frame->commands().open();
    editor_window* utf8 = f.current();
    QCOMPARE(notice(), read_as);

    // The new mail becomes the active one, and the panel follows it: a mail that was not read from
    // another encoding shows no notice.
    f.frame->commands().new_mail();
    QCOMPARE(notice(), QString());
    f.frame->workspace()->setActiveSubWindow(utf8->sub_window());
    QCOMPARE(notice(), read_as);
    // Another notice in the panel is no business of this one.
    f.frame->set_status_text(1, QStringLiteral("Cannot keep a recovery copy: full"));
    f.frame->workspace()->setActiveSubWindow(f.frame->editor_windows().last()->sub_window());
    // Leaving the UTF-8 mail may clear its own notice only. Clearing the panel whatever it holds
    // would wipe this message.
    QCOMPARE(notice(), QStringLiteral("Cannot keep a recovery copy: full"));
    f.frame->workspace()->setActiveSubWindow(utf8->sub_window());
    QCOMPARE(notice(), read_as);

    // Written in Shift-JIS, the mail is read as nothing else any more.
    f.dialogs.answers = {message_answer::yes};
    trigger(f, "menu_overwrite");
    QCOMPARE(f.dialogs.message_texts(),
             QStringList{QStringLiteral("This file was UTF-8. Write it as a Shift-JIS mail?")});
    QCOMPARE(notice(), QString());
    // Going away and back makes the panel be filled afresh, which would bring the notice back if
    // the mail itself still remembered UTF-8.
    f.frame->workspace()->setActiveSubWindow(f.frame->editor_windows().last()->sub_window());
    f.frame->workspace()->setActiveSubWindow(utf8->sub_window());
    QCOMPARE(notice(), QString());

    // Closing the mail that was read that way takes its notice along.
    f.dialogs.clear();
    f.open_file(QStringLiteral("v.txt"), "\xEF\xBB\xBF\xC3\xA9", open_with::text_open);
    QCOMPARE(notice(), read_as);
    trigger(f, "menu_close");
    QCOMPARE(notice(), QString());
    while (f.current()) trigger(f, "menu_close");
    QCOMPARE(notice(), QString());
}

void charset_commands_test::BytesKeptFromAnotherEncodingAreAskedAboutAndWrittenAsQuestionMarks_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QByteArray>("body");
    // 81 41 would read back as "、", a lone surrogate's 00 D8 as NUL and "ﾘ", an odd byte as "A".
    QTest::newRow("UTF-8, a bad pair") << QStringLiteral("utf8_bom_kept_pair.txt")
                                       << QStringLiteral("1 character cannot be written in Shift-JIS: byte 0x81. "
                                                         "Write it as \"?\"?")
                                       << QByteArray("a?Ab");
    // Each kept byte counts as a character and gets its own "?". The lone surrogate U+D800 is
    // stored low byte first, so the question names 0x00 and then 0xD8.
    QTest::newRow("UTF-16LE, a lone surrogate") << QStringLiteral("utf16le_lone_surrogate.txt")
                                                << QStringLiteral("2 characters cannot be written in Shift-JIS: "
                                                                  "byte 0x00, byte 0xD8. Write them as \"?\"?")
                                                << QByteArray("a??b");
    QTest::newRow("UTF-16LE, an odd last byte") << QStringLiteral("utf16le_odd_byte.txt")
                                                << QStringLiteral("1 character cannot be written in Shift-JIS: "
                                                                  "byte 0x41. Write it as \"?\"?")
                                                << QByteArray("a?");
    // The escape is not understood, so its three bytes are kept one by one, the printable 0x24 and
    // 0x41 among them. The "あ" before it was read properly and is written as 82 A0.
    QTest::newRow("ISO-2022-JP, an unknown escape") << QStringLiteral("iso2022jp_unknown_escape.txt")
                                                    << QStringLiteral("3 characters cannot be written in Shift-JIS: "
                                                                      "byte 0x1B, byte 0x24, byte 0x41. Write them as \"?\"?")
                                                    << QByteArray("a\x82\xA0???b");
}

void charset_commands_test::BytesKeptFromAnotherEncodingAreAskedAboutAndWrittenAsQuestionMarks() {
    QFETCH(QString, fixture);
    QFETCH(QString, question);
    QFETCH(QByteArray, body);
    frame_fixture f;
    f.start();
    // QV_FIXTURES must be defined by the build as a string literal, since it is joined to the path
    // at compile time.
    QFile source(QStringLiteral(QV_FIXTURES "/encodings/") + fixture);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const std::string bytes = source.readAll().toStdString();
    f.open_file(QStringLiteral("t.txt"), bytes, open_with::text_open);

    // No to the bytes: nothing written.
    f.dialogs.answers = {message_answer::yes, message_answer::no};
    trigger(f, "menu_overwrite");
    // The first message is the one about the encoding. value() gives an empty string if there is
    // no second, so a missing question fails the comparison instead of reading past the list.
    QCOMPARE(f.dialogs.message_texts().value(1), question);
    QCOMPARE(f.read_bytes(QStringLiteral("t.txt")), bytes);

    f.dialogs.clear();
    f.dialogs.answers = {message_answer::yes, message_answer::yes};
    trigger(f, "menu_overwrite");
    const std::string mail = "TO:\r\nSUB:\r\nFROM:\r\n" + body.toStdString() + "\r\n/POST\r\n";
    QCOMPARE(f.read_bytes(QStringLiteral("t.txt")), mail);

    // Written as "?", the bytes show as "?" too: written again, nothing is asked, and the file
    // stays the same, never the bytes.
    for (QChar c : f.current()->text1()->toPlainText()) QVERIFY(!c.isLowSurrogate());
    f.dialogs.clear();
    trigger(f, "menu_overwrite");
    QCOMPARE(f.dialogs.message_texts(), QStringList{});
    QCOMPARE(f.read_bytes(QStringLiteral("t.txt")), mail);
}

// Makes the main function with a QApplication and runs the slots. The moc include after it has to
// stay in this file, as the class with Q_OBJECT is defined here and not in a header.
QTEST_MAIN(charset_commands_test)
#include "charset_commands_test.moc"
