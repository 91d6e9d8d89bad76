// Find and Replace through the real dialog: each option, line ends, a match across the pieces of a
// long line, going on from the other end, nothing found, Replace and Replace All, and the one
// dialog coming back.
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "dialogs/find_dialog.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "support/dialog_driving.h"
#include "support/frame_fixture.h"

using namespace qv;
using namespace qv_test;

namespace {

text_control* text_of(const frame_fixture& f) { return f.current()->text1(); }

QString mail_text(const frame_fixture& f) { return QString::fromStdU16String(text_of(f)->text()); }
QString selected(const frame_fixture& f) { return QString::fromStdU16String(text_of(f)->sel_text()); }
QString panel1(const frame_fixture& f) { return f.frame->status_text(1); }
int dirty(const frame_fixture& f) { return f.state.doc_table.doc[f.frame->current_doc()].doc_dirty; }

void mail_with(frame_fixture& f, const QString& text, int caret = 0) {
    f.frame->commands().new_mail();
    text_of(f)->set_text(text.toStdU16String());
    QTextCursor cursor = text_of(f)->textCursor();
    cursor.setPosition(caret);
    text_of(f)->setTextCursor(cursor);
}

// The dialog opened from the menu, with the options and the text to find typed in.
QWidget* find_dialog_for(frame_fixture& f, const QString& find, bool match_case = false, bool width = false,
                         bool kana = false) {
    choose(f, "menu_find");
    QWidget* dialog = open_window("find_");
    if (!dialog) return nullptr;
    child<QCheckBox>(dialog, "Check1")->setChecked(match_case);
    child<QCheckBox>(dialog, "Check2")->setChecked(width);
    child<QCheckBox>(dialog, "Check3")->setChecked(kana);
    type_into(child<QLineEdit>(dialog, "Text1"), find);
    return dialog;
}

void close_dialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("find_")) w->close();
    gone("find_");
}

}  // namespace

class find_dialog_test : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { close_dialogs(); }
    void EnterFindsWithEachOption_data();
    void EnterFindsWithEachOption();
    void FindsAcrossThePiecesOfAMegabyteLine();
    void GoesOnFromTheOtherEndAndSaysSo();
    void ReplaceTakesTheMatchAndFindsTheNext();
    void ReplaceAllIsOneUndoStepAndCounts();
    void ReplacedTextTheFileCannotHoldIsMarked();
    void TheOneDialogComesBackAlsoAfterBeingMinimised();
    void ADialogLeftOpenAfterTheLastMailActsOnNone();
};

void find_dialog_test::EnterFindsWithEachOption_data() {
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<bool>("width");
    QTest::addColumn<bool>("kana");
    QTest::addColumn<int>("start");  // of the match in the mail's text with CR LF; -1 for none
    QTest::addColumn<QString>("found");
    QTest::newRow("case ignored") << "xx HELLO" << "hello" << false << false << false << 3 << "HELLO";
    QTest::newRow("match case") << "Hello hello" << "hello" << true << false << false << 6 << "hello";
    QTest::newRow("width: letters") << "ABC ＡＢＣ" << "ａｂｃ" << false << true << false << 0 << "ABC";
    QTest::newRow("width: digits") << "No.１２" << "12" << false << true << false << 3 << "１２";
    QTest::newRow("width: voiced kana") << "このｶﾞｲﾄﾞを" << "ガイド" << false << true << false << 2 << "ｶﾞｲﾄﾞ";
    QTest::newRow("width off keeps them apart") << "ｶﾞｲﾄﾞ ガイド" << "ガイド" << false << false << false << 6 << "ガイド";
    QTest::newRow("kana") << "ひらがな カナ" << "かな" << false << false << true << 5 << "カナ";
    QTest::newRow("line end") << "ab\r\ncd\r\nef" << "b\\ncd\\ne" << false << false << false << 1 << "b\r\ncd\r\ne";
    QTest::newRow("nothing found") << "ab\r\ncd" << "bc" << false << false << false << -1 << "";
}

void find_dialog_test::EnterFindsWithEachOption() {
    QFETCH(QString, mail);
    QFETCH(QString, find);
    QFETCH(bool, match_case);
    QFETCH(bool, width);
    QFETCH(bool, kana);
    QFETCH(int, start);
    QFETCH(QString, found);
    frame_fixture f;
    f.start();
    mail_with(f, mail);
    QWidget* dialog = find_dialog_for(f, find, match_case, width, kana);
    QVERIFY(dialog);
    QTest::keyClick(child<QLineEdit>(dialog, "Text1"), Qt::Key_Return);
    QCOMPARE(selected(f), found);
    if (start < 0) {
        QVERIFY2(panel1(f).contains(QStringLiteral("not found")), qPrintable(panel1(f)));
    } else {
        const QString before = mail_text(f).left(start);
        QCOMPARE(text_of(f)->textCursor().selectionStart(), start - before.count(QStringLiteral("\r\n")));
    }
    QCOMPARE(f.dialogs.messages.size(), 0);  // never a message box
    QVERIFY(open_window("find_"));
}

void find_dialog_test::FindsAcrossThePiecesOfAMegabyteLine() {
    frame_fixture f;
    f.start();
    // The control holds a line of this length as pieces of 10,000 units: the word stands across
    // the break between the first two, and the match is found again past many more.
    QString line(1 << 20, u'x');
    line.replace(9997, 6, QStringLiteral("needle"));
    line.replace(700001, 6, QStringLiteral("needle"));
    mail_with(f, QStringLiteral("top\r\n") + line + QStringLiteral("\r\nend"));
    QVERIFY(text_control::continues_line(text_of(f)->document()->findBlock(5 + 10000 + 1)));
    QWidget* dialog = find_dialog_for(f, QStringLiteral("NEEDLE"));
    click(dialog, "Command1");
    QCOMPARE(selected(f), QStringLiteral("needle"));
    QCOMPARE(text_of(f)->mail_position(text_of(f)->textCursor().selectionStart()), 4 + 9997);
    click(dialog, "Command1");
    QCOMPARE(selected(f), QStringLiteral("needle"));
    QCOMPARE(text_of(f)->mail_position(text_of(f)->textCursor().selectionStart()), 4 + 700001);
    // Scrolled into view.
    QVERIFY(text_of(f)->viewport()->rect().intersects(text_of(f)->cursorRect()));
    QVERIFY(text_of(f)->verticalScrollBar()->value() > 0);
    // Replace All across the break keeps the mail's line whole, and one Undo brings it back.
    type_into(child<QLineEdit>(dialog, "Text2"), QStringLiteral("pin"));
    click(dialog, "Command4");
    QString replaced = line;
    replaced.replace(QStringLiteral("needle"), QStringLiteral("pin"));
    QCOMPARE(mail_text(f), QStringLiteral("top\r\n") + replaced + QStringLiteral("\r\nend"));
    text_of(f)->undo();
    QCOMPARE(mail_text(f), QStringLiteral("top\r\n") + line + QStringLiteral("\r\nend"));
}

void find_dialog_test::GoesOnFromTheOtherEndAndSaysSo() {
    frame_fixture f;
    f.start();
    mail_with(f, QStringLiteral("cat dog cat"), 9);
    QWidget* dialog = find_dialog_for(f, QStringLiteral("cat"));
    click(dialog, "Command1");
    QCOMPARE(text_of(f)->textCursor().selectionStart(), 0);
    QVERIFY2(panel1(f).contains(QStringLiteral("went on from the start")), qPrintable(panel1(f)));
    click(dialog, "Command1");
    QCOMPARE(text_of(f)->textCursor().selectionStart(), 8);
    QVERIFY2(!panel1(f).contains(QStringLiteral("went on")), qPrintable(panel1(f)));
    // Find Previous from the menu's key, with the dialog closed: back past the start.
    QTest::keyClick(child<QLineEdit>(dialog, "Text1"), Qt::Key_Escape);
    QVERIFY(gone("find_"));
    QTextCursor at_start = text_of(f)->textCursor();
    at_start.setPosition(0);
    text_of(f)->setTextCursor(at_start);
    text_of(f)->setFocus();
    QTest::keyClick(text_of(f), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(text_of(f)->textCursor().selectionStart(), 8);
    QVERIFY2(panel1(f).contains(QStringLiteral("went on from the end")), qPrintable(panel1(f)));
    QTest::keyClick(text_of(f), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(text_of(f)->textCursor().selectionStart(), 0);
}

void find_dialog_test::ReplaceTakesTheMatchAndFindsTheNext() {
    frame_fixture f;
    f.start();
    mail_with(f, QStringLiteral("a cat, a cat"));
    QWidget* dialog = find_dialog_for(f, QStringLiteral("cat"));
    type_into(child<QLineEdit>(dialog, "Text2"), QStringLiteral("ねこ"));
    click(dialog, "Command3");  // finds the first
    QCOMPARE(mail_text(f), QStringLiteral("a cat, a cat"));
    click(dialog, "Command3");  // replaces it, finds the second
    QCOMPARE(mail_text(f), QStringLiteral("a ねこ, a cat"));
    QCOMPARE(text_of(f)->textCursor().selectionStart(), 8);
    QCOMPARE(dirty(f), 1);
}

void find_dialog_test::ReplaceAllIsOneUndoStepAndCounts() {
    frame_fixture f;
    f.start();
    const QString mail = QStringLiteral("ｶﾞｲﾄﾞ and ガイド\r\nがいど, dog");
    mail_with(f, mail, 19);  // in front of "dog"
    f.current()->mark_unchanged();
    QWidget* dialog = find_dialog_for(f, QStringLiteral("ガイド"), false, true, true);
    type_into(child<QLineEdit>(dialog, "Text2"), QStringLiteral("guide\\n"));
    click(dialog, "Command4");
    QCOMPARE(mail_text(f), QStringLiteral("guide\r\n and guide\r\n\r\nguide\r\n, dog"));
    QVERIFY2(panel1(f).contains(QStringLiteral("replaced 3")), qPrintable(panel1(f)));
    QCOMPARE(dirty(f), 1);
    QVERIFY(f.current()->text_changed());
    // The caret stays in front of the same text.
    QCOMPARE(text_of(f)->document()->toPlainText().mid(text_of(f)->textCursor().position(), 3), QStringLiteral("dog"));
    text_of(f)->undo();
    QCOMPARE(mail_text(f), mail);
    text_of(f)->redo();
    QCOMPARE(mail_text(f), QStringLiteral("guide\r\n and guide\r\n\r\nguide\r\n, dog"));
    // A second Replace All finds nothing and says so.
    click(dialog, "Command4");
    QVERIFY2(panel1(f).contains(QStringLiteral("not found")), qPrintable(panel1(f)));
    QCOMPARE(f.dialogs.messages.size(), 0);
}

void find_dialog_test::ReplacedTextTheFileCannotHoldIsMarked() {
    frame_fixture f;
    f.start();
    // Many matches: Replace All then edits the span they cover at once.
    QString mail;
    for (int i = 0; i < 100; ++i) mail += QStringLiteral("smile\r\n");
    mail_with(f, mail);
    QWidget* dialog = find_dialog_for(f, QStringLiteral("smile"));
    type_into(child<QLineEdit>(dialog, "Text2"), QStringLiteral("☺"));
    QScrollBar* bar = text_of(f)->verticalScrollBar();
    bar->setValue(40);
    const int caret = text_of(f)->textCursor().position();
    click(dialog, "Command4");
    QVERIFY2(panel1(f).contains(QStringLiteral("replaced 100")), qPrintable(panel1(f)));
    // The view and the caret stay in front of the same lines.
    QCOMPARE(bar->value(), 40);
    QCOMPARE(text_of(f)->document()->findBlock(text_of(f)->textCursor().position()).blockNumber(),
             text_of(f)->document()->findBlock(caret).blockNumber());
    for (QTextBlock block : {text_of(f)->document()->begin(), text_of(f)->document()->findBlockByNumber(99)}) {
        QCOMPARE(block.text(), QStringLiteral("☺"));
        const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
        QCOMPARE(formats.size(), 1);
        QCOMPARE(formats[0].format.underlineStyle(), QTextCharFormat::WaveUnderline);
    }
    text_of(f)->undo();
    QCOMPARE(mail_text(f), mail);
}

void find_dialog_test::TheOneDialogComesBackAlsoAfterBeingMinimised() {
    frame_fixture f;
    f.start();
    mail_with(f, QStringLiteral("one two"));
    choose(f, "menu_find");
    QWidget* dialog = open_window("find_");
    QVERIFY(dialog);
    dialog->showMinimized();
    QTRY_VERIFY(dialog->isMinimized());
    // Replace (Ctrl+H in the mail) brings the same dialog back, ready to type the replacement.
    text_of(f)->activateWindow();
    text_of(f)->setFocus();
    choose(f, "menu_replace");
    QCOMPARE(open_window("find_"), dialog);
    QTRY_VERIFY(!dialog->isMinimized());
    QCOMPARE(dialog->focusWidget(), child<QLineEdit>(dialog, "Text2"));
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) shown += w->objectName() == QLatin1String("find_") && w->isVisible();
    QCOMPARE(shown, 1);
    // The selection of one line is what Find looks for.
    QTextCursor two = text_of(f)->textCursor();
    two.setPosition(4);
    two.setPosition(7, QTextCursor::KeepAnchor);
    text_of(f)->setTextCursor(two);
    choose(f, "menu_find");
    QCOMPARE(child<QLineEdit>(dialog, "Text1")->text(), QStringLiteral("two"));
    // Centred on the screen, as the other dialogs are.
    const QRect screen = dialog->screen()->availableGeometry();
    QVERIFY(qAbs(dialog->frameGeometry().center().x() - screen.center().x()) <= 2);
}

void find_dialog_test::ADialogLeftOpenAfterTheLastMailActsOnNone() {
    frame_fixture f;
    f.start();
    mail_with(f, QStringLiteral("cat dog"));
    QWidget* dialog = find_dialog_for(f, QStringLiteral("cat"));
    type_into(child<QLineEdit>(dialog, "Text2"), QStringLiteral("cow"));
    f.frame->commands().close();
    QTRY_VERIFY(f.frame->workspace()->subWindowList().isEmpty());
    // Each button, and the keys of the next and the previous match, only say that there is none.
    QVERIFY(open_window("find_"));
    for (const char* button : {"Command1", "Command2", "Command3", "Command4"}) {
        f.frame->set_status_text(1, QString());
        click(dialog, button);
        QCOMPARE(panel1(f), QStringLiteral("Find: no mail is open"));
    }
    f.frame->set_status_text(1, QString());
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(child<QLineEdit>(dialog, "Text1"), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(panel1(f), QStringLiteral("Find: no mail is open"));
    QVERIFY(f.frame->workspace()->subWindowList().isEmpty());
    QCOMPARE(f.dialogs.messages.size(), 0);
    // The next mail is searched and replaced in again.
    mail_with(f, QStringLiteral("a cat"));
    click(dialog, "Command4");
    QCOMPARE(mail_text(f), QStringLiteral("a cow"));
}

QTEST_MAIN(find_dialog_test)
#include "find_dialog_test.moc"
