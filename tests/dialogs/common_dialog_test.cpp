// The header dialog and the registration of IDs, driven through the frame's menu and the
// dialogs' buttons; the address book is checked in memory and byte for byte in its file.
#include <QAbstractItemView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTextDocument>

#include <filesystem>

#include "dialogs/common_dialog.h"
#include "support/dialog_driving.h"
#include "dialogs/list_combo.h"
#include "dialogs/sign_idf_dialog.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "formats/addr_book_file.h"
#include "encoding/cp932.h"
#include "support/window_checks.h"

using namespace qv;
using namespace qv_test;

namespace {

// These texts are compared whole with what the dialogs show, so they have to match the program's
// wording letter for letter.
const QString sign_up_question = QStringLiteral("Do You Want To Sing Up The ID?");
const QString delete_question = QStringLiteral("Delete This ID. OK?");
// Shown alone when no entry is picked; when the deletion itself fails, a line break and the reason
// follow it.
const QString cannot_delete = QStringLiteral("I cannot Delete This ID.");

// Appends through the program's own function, which changes both the book in memory and its file.
// Equal IDs are accepted, and several tests depend on that. A failed check leaves this helper but
// not the calling test.
void add_entries(frame_fixture& f, std::initializer_list<std::pair<std::u16string, std::u16string>> entries) {
    for (const auto& [id, rel] : entries) QVERIFY(append_addr_entry(f.state, id, rel).ok);
}

// A book in which nothing was ever registered also reads as an empty string.
std::string book_file() { return support_bytes(addr_book_file_name); }

// Builds the expected bytes of the book: for each entry the ID and relationship in double quotes,
// a comma between them, and CR LF at the end. {ABC, one} becomes "ABC","one" and a line end.
// Quotes inside a text are not escaped, in keeping with a book that refuses them.
std::string records(std::initializer_list<std::pair<std::u16string, std::u16string>> entries) {
    std::u16string text;
    for (const auto& [id, rel] : entries) text += u"\"" + id + u"\",\"" + rel + u"\"\r\n";
    return encode_cp932(text);
}

// Writes the header straight into the mail table, past the dialog, and returns the new mail's
// index there. Call it before open_header, which shows the values as they stand at that moment.
int new_mail(frame_fixture& f, std::u16string to, std::u16string sub = {}, std::u16string from = {}) {
    f.frame->commands().new_mail();
    const int d = f.frame->current_doc();
    f.state.doc_table.doc[d].doc_to = std::move(to);
    f.state.doc_table.doc[d].doc_sub = std::move(sub);
    f.state.doc_table.doc[d].doc_from = std::move(from);
    return d;
}

// Goes through the menu as a user would. If the dialog is already open, the same window comes back
// with its typed text intact.
QWidget* open_header(frame_fixture& f) {
    choose(f, "menu_common");
    return open_window("common");
}

// Tries each kind of widget in turn. A missing or different widget yields a text such as "<no
// Text1>", so the comparison fails with the name in it instead of crashing. Buttons are not
// covered.
QString text(QWidget* w, const char* name) {
    if (auto* edit = child<QLineEdit>(w, name)) return edit->text();
    if (auto* combo = child<QComboBox>(w, name)) return combo->currentText();
    if (auto* label = child<QLabel>(w, name)) return label->text();
    return QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// The index counts windows in the order they were opened, so 0 stays the first mail whichever one
// is active.
void activate(frame_fixture& f, int index) {
    f.frame->workspace()->setActiveSubWindow(f.frame->workspace()->subWindowList(QMdiArea::CreationOrder).at(index));
}

}  // namespace

// In the header dialog Text1 holds the title, Text2 the sender's name, Combo1 the ID and Label4
// its relationship; Command1 is OK!, Command2 is Cancel and Command3 is Delete ID. Replies to
// message boxes are put in f.dialogs.answers before the click that raises them, and the boxes
// shown collect in f.dialogs.messages until clear(). A dialog may close a little after the click,
// so its going is awaited with QTRY_VERIFY.
class common_dialog_test : public QObject {
    Q_OBJECT
private slots:
    void OpensOnTheMailWithItsPlacesAndCaptions();
    void DeleteIdNeedsAPickedEntry();
    void LeavingTheIdFieldPicksNothing_data();
    void LeavingTheIdFieldPicksNothing();
    void AMousePickFromTheListSelectsThatEntry();
    void DeletingTheOnlyEntryLeavesAnEmptyFile();
    void DeleteIdTheFileRefusesKeepsListAndBook();
    void TheListFollowsTheBookThatAnotherCopyChanged();
    void OkStoresTheFieldsAndAsksForUnknownIds_data();
    void OkStoresTheFieldsAndAsksForUnknownIds();
    void AnsweringNoRegistersNothingAndAsksAgain();
    void RegistrationAppendsTheIdAsTheLastLine();
    void RegistrationTheBookCannotTakeKeepsTheDialog_data();
    void RegistrationTheBookCannotTakeKeepsTheDialog();
    void HandlersTakeTheMailActiveWhenPressed();
    void CommonAgainBringsTheOpenDialogForward();
    void TheOpenListFollowsARegistration();
    void WithNoMailOkStoresNothingAndKeepsTheDialog();
    void CancelAndEscapeStoreNothing();
    void EnterPressesOkAlsoAfterAnotherButtonWasClicked();
    void ALongRelationshipShowsWholeOnHover();
};

void common_dialog_test::OpensOnTheMailWithItsPlacesAndCaptions() {
    frame_fixture f;
    f.start();
    // The relationship contains tags and an ampersand, so a label that read it as rich text or as
    // a shortcut mark would show something else.
    add_entries(f, {{u"ABC01234", u"<b>先輩</b> & 友人"}, {u"XYZ", u"x"}});
    const int d = new_mail(f, u"ABC01234", u"お知らせ：会議", u"山田　太郎");
    f.state.doc_table.doc[d].doc_dirty = 0;
    QWidget* w = open_header(f);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Quondelvane"));
    QCOMPARE(w->size(), QSize(311, 138));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The position on the screen can be judged only once the window is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    verify_centred(w);
    verify_labels_fit(w);
    struct place {
        const char* name;
        QString caption;
        QRect rect;
    };
    for (const place& p : {place{"Label2", QStringLiteral("Title："), {16, 8, 33, 17}},
                           place{"Text1", QStringLiteral("お知らせ：会議"), {48, 8, 249, 18}},
                           place{"Label3", QStringLiteral("Your Name："), {16, 32, 65, 17}},
                           place{"Text2", QStringLiteral("山田　太郎"), {80, 32, 217, 18}},
                           place{"Label1", QStringLiteral("For...："), {16, 56, 33, 17}},
                           place{"Combo1", QStringLiteral("ABC01234"), {48, 56, 249, 20}},
                           place{"Label5", QStringLiteral("Relationship："), {16, 80, 73, 17}},
                           place{"Label4", QStringLiteral("<b>先輩</b> & 友人"), {88, 80, 209, 17}},
                           place{"Command1", QStringLiteral("OK!"), {24, 104, 57, 25}},
                           place{"Command2", QStringLiteral("Cancel"), {104, 104, 57, 25}},
                           place{"Command3", QStringLiteral("Delete ID"), {208, 104, 65, 25}}}) {
        QWidget* c = child(w, p.name);
        QVERIFY2(c, p.name);
        QCOMPARE(c->geometry(), p.rect);
        // text() does not know buttons and would return its "<no ...>" text for them, so their
        // captions are read here.
        if (auto* b = qobject_cast<QPushButton*>(c))
            QCOMPARE(b->text(), p.caption);
        else
            QCOMPARE(text(w, p.name), p.caption);
    }
    // With Qt's automatic format the tags in this relationship would be taken as markup.
    QCOMPARE(child<QLabel>(w, "Label4")->textFormat(), Qt::PlainText);
    QVERIFY(child<QPushButton>(w, "Command1")->isDefault());
    auto* combo = child<list_combo>(w, "Combo1");
    QCOMPARE(items(combo), (QStringList{QStringLiteral("ABC01234"), QStringLiteral("XYZ")}));
    // The field shows an ID that is in the list, yet nothing counts as picked: the text came from
    // the mail, not from a choice in the list.
    QCOMPARE(combo->picked(), -1);
    // A line break pasted into a one-line field becomes a blank.
    child<QLineEdit>(w, "Text1")->setText(QStringLiteral("a\r\nb\nc"));
    // CR LF counts as one line break and gives one blank, not two.
    QCOMPARE(text(w, "Text1"), QStringLiteral("a b c"));
}

void common_dialog_test::DeleteIdNeedsAPickedEntry() {
    frame_fixture f;
    f.start();
    add_entries(f, {{u"ABC", u"one"}, {u"DEF", u"two"}, {u"GHI", u"three"}});
    new_mail(f, u"DEF");
    QWidget* w = open_header(f);
    // The relationship is looked up from the mail's ID as the dialog opens, with nothing picked.
    QCOMPARE(text(w, "Label4"), QStringLiteral("two"));

    // The ID the dialog opened with is no picked entry.
    f.dialogs.answers = {message_answer::ok};
    click(w, "Command3");
    // The question comes first even though no entry is picked; the refusal follows once it is
    // answered with OK.
    QCOMPARE(f.dialogs.message_texts(), (QStringList{delete_question, cannot_delete}));
    QCOMPARE(f.dialogs.messages.at(0).buttons, message_buttons::ok_cancel);
    QCOMPARE(f.state.addr_book.addr_count, int16_t(3));

    // Cancel at the question deletes nothing, even with an entry picked.
    auto* combo = child<list_combo>(w, "Combo1");
    pick(combo, 1);
    QCOMPARE(text(w, "Label4"), QStringLiteral("two"));
    // Forgets the earlier boxes, so the next comparison sees just those raised by this click.
    f.dialogs.clear();
    f.dialogs.answers = {message_answer::cancel};
    click(w, "Command3");
    QCOMPARE(f.dialogs.message_texts(), QStringList{delete_question});
    QCOMPARE(f.state.addr_book.addr_count, int16_t(3));

    // Typing after the pick leaves no entry picked.
    type_into(combo, QStringLiteral("DEF"));
    f.dialogs.clear();
    f.dialogs.answers = {message_answer::ok};
    click(w, "Command3");
    QCOMPARE(f.dialogs.message_texts(), (QStringList{delete_question, cannot_delete}));

    // Picked, then deleted: the list and the book lose the same entry; the dialog stays open.
    pick(combo, 1);
    f.dialogs.clear();
    f.dialogs.answers = {message_answer::ok};
    click(w, "Command3");
    QCOMPARE(f.dialogs.message_texts(), QStringList{delete_question});
    // Position 1 was removed from the list and from the file alike. The two have to stay in step,
    // since the next pick is again a position.
    QCOMPARE(items(combo), (QStringList{QStringLiteral("ABC"), QStringLiteral("GHI")}));
    QCOMPARE(text(w, "Combo1"), QString());
    QCOMPARE(text(w, "Label4"), QString());
    QCOMPARE(book_file(), records({{u"ABC", u"one"}, {u"GHI", u"three"}}));
    QVERIFY(open_window("common"));

    // An empty ID field ends after the question, without a message.
    f.dialogs.clear();
    f.dialogs.answers = {message_answer::ok};
    click(w, "Command3");
    QCOMPARE(f.dialogs.message_texts(), QStringList{delete_question});

    // Further entries can be deleted, position by position.
    pick(combo, 1);
    // GHI moved up from position 2 to 1 when DEF went, and its own relationship has to show there.
    QCOMPARE(text(w, "Label4"), QStringLiteral("three"));
    f.dialogs.answers = {message_answer::ok};
    click(w, "Command3");
    QCOMPARE(book_file(), records({{u"ABC", u"one"}}));
}

void common_dialog_test::LeavingTheIdFieldPicksNothing_data() {
    QTest::addColumn<bool>("tab");
    QTest::newRow("tab through the fields") << true;
    QTest::newRow("click into the box, then Delete ID") << false;
}

void common_dialog_test::LeavingTheIdFieldPicksNothing() {
    QFETCH(bool, tab);
    frame_fixture f;
    f.start();
    // Two entries share the ID AAA. If leaving the field picked an entry by its text, one of them
    // would be selected, and Delete ID would remove a record nobody chose.
    add_entries(f, {{u"AAA", u"first"}, {u"AAA", u"second"}, {u"BBB", u"rel b"}});
    new_mail(f, u"AAA");
    QWidget* w = open_header(f);
    // Focus moves only in the active window, as on a desktop.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // With equal IDs the later entry supplies the relationship.
    QCOMPARE(text(w, "Label4"), QStringLiteral("second"));
    auto* combo = child<list_combo>(w, "Combo1");
    if (tab) {
        QTRY_VERIFY(child<QLineEdit>(w, "Text1")->hasFocus());
        // Eight tabs from Text1 are enough to pass over the three fields and three buttons, so the
        // ID field gains and loses the focus on the way.
        for (int i = 0; i < 8; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } else {
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(combo->lineEdit()->hasFocus());
    }
    f.dialogs.answers = {message_answer::ok};
    auto* delete_button = child<QPushButton>(w, "Command3");
    delete_button->setFocus(Qt::MouseFocusReason);  // what the click does on a desktop
    click(w, "Command3");
    QCOMPARE(text(w, "Label4"), QStringLiteral("second"));
    QCOMPARE(text(w, "Combo1"), QStringLiteral("AAA"));
    // The refusal shows that moving the focus left nothing picked; the unchanged file below
    // confirms it.
    QCOMPARE(f.dialogs.message_texts(), (QStringList{delete_question, cannot_delete}));
    QCOMPARE(book_file(), records({{u"AAA", u"first"}, {u"AAA", u"second"}, {u"BBB", u"rel b"}}));
}

void common_dialog_test::AMousePickFromTheListSelectsThatEntry() {
    frame_fixture f;
    f.start();
    add_entries(f, {{u"AAA", u"first"}, {u"AAA", u"second"}, {u"BBB", u"rel b"}});
    new_mail(f, u"AAA");
    QWidget* w = open_header(f);
    auto* combo = child<list_combo>(w, "Combo1");
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    // visualRect gives coordinates of the view's viewport, so the click has to be sent to the
    // viewport and not to the view.
    const QPoint second = view->visualRect(view->model()->index(1, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
    QTRY_VERIFY(!view->isVisible());
    // The text in the field was AAA before the click and still is. The second entry is told from
    // the first by its position alone.
    QCOMPARE(combo->picked(), 1);
    QCOMPARE(text(w, "Label4"), QStringLiteral("second"));
    f.dialogs.answers = {message_answer::ok};
    click(w, "Command3");
    QCOMPARE(f.dialogs.message_texts(), QStringList{delete_question});
    // The first AAA stays, so the record at the picked position was removed and not the first one
    // with the same ID.
    QCOMPARE(book_file(), records({{u"AAA", u"first"}, {u"BBB", u"rel b"}}));
}

void common_dialog_test::DeletingTheOnlyEntryLeavesAnEmptyFile() {
    frame_fixture f;
    f.start();
    // An empty ID, as a record of the file may hold one, is deleted like any other once picked.
    add_entries(f, {{u"", u"no ID"}});
    new_mail(f, u"");
    QWidget* w = open_header(f);
    // The pick makes the difference here. The same empty field with nothing picked ends after the
    // question, as DeleteIdNeedsAPickedEntry shows.
    pick(child<QComboBox>(w, "Combo1"), 0);
    f.dialogs.answers = {message_answer::ok};
    click(w, "Command3");
    QCOMPARE(f.state.addr_book.addr_count, int16_t(0));
    QCOMPARE(child<QComboBox>(w, "Combo1")->count(), 0);
    QCOMPARE(book_file(), std::string());
}

void common_dialog_test::DeleteIdTheFileRefusesKeepsListAndBook() {
    frame_fixture f;
    f.start();
    add_entries(f, {{u"ABC", u"one"}});
    new_mail(f, u"");
    QWidget* w = open_header(f);
    // A folder where the book's file should be: nothing can replace it.
    const std::filesystem::path book = support_file(addr_book_file_name);
    // The file has to go first, since a folder cannot be created under a name already in use.
    std::filesystem::remove(book);
    std::filesystem::create_directory(book);
    pick(child<QComboBox>(w, "Combo1"), 0);
    f.dialogs.answers = {message_answer::ok};
    click(w, "Command3");
    // The message names the file and the reason.
    const QStringList texts = f.dialogs.message_texts();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0], delete_question);
    QVERIFY2(texts[1].startsWith(cannot_delete + u'\n') && texts[1].contains(QStringLiteral("quondelvane.add")),
             qPrintable(texts[1]));
    // A failed write must leave the entry in the list and in memory as well; otherwise both would
    // differ from what is stored.
    QCOMPARE(items(child<QComboBox>(w, "Combo1")), QStringList{QStringLiteral("ABC")});
    QCOMPARE(f.state.addr_book.addr_count, int16_t(1));
}

void common_dialog_test::OkStoresTheFieldsAndAsksForUnknownIds_data() {
    QTest::addColumn<bool>("book_has_abc");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("asks");
    QTest::newRow("lower case, in the book") << true << QStringLiteral("abc") << QStringLiteral("ABC") << false;
    QTest::newRow("upper case, in the book") << true << QStringLiteral("ABC") << QStringLiteral("ABC") << false;
    QTest::newRow("not in the book") << true << QStringLiteral("abd") << QStringLiteral("ABD") << true;
    QTest::newRow("empty book") << false << QStringLiteral("ABC") << QStringLiteral("ABC") << true;
    // An empty ID is stored as it is, and there is nothing to register, so no question comes.
    QTest::newRow("empty ID") << false << QString() << QString() << false;
    // Blanks are part of the ID: " ABC " is not the ABC in the book, so the question is asked.
    QTest::newRow("blanks kept") << true << QStringLiteral(" abc ") << QStringLiteral(" ABC ") << true;
    // The full-width letter and digit stay as typed while b and c become capitals.
    QTest::newRow("ASCII letters only") << true << QStringLiteral("ａbc１") << QStringLiteral("ａBC１") << true;
}

void common_dialog_test::OkStoresTheFieldsAndAsksForUnknownIds() {
    QFETCH(bool, book_has_abc);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, asks);
    frame_fixture f;
    f.start();
    if (book_has_abc) add_entries(f, {{u"ABC", u"rel"}});
    const int d = new_mail(f, u"OLD", u"old title", u"old name");
    // Cleared so that the check after OK! can show that storing the header does not mark the mail
    // as changed.
    f.state.doc_table.doc[d].doc_dirty = 0;
    QWidget* w = open_header(f);
    // An emptied title has to replace the old one; it does not mean that the old title is kept.
    type_into(child<QLineEdit>(w, "Text1"), QString());
    type_into(child<QLineEdit>(w, "Text2"), QStringLiteral(" 山田 "));
    type_into(child<QComboBox>(w, "Combo1"), typed);
    // Rows that raise no question leave this answer unused.
    f.dialogs.answers = {message_answer::no};
    click(w, "Command1");
    QCOMPARE(QString::fromStdU16String(f.state.doc_table.doc[d].doc_to), stored);
    QCOMPARE(QString::fromStdU16String(f.state.doc_table.doc[d].doc_sub), QString());
    QCOMPARE(QString::fromStdU16String(f.state.doc_table.doc[d].doc_from), QStringLiteral(" 山田 "));
    QCOMPARE(f.state.doc_table.doc[d].doc_dirty, int16_t(0));
    QCOMPARE(f.dialogs.message_texts(), asks ? QStringList{sign_up_question} : QStringList{});
    if (asks) QCOMPARE(f.dialogs.messages.first().buttons, message_buttons::yes_no);
    QTRY_VERIFY(gone("common"));
    QVERIFY(!open_window("Sign_idf"));
}

void common_dialog_test::AnsweringNoRegistersNothingAndAsksAgain() {
    frame_fixture f;
    f.start();
    new_mail(f, u"NEW1");
    // The second round opens the dialog for the same mail again. The question must come back,
    // because a No is not remembered.
    for (int round = 0; round < 2; ++round) {
        f.dialogs.clear();
        f.dialogs.answers = {message_answer::no};
        click(open_header(f), "Command1");
        QCOMPARE(f.dialogs.message_texts(), QStringList{sign_up_question});
        QCOMPARE(f.state.addr_book.addr_count, int16_t(0));
        QCOMPARE(book_file(), std::string());
        QTRY_VERIFY(gone("common"));
    }
}

void common_dialog_test::RegistrationAppendsTheIdAsTheLastLine() {
    frame_fixture f;
    f.start();
    add_entries(f, {{u"FIRST", u"a"}});
    new_mail(f, u"");
    QWidget* w = open_header(f);
    // Typed in small letters; the registration dialog below has to show NEW01, as the ID is
    // changed to capitals before it gets there.
    type_into(child<QComboBox>(w, "Combo1"), QStringLiteral("new01"));
    f.dialogs.answers = {message_answer::yes};
    click(w, "Command1");
    QTRY_VERIFY(gone("common"));

    QWidget* sign = open_window("Sign_idf");
    QVERIFY(sign);
    QCOMPARE(sign->size(), QSize(266, 120));
    QVERIFY(QTest::qWaitForWindowExposed(sign));
    verify_centred(sign);
    QCOMPARE(text(sign, "Label2"), QStringLiteral("ID："));
    QCOMPARE(text(sign, "Label1"), QStringLiteral("NEW01"));
    QCOMPARE(text(sign, "Label3"), QStringLiteral("Input Relationship："));
    QCOMPARE(text(sign, "Text1"), QString());
    QCOMPARE(child(sign, "Text1")->geometry(), QRect(8, 64, 249, 18));
    QVERIFY(child<QPushButton>(sign, "Command1")->isDefault());
    verify_labels_fit(sign);

    // The relationship is stored exactly as typed: commas and blanks at either end included.
    type_into(child<QLineEdit>(sign, "Text1"), QStringLiteral(" 大学の先輩, ｻｰｸﾙ "));
    click(sign, "Command1");
    QTRY_VERIFY(gone("Sign_idf"));
    QCOMPARE(f.state.addr_book.addr_count, int16_t(2));
    // The new record stands after the existing one, and its blanks and comma are stored untouched
    // inside the quotes.
    QCOMPARE(book_file(), records({{u"FIRST", u"a"}, {u"NEW01", u" 大学の先輩, ｻｰｸﾙ "}}));

    // The next opening finds it in the book: no question, and its relationship shows.
    f.dialogs.clear();
    // OK! stored NEW01 in the mail, so the reopened dialog can look up the relationship registered
    // since.
    w = open_header(f);
    QCOMPARE(text(w, "Label4"), QStringLiteral(" 大学の先輩, ｻｰｸﾙ "));
    click(w, "Command1");
    QCOMPARE(f.dialogs.messages.size(), 0);
}

void common_dialog_test::RegistrationTheBookCannotTakeKeepsTheDialog_data() {
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("relationship");
    // Records put their texts between double quotes, so a quote inside the relationship cannot be
    // stored.
    QTest::newRow("double quote") << false << QStringLiteral("say \"hi\"");
    QTest::newRow("not in code page 932") << false << QStringLiteral("smile \U0001F600");
    // The loop fills the book with ID1, ID2 and so on up to its limit, so that one more entry
    // finds no room.
    QTest::newRow("512 entries") << true << QStringLiteral("friend");
}

void common_dialog_test::RegistrationTheBookCannotTakeKeepsTheDialog() {
    QFETCH(bool, full);
    QFETCH(QString, relationship);
    frame_fixture f;
    f.start();
    if (full)
        for (int k = 1; k <= max_addr_entries; ++k)
            QVERIFY(append_addr_entry(f.state, u"ID" + QString::number(k).toStdU16String(), u"").ok);
    // Taken after the filling, so it is what the file must still hold once the registration has
    // been refused.
    const std::string before = book_file();
    new_mail(f, u"NEW");
    // Opens the registration directly, without the header dialog and its question.
    SignIdDialog* sign = show_sign_idf(*f.frame);
    type_into(child<QLineEdit>(sign, "Text1"), relationship);
    click(sign, "Command1");
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages.first().text.startsWith(QStringLiteral("I cannot Sign Up This ID.\n")),
             qPrintable(f.dialogs.messages.first().text));
    QCOMPARE(f.dialogs.messages.first().icon, message_icon::exclamation);
    QVERIFY(open_window("Sign_idf"));
    // The typed text stays in the open dialog, so the user can correct it and try again.
    QCOMPARE(text(sign, "Text1"), relationship);
    QCOMPARE(f.state.addr_book.addr_count, int16_t(full ? max_addr_entries : 0));
    QCOMPARE(book_file(), before);
}

void common_dialog_test::HandlersTakeTheMailActiveWhenPressed() {
    frame_fixture f;
    f.start();
    add_entries(f, {{u"BBB", u"earlier"}});
    const int a = new_mail(f, u"AAA", u"title A");
    const int b = new_mail(f, u"BBB", u"title B");
    activate(f, 0);
    QWidget* w = open_header(f);
    QCOMPARE(text(w, "Text1"), QStringLiteral("title A"));
    type_into(child<QLineEdit>(w, "Text1"), QStringLiteral("typed"));
    // The active mail changes while the dialog is open. Its fields keep what they show, yet OK! is
    // to store them in the mail that is active now.
    activate(f, 1);
    click(w, "Command1");
    QCOMPARE(f.state.doc_table.doc[b].doc_sub, u"typed");
    // The second mail had BBB and now gets AAA, the ID still shown from the first mail. All the
    // fields go to the same mail, the untouched ones too.
    QCOMPARE(f.state.doc_table.doc[b].doc_to, u"AAA");
    QCOMPARE(f.state.doc_table.doc[a].doc_sub, u"title A");

    // The registration dialog registers the ID it shows: the ID of the mail it was opened for,
    // whichever mail is current at OK!.
    f.state.doc_table.doc[b].doc_to = u"";
    activate(f, 0);
    SignIdDialog* sign = show_sign_idf(*f.frame);
    QCOMPARE(text(sign, "Label1"), QStringLiteral("AAA"));
    activate(f, 1);
    // Unlike the header dialog, which takes its target at the click, this one holds on to the ID
    // it was opened with.
    QCOMPARE(text(sign, "Label1"), QStringLiteral("AAA"));
    type_into(child<QLineEdit>(sign, "Text1"), QStringLiteral("later"));
    click(sign, "Command1");
    QCOMPARE(book_file(), records({{u"BBB", u"earlier"}, {u"AAA", u"later"}}));
    QTRY_VERIFY(gone("Sign_idf"));

    // Opened for a mail without an ID, it registers nothing.
    f.dialogs.clear();
    // The second mail is active and its ID was emptied above, so the dialog opens without an ID.
    sign = show_sign_idf(*f.frame);
    QCOMPARE(text(sign, "Label1"), QString());
    click(sign, "Command1");
    QCOMPARE(f.dialogs.message_texts(), QStringList{QStringLiteral("I cannot Sign Up This ID.\nThe ID is empty.")});
    QCOMPARE(book_file(), records({{u"BBB", u"earlier"}, {u"AAA", u"later"}}));
    QVERIFY(open_window("Sign_idf"));
    click(sign, "Command2");
    QTRY_VERIFY(gone("common"));
    activate(f, 0);
    // Back at the first mail, whose ID is AAA, the header finds the entry that was registered
    // while the other mail was active.
    QCOMPARE(text(open_header(f), "Label4"), QStringLiteral("later"));
}

void common_dialog_test::CommonAgainBringsTheOpenDialogForward() {
    frame_fixture f;
    f.start();
    new_mail(f, u"ID1", u"stored");
    QWidget* w = open_header(f);
    type_into(child<QLineEdit>(w, "Text1"), QStringLiteral("half typed"));
    // The stored title changes behind the dialog's back. If choosing the menu item again reloaded
    // the fields, this text would replace what the user had half typed.
    f.state.doc_table.doc[f.frame->current_doc()].doc_sub = u"changed meanwhile";
    QCOMPARE(open_header(f), w);
    QCOMPARE(text(w, "Text1"), QStringLiteral("half typed"));
    int shown = 0;
    // Getting the same pointer back does not rule out a second dialog, so the visible ones are
    // counted.
    for (QWidget* top : QApplication::topLevelWidgets())
        shown += top->objectName() == QLatin1String("common") && top->isVisible();
    QCOMPARE(shown, 1);
}

void common_dialog_test::TheOpenListFollowsARegistration() {
    frame_fixture f;
    f.start();
    add_entries(f, {{u"OLD", u"o"}});
    new_mail(f, u"NEW");
    f.dialogs.answers = {message_answer::yes};
    click(open_header(f), "Command1");
    QTRY_VERIFY(gone("common"));
    // Common opened again while the registration is still open.
    QWidget* w = open_header(f);
    auto* combo = child<QComboBox>(w, "Combo1");
    QCOMPARE(combo->count(), 1);
    // Registers NEW with an empty relationship while the header dialog stands open beside it.
    click(open_window("Sign_idf"), "Command1");
    // The entry appears at the end of the open list, at the same position as in the book, so it
    // can be picked and deleted without reopening the dialog.
    QCOMPARE(items(combo), (QStringList{QStringLiteral("OLD"), QStringLiteral("NEW")}));
    pick(combo, 1);
    f.dialogs.clear();
    f.dialogs.answers = {message_answer::ok};
    click(w, "Command3");
    QCOMPARE(f.dialogs.message_texts(), QStringList{delete_question});
    QCOMPARE(book_file(), records({{u"OLD", u"o"}}));
}

void common_dialog_test::WithNoMailOkStoresNothingAndKeepsTheDialog() {
    frame_fixture f;
    f.start();
    add_entries(f, {{u"KEPT", u"k"}, {u"GONE", u"g"}});
    new_mail(f, u"KEPT");
    QWidget* w = open_header(f);
    // Closes the one mail there is while the dialog stays open, so OK! has nowhere to store the
    // fields.
    f.frame->commands().close();
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));

    type_into(child<QComboBox>(w, "Combo1"), QStringLiteral("typed"));
    click(w, "Command1");
    // The typed ID is not in the book, but without a mail to store it in the question does not
    // come either.
    QCOMPARE(f.dialogs.messages.size(), 0);
    QVERIFY(open_window("common"));
    QCOMPARE(text(w, "Combo1"), QStringLiteral("typed"));
    QCOMPARE(f.state.addr_book.addr_count, int16_t(2));

    // The book itself needs no mail.
    pick(child<QComboBox>(w, "Combo1"), 1);
    f.dialogs.answers = {message_answer::ok};
    click(w, "Command3");
    QCOMPARE(book_file(), records({{u"KEPT", u"k"}}));
}

void common_dialog_test::CancelAndEscapeStoreNothing() {
    frame_fixture f;
    f.start();
    const int d = new_mail(f, u"TO", u"SUB", u"FROM");
    QWidget* w = open_header(f);
    type_into(child<QLineEdit>(w, "Text1"), QStringLiteral("x"));
    type_into(child<QComboBox>(w, "Combo1"), QStringLiteral("y"));
    // A plain QDialog closes on Escape; this one has to stay open with what was typed.
    QTest::keyClick(child<QLineEdit>(w, "Text1"), Qt::Key_Escape);
    QVERIFY(open_window("common"));
    click(w, "Command2");
    QTRY_VERIFY(gone("common"));
    QCOMPARE(f.state.doc_table.doc[d].doc_sub, u"SUB");
    QCOMPARE(f.state.doc_table.doc[d].doc_to, u"TO");
    QCOMPARE(f.state.doc_table.doc[d].doc_from, u"FROM");
    QCOMPARE(f.dialogs.messages.size(), 0);
}

void common_dialog_test::EnterPressesOkAlsoAfterAnotherButtonWasClicked() {
    frame_fixture f;
    f.start();
    add_entries(f, {{u"ID1", u"known"}});
    const int d = new_mail(f, u"ID1", u"s", u"f");
    QWidget* w = open_header(f);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    type_into(child<QLineEdit>(w, "Text1"), QStringLiteral("typed"));
    // Delete ID is clicked for the focus it takes, and Cancel keeps the entry.
    f.dialogs.answers = {message_answer::cancel};
    auto* delete_button = child<QPushButton>(w, "Command3");
    delete_button->setFocus(Qt::MouseFocusReason);  // what the click does on a desktop
    click(w, "Command3");
    // In a Qt dialog a focused push button can take over Enter from the default button. The key
    // goes to the focused widget here, so Delete ID would answer if it had done so.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(gone("common"));
    // A single question proves that Enter did not press Delete ID a second time.
    QCOMPARE(f.dialogs.message_texts(), QStringList{delete_question});
    QCOMPARE(f.state.doc_table.doc[d].doc_sub, u"typed");
}

void common_dialog_test::ALongRelationshipShowsWholeOnHover() {
    frame_fixture f;
    f.start();
    // Long enough to need cutting, and with tags and an ampersand that must come through the tool
    // tip as plain text.
    const std::u16string rel = u"<b>大学のサークルの先輩</b>で、今は同じ会社の別の部署にいる人 & その奥さんの友人の山田さん";
    add_entries(f, {{u"ID1", rel}, {u"ID2", u"短い"}});
    new_mail(f, u"ID1");
    QWidget* w = open_header(f);
    auto* label = child<QLabel>(w, "Label4");
    // Cut with an ellipsis at a size still readable, never shrunk to nothing.
    QVERIFY(label->font().pointSizeF() >= w->font().pointSizeF() - 1.0);
    QVERIFY(label->text().endsWith(u'…'));
    // The shortened text, ellipsis included, has to fit the label's inner width, or it would be
    // cut once more when drawn.
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
    QTextDocument tip;
    // A tool tip may be read as rich text, so it is turned back into plain text through a
    // document. The result matches the relationship only if its tags and ampersand were escaped.
    tip.setHtml(label->toolTip());
    QCOMPARE(tip.toPlainText(), QString::fromStdU16String(rel));
    QCOMPARE(label->accessibleDescription(), QString::fromStdU16String(rel));
    // A short one shows as it is, with no tool tip.
    pick(child<QComboBox>(w, "Combo1"), 1);
    QCOMPARE(label->text(), QStringLiteral("短い"));
    QVERIFY(label->toolTip().isEmpty());
}

QTEST_MAIN(common_dialog_test)
// Another copy of the program registers and deletes while the dialog is open (here the test
// writes the file, as that copy would): its entries stay, what it deleted stays deleted, and
// the list shows the book as the file has it after each change.
void common_dialog_test::TheListFollowsTheBookThatAnotherCopyChanged() {
    frame_fixture f;
    f.start();
    add_entries(f, {{u"ABC", u"one"}, {u"DEF", u"two"}});
    new_mail(f, u"");
    QWidget* w = open_header(f);
    // Changes the file alone: the program's memory and the open list still hold ABC and DEF, while
    // the file has DEF and GHI.
    QVERIFY(write_file_atomic(support_file(addr_book_file_name), records({{u"DEF", u"two"}, {u"GHI", u"three"}})).ok);
    // ABC is gone already: refused, and the list follows.
    pick(child<QComboBox>(w, "Combo1"), 0);
    f.dialogs.answers = {message_answer::ok};
    click(w, "Command3");
    // One box asks the question, the other refuses with a reason: ABC can still be picked in the
    // old list but is no longer in the file.
    QCOMPARE(f.dialogs.message_texts().size(), 2);
    QVERIFY(f.dialogs.message_texts()[1].startsWith(cannot_delete + u'\n'));
    // A refused deletion refreshes the list as well, so position 0 now means DEF and the next pick
    // agrees with the file.
    QCOMPARE(items(child<QComboBox>(w, "Combo1")), (QStringList{QStringLiteral("DEF"), QStringLiteral("GHI")}));
    // DEF goes, GHI stays.
    pick(child<QComboBox>(w, "Combo1"), 0);
    f.dialogs.answers = {message_answer::ok};
    click(w, "Command3");
    // GHI was never added through this copy. It survives because the deletion works on the file's
    // current entries and not on those first held in memory.
    QCOMPARE(book_file(), records({{u"GHI", u"three"}}));
    QCOMPARE(items(child<QComboBox>(w, "Combo1")), QStringList{QStringLiteral("GHI")});
    QCOMPARE(f.state.addr_book.addr_count, int16_t(1));
}

#include "common_dialog_test.moc"
