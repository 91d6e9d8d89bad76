// The Strings dialog through the frame's menu: the list mirroring the store, Sign Up, Delete
// and Paste, with the store checked in memory and byte for byte in its file.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "support/dialog_driving.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "formats/hot_strings_file.h"
#include "platform/clock.h"
#include "encoding/cp932.h"
#include "support/window_checks.h"

using namespace qv;
using namespace qv_test;

namespace {

void store(frame_fixture& f, std::initializer_list<std::u16string> texts) {
    for (const std::u16string& t : texts) QVERIFY(append_hot_string(f.state, t).ok);
}

std::string lines(std::initializer_list<std::u16string> texts) {
    std::u16string out;
    for (const std::u16string& t : texts) out += t + u"\r\n";
    return encode_cp932(out);
}

QStringList stored(const frame_fixture& f) {
    QStringList out;
    for (int k = 1; k <= f.state.hot_strings.hot_count; ++k)
        out << QString::fromStdU16String(f.state.hot_strings.hot_text[k]);
    return out;
}

QWidget* open_strings(frame_fixture& f) {
    choose(f, "menu_string");
    return open_window("option_");
}

QComboBox* combo1(QWidget* w) { return child<QComboBox>(w, "Combo1"); }

QString mail_text(const frame_fixture& f) { return QString::fromStdU16String(f.current()->text1()->text()); }

}  // namespace

class strings_dialog_test : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { set_clock({}); }
    void LoadsTheStoreAndEnablesPasteWhileAMailIsOpen();
    void SignUpAddsAnyTextNotStoredYet_data();
    void SignUpAddsAnyTextNotStoredYet();
    void SignUpTheStoreCannotTakeIsRefused_data();
    void SignUpTheStoreCannotTakeIsRefused();
    void DeleteRemovesThePickedEntryOnly();
    void LeavingTheFieldPicksNothing();
    void AnEmptyEntryCanBeDeletedOncePicked();
    void PasteExpandsIntoTheCurrentMail();
    void PasteWithNoMailLeftInsertsNothing();
    void StringAgainBringsTheOpenDialogForward();
    void ALongEntryShowsItsStartAndPastesWhole();
    void TheListFollowsTheFileThatAnotherWriterChanged();
};

void strings_dialog_test::LoadsTheStoreAndEnablesPasteWhileAMailIsOpen() {
    frame_fixture f;
    f.start();
    store(f, {u"%Y/%M/%D　天気：晴れ", u"<b>bold?</b>", u""});
    QWidget* w = open_strings(f);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Quondelvane"));
    QCOMPARE(w->size(), QSize(306, 98));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    verify_centred(w);
    verify_labels_fit(w);
    QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("☆ Strings ☆"));
    QCOMPARE(child(w, "Combo1")->geometry(), QRect(16, 32, 281, 20));
    QCOMPARE(child(w, "Command3")->geometry(), QRect(232, 64, 65, 25));
    QVERIFY(child<QPushButton>(w, "Command3")->isDefault());
    QCOMPARE(items(combo1(w)), stored(f));
    QCOMPARE(combo1(w)->currentText(), QString());
    QVERIFY(!child<QPushButton>(w, "Command2")->isEnabled());
    // Decided at loading: a mail opened afterwards does not enable it.
    f.frame->commands().new_mail();
    QVERIFY(!child<QPushButton>(w, "Command2")->isEnabled());
    click(w, "Command3");
    QTRY_VERIFY(gone("option_"));

    w = open_strings(f);
    QVERIFY(child<QPushButton>(w, "Command2")->isEnabled());
}

void strings_dialog_test::SignUpAddsAnyTextNotStoredYet_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same text") << QStringLiteral("Hello") << false;
    QTest::newRow("other case") << QStringLiteral("hello") << true;
    QTest::newRow("prefix of a stored text") << QStringLiteral("Hel") << true;
    QTest::newRow("trailing blank") << QStringLiteral("Hello ") << true;
    QTest::newRow("a comma") << QStringLiteral("Dear all, hi") << true;
    QTest::newRow("japanese") << QStringLiteral("敬具　ｶﾀｶﾅ") << true;
    QTest::newRow("empty") << QString() << true;
}

void strings_dialog_test::SignUpAddsAnyTextNotStoredYet() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    frame_fixture f;
    f.start();
    store(f, {u"Hello"});
    QWidget* w = open_strings(f);
    type_into(combo1(w), typed);
    click(w, "Command1");
    QCOMPARE(combo1(w)->currentText(), typed);
    QVERIFY(open_window("option_"));
    if (!accepted) {
        QCOMPARE(f.dialogs.message_texts(), QStringList{QStringLiteral("Already Sign Uped!")});
        QCOMPARE(f.dialogs.messages.first().icon, message_icon::exclamation);
        QCOMPARE(stored(f), QStringList{QStringLiteral("Hello")});
        QCOMPARE(support_bytes(hot_strings_file_name), lines({u"Hello"}));
        return;
    }
    QCOMPARE(f.dialogs.messages.size(), 0);
    QCOMPARE(stored(f), (QStringList{QStringLiteral("Hello"), typed}));
    QCOMPARE(items(combo1(w)), stored(f));
    QCOMPARE(support_bytes(hot_strings_file_name), lines({u"Hello", typed.toStdU16String()}));
    // The same text again is refused.
    click(w, "Command1");
    QCOMPARE(f.dialogs.message_texts(), QStringList{QStringLiteral("Already Sign Uped!")});
    QCOMPARE(combo1(w)->count(), 2);
    // Signing up selects nothing: Delete now removes nothing.
    click(w, "Command4");
    QCOMPARE(f.state.hot_strings.hot_count, int16_t(2));
}

void strings_dialog_test::SignUpTheStoreCannotTakeIsRefused_data() {
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("typed");
    QTest::newRow("512 entries") << true << QStringLiteral("one more");
    QTest::newRow("not in code page 932") << false << QStringLiteral("smile \U0001F600");
}

void strings_dialog_test::SignUpTheStoreCannotTakeIsRefused() {
    QFETCH(bool, full);
    QFETCH(QString, typed);
    frame_fixture f;
    f.start();
    if (full)
        for (int k = 1; k <= max_hot_strings; ++k)
            QVERIFY(append_hot_string(f.state, QString::number(k).toStdU16String()).ok);
    const std::string before = support_bytes(hot_strings_file_name);
    const int16_t count = f.state.hot_strings.hot_count;
    QWidget* w = open_strings(f);
    type_into(combo1(w), typed);
    click(w, "Command1");
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY(f.dialogs.messages.first().text.startsWith(QStringLiteral("I cannot Sign Up This String.\n")));
    QCOMPARE(f.state.hot_strings.hot_count, count);
    QCOMPARE(combo1(w)->count(), int(count));
    QCOMPARE(combo1(w)->currentText(), typed);
    QCOMPARE(support_bytes(hot_strings_file_name), before);
}

void strings_dialog_test::DeleteRemovesThePickedEntryOnly() {
    frame_fixture f;
    f.start();
    store(f, {u"first", u"second", u"third"});
    QWidget* w = open_strings(f);

    // A typed text names no entry, even one that is stored.
    type_into(combo1(w), QStringLiteral("first"));
    click(w, "Command4");
    QCOMPARE(f.state.hot_strings.hot_count, int16_t(3));
    // An empty field does nothing, even with an entry picked before.
    pick(combo1(w), 0);
    type_into(combo1(w), QString());
    click(w, "Command4");
    QCOMPARE(f.state.hot_strings.hot_count, int16_t(3));

    pick(combo1(w), 1);
    QCOMPARE(combo1(w)->currentText(), QStringLiteral("second"));
    click(w, "Command4");
    QCOMPARE(f.dialogs.messages.size(), 0);
    QCOMPARE(stored(f), (QStringList{QStringLiteral("first"), QStringLiteral("third")}));
    QCOMPARE(items(combo1(w)), stored(f));
    QCOMPARE(combo1(w)->currentText(), QString());
    QCOMPARE(support_bytes(hot_strings_file_name), lines({u"first", u"third"}));
    QVERIFY(open_window("option_"));

    pick(combo1(w), 0);
    click(w, "Command4");
    pick(combo1(w), 0);
    click(w, "Command4");
    QCOMPARE(f.state.hot_strings.hot_count, int16_t(0));
    QCOMPARE(support_bytes(hot_strings_file_name), std::string());
}

void strings_dialog_test::LeavingTheFieldPicksNothing() {
    frame_fixture f;
    f.start();
    store(f, {u"first", u"second"});
    QWidget* w = open_strings(f);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // A stored text typed again (in other case, too) and left with Tab or a click elsewhere
    // stays what was typed, and names no entry.
    for (const QString& typed : {QStringLiteral("first"), QStringLiteral("First")}) {
        type_into(combo1(w), typed);
        QTest::keyClick(combo1(w)->lineEdit(), Qt::Key_Tab);
        QTRY_VERIFY(!combo1(w)->lineEdit()->hasFocus());
        child<QPushButton>(w, "Command4")->setFocus(Qt::MouseFocusReason);
        click(w, "Command4");
        QCOMPARE(combo1(w)->currentText(), typed);
        QCOMPARE(stored(f), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    }
    QCOMPARE(support_bytes(hot_strings_file_name), lines({u"first", u"second"}));
}

void strings_dialog_test::AnEmptyEntryCanBeDeletedOncePicked() {
    frame_fixture f;
    f.start();
    store(f, {u"kept", u""});
    QWidget* w = open_strings(f);
    pick(combo1(w), 1);
    QCOMPARE(combo1(w)->currentText(), QString());
    click(w, "Command4");
    QCOMPARE(stored(f), QStringList{QStringLiteral("kept")});
    QCOMPARE(support_bytes(hot_strings_file_name), lines({u"kept"}));
}

void strings_dialog_test::PasteExpandsIntoTheCurrentMail() {
    frame_fixture f;
    f.start();
    set_clock([] { return clock_reading{1996, 12, 14, 11, 33, 58}; });
    store(f, {u"dear %d", u"%Y/%M/%D"});
    f.frame->commands().new_mail();
    f.frame->commands().new_mail();
    f.current()->text1()->set_text(u"ab");
    QTextCursor c = f.current()->text1()->textCursor();
    c.setPosition(1);
    f.current()->text1()->setTextCursor(c);
    const int second = f.frame->current_doc();

    QWidget* w = open_strings(f);
    pick(combo1(w), 0);
    click(w, "Command2");
    QCOMPARE(mail_text(f), QStringLiteral("aDEAR 14\r\nb"));
    QCOMPARE(f.state.doc_table.doc[second].doc_dirty, int16_t(0));
    QTRY_VERIFY(gone("option_"));

    // A selection is replaced, in the mail current when Paste is pressed.
    w = open_strings(f);
    f.frame->workspace()->setActiveSubWindow(f.frame->workspace()->subWindowList(QMdiArea::CreationOrder).at(0));
    f.current()->text1()->set_text(u"xyz");
    c = f.current()->text1()->textCursor();
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    f.current()->text1()->setTextCursor(c);
    pick(combo1(w), 1);
    click(w, "Command2");
    QCOMPARE(mail_text(f), QStringLiteral("96/12/14\r\nz"));
}

void strings_dialog_test::PasteWithNoMailLeftInsertsNothing() {
    frame_fixture f;
    f.start();
    store(f, {u"text"});
    f.frame->commands().new_mail();
    QWidget* w = open_strings(f);
    f.frame->commands().close();
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    pick(combo1(w), 0);
    click(w, "Command2");
    QVERIFY(open_window("option_"));
    QCOMPARE(f.dialogs.messages.size(), 0);
}

void strings_dialog_test::StringAgainBringsTheOpenDialogForward() {
    frame_fixture f;
    f.start();
    QWidget* w = open_strings(f);
    type_into(combo1(w), QStringLiteral("half typed"));
    QTest::keyClick(combo1(w), Qt::Key_Escape);
    QCOMPARE(open_strings(f), w);
    QCOMPARE(combo1(w)->currentText(), QStringLiteral("half typed"));
    // Enter in the field presses Close, the default button, and adds nothing to the list.
    QTest::keyClick(combo1(w), Qt::Key_Return);
    QTRY_VERIFY(gone("option_"));
    QCOMPARE(f.state.hot_strings.hot_count, int16_t(0));
}

QTEST_MAIN(strings_dialog_test)
// A long line in the store: the list shows its start, so that a line of megabytes cannot freeze
// the list; Paste and Delete take the whole entry. (64 KB here: the mail window itself lays out
// a line of megabytes slowly, and that is not what is tested.)
void strings_dialog_test::ALongEntryShowsItsStartAndPastesWhole() {
    frame_fixture f;
    f.start();
    const std::u16string whole = std::u16string(64 << 10, u'X') + u"END";
    store(f, {u"short", whole});
    f.frame->commands().new_mail();
    QWidget* w = open_strings(f);
    QCOMPARE(combo1(w)->itemText(0), QStringLiteral("short"));
    const QString shown = combo1(w)->itemText(1);
    QVERIFY(shown.size() <= 300);
    QVERIFY(shown.endsWith(u'\u2026'));
    QCOMPARE(f.state.hot_strings.hot_text[2], whole);  // the store keeps it all

    pick(combo1(w), 1);
    click(w, "Command2");
    QCOMPARE(f.current()->text1()->text(), whole + u"\r\n");
    QTRY_VERIFY(gone("option_"));

    w = open_strings(f);
    pick(combo1(w), 1);
    // Signed up again, the picked entry is the whole stored text, not its shown start.
    f.dialogs.clear();
    click(w, "Command1");
    QCOMPARE(f.dialogs.message_texts(), QStringList{QStringLiteral("Already Sign Uped!")});
    QCOMPARE(f.state.hot_strings.hot_count, int16_t(2));
    click(w, "Command4");
    QCOMPARE(stored(f), QStringList{QStringLiteral("short")});
    QCOMPARE(support_bytes(hot_strings_file_name), lines({u"short"}));
}

// Another copy of the program (here the test, writing the file) signs up and deletes while the
// dialog is open: nothing of theirs is lost, nothing they deleted comes back, and the list
// shows the file after each change.
void strings_dialog_test::TheListFollowsTheFileThatAnotherWriterChanged() {
    frame_fixture f;
    f.start();
    store(f, {u"a", u"b"});
    QWidget* w = open_strings(f);
    std::string theirs = lines({u"a", u"b", u"theirs"});
    QVERIFY(write_file_atomic(support_file(hot_strings_file_name), theirs).ok);
    type_into(combo1(w), QStringLiteral("mine"));
    click(w, "Command1");
    QCOMPARE(items(combo1(w)), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("theirs"),
                                            QStringLiteral("mine")}));
    QCOMPARE(support_bytes(hot_strings_file_name), lines({u"a", u"b", u"theirs", u"mine"}));

    // They delete "a"; ours still shows it. Deleting it here is refused, and the list follows.
    QVERIFY(write_file_atomic(support_file(hot_strings_file_name), lines({u"b", u"theirs", u"mine"})).ok);
    pick(combo1(w), 0);
    click(w, "Command4");
    QCOMPARE(f.dialogs.message_texts().size(), 1);
    QVERIFY(f.dialogs.message_texts()[0].startsWith(QStringLiteral("I cannot Delete This String.\n")));
    QCOMPARE(items(combo1(w)), (QStringList{QStringLiteral("b"), QStringLiteral("theirs"), QStringLiteral("mine")}));
    // Deleting "mine" leaves theirs.
    pick(combo1(w), 2);
    click(w, "Command4");
    QCOMPARE(support_bytes(hot_strings_file_name), lines({u"b", u"theirs"}));
    QCOMPARE(stored(f), (QStringList{QStringLiteral("b"), QStringLiteral("theirs")}));
}

#include "strings_dialog_test.moc"
