// The marks on machine-dependent characters and Make Common, driven through a real frame: the
// marks come and go with the switch and with edits, the count in panel 1, the conversion of a
// selection or of the whole mail as one Undo step, and a mail that converts and writes byte for
// byte as it must.
#include <QAction>
#include <QTest>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/machine_marks.h"
#include "editor/mail_doc.h"
#include "editor/mail_io.h"
#include "editor/text_control.h"
#include "frame/status_bar.h"
#include <QLabel>
#include "encoding/cp932.h"
#include "formats/conf_file.h"
#include "support/dialog_driving.h"
#include "support/frame_fixture.h"
#include "support/typing.h"

using namespace qv;
using namespace qv_test;

namespace {

text_control* text_of(const frame_fixture& f) { return f.current()->text1(); }
QString mail_text(const frame_fixture& f) { return QString::fromStdU16String(text_of(f)->text()); }
QString panel1(const frame_fixture& f) { return f.frame->status_text(1); }
size_t marks_shown(const frame_fixture& f) {
    return machine_marks_of(text_of(f))->marks_in(text_of(f)->viewport()->rect()).size();
}

void mail_with(frame_fixture& f, const QString& text) {
    f.frame->commands().new_mail();
    text_of(f)->set_text(text.toStdU16String());
}

void select(frame_fixture& f, int from, int to) {
    QTextCursor cursor = text_of(f)->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    text_of(f)->setTextCursor(cursor);
}

std::string fixture(const char* name) {
    std::string bytes;
    read_file(std::filesystem::path(QV_FIXTURES) / "make_common" / name, bytes);
    return bytes;
}

}  // namespace

class machine_marks_test : public QObject {
    Q_OBJECT
private slots:
    void MarksComeAndGoWithTheSwitchAndWithEdits();
    void MakeCommonWorksOnTheSelectionOrTheWholeMail();
    void MakeCommonNamesKanjiWithoutACommonFormAndALineTooWide();
    void AMailOfRow13AndHalfWidthKanaConvertsAndWritesByteExact();
};

void machine_marks_test::MarksComeAndGoWithTheSwitchAndWithEdits() {
    frame_fixture f;
    f.start();
    mail_with(f, QStringLiteral("①は㈱の\r\nｶﾅ、≒"));
    QAction* item = f.frame->findChild<QAction*>(QStringLiteral("menu_machine_marks"));
    QVERIFY(item && item->isCheckable() && !item->isChecked());
    QCOMPARE(marks_shown(f), size_t{0});

    item->trigger();
    QVERIFY(item->isChecked());
    // ① ㈱ ｶ ﾅ; ≒ is in JIS X 0208 as well.
    QCOMPARE(marks_shown(f), size_t{4});
    QCOMPARE(panel1(f), machine_count_text(4));
    QVERIFY(support_bytes(conf_file_name).find("machine_marks=1") != std::string::npos);

    // Typed in, the count and the marks follow.
    QTextCursor end = text_of(f)->textCursor();
    end.movePosition(QTextCursor::End);
    text_of(f)->setTextCursor(end);
    type_keys(text_of(f), QStringLiteral("㍻"));
    QTRY_COMPARE(panel1(f), machine_count_text(5));
    QCOMPARE(marks_shown(f), size_t{5});
    // Taken away, too.
    select(f, 0, 4);
    QTest::keyClick(text_of(f), Qt::Key_Delete);
    QTRY_COMPARE(panel1(f), machine_count_text(3));
    QCOMPARE(marks_shown(f), size_t{3});
    // Back in the middle and out again, past the ones that moved.
    text_of(f)->undo();
    QTRY_COMPARE(panel1(f), machine_count_text(5));
    select(f, 5, 7);  // ｶﾅ
    QTest::keyClick(text_of(f), Qt::Key_Backspace);
    QTRY_COMPARE(panel1(f), machine_count_text(3));
    QCOMPARE(marks_shown(f), size_t{3});

    item->trigger();
    QCOMPARE(marks_shown(f), size_t{0});
    QVERIFY(support_bytes(conf_file_name).find("machine_marks=0") != std::string::npos);
    // A new mail window takes the switch as it stands.
    item->trigger();
    mail_with(f, QStringLiteral("ﾃｽﾄ"));
    QCOMPARE(marks_shown(f), size_t{3});
}

void machine_marks_test::MakeCommonWorksOnTheSelectionOrTheWholeMail() {
    frame_fixture f;
    f.start();
    const QString mail = QStringLiteral("①㈱ｶﾞｲﾄﾞ\r\n№５ ℡ＡＢ");
    mail_with(f, mail);
    f.current()->mark_unchanged();
    select(f, 1, 5);  // ㈱ｶﾞｲ
    choose(f, "menu_make_common");
    QCOMPARE(mail_text(f), QStringLiteral("①(株)ガイﾄﾞ\r\n№５ ℡ＡＢ"));
    QCOMPARE(f.state.doc_table.doc[f.frame->current_doc()].doc_dirty, 1);
    QVERIFY2(panel1(f).contains(QStringLiteral("Made common: 3")), qPrintable(panel1(f)));

    select(f, 0, 0);
    choose(f, "menu_make_common_ascii");
    QCOMPARE(mail_text(f), QStringLiteral("(1)(株)ガイド\r\nNo.5 TELAB"));
    // One Undo step each.
    text_of(f)->undo();
    QCOMPARE(mail_text(f), QStringLiteral("①(株)ガイﾄﾞ\r\n№５ ℡ＡＢ"));
    text_of(f)->undo();
    QCOMPARE(mail_text(f), mail);
    // The caret's panel counts the new columns: ①㈱ｶﾞｲﾄﾞ was nine, (1)(株)ガイド is thirteen.
    select(f, 7, 7);  // the end of the first line
    QCOMPARE(f.frame->status()->caret_panel()->text(), QStringLiteral("1:10"));
    choose(f, "menu_make_common");
    QCOMPARE(mail_text(f), QStringLiteral("(1)(株)ガイド\r\nNo.５ TELＡＢ"));
    QCOMPARE(f.frame->status()->caret_panel()->text(), QStringLiteral("1:14"));
}

void machine_marks_test::MakeCommonNamesKanjiWithoutACommonFormAndALineTooWide() {
    frame_fixture f;
    f.start();
    f.state.settings.line_width = 10;
    choose(f, "menu_machine_marks");  // its count must not take the panel from the notice
    mail_with(f, QStringLiteral("髙橋ｶﾞｲﾄﾞ\r\n﨑"));
    choose(f, "menu_make_common");
    QCoreApplication::processEvents();  // where a pending recount would run
    QCOMPARE(mail_text(f), QStringLiteral("髙橋ガイド\r\n﨑"));
    QVERIFY2(panel1(f).contains(QStringLiteral("kept: 髙﨑")), qPrintable(panel1(f)));
    // Seven columns became ten: still within the width.
    QVERIFY2(!panel1(f).contains(QStringLiteral("passes the width")), qPrintable(panel1(f)));
    mail_with(f, QStringLiteral("あいうｴｵ①"));
    choose(f, "menu_make_common");
    QCOMPARE(mail_text(f), QStringLiteral("あいうエオ(1)"));
    QVERIFY2(panel1(f).contains(QStringLiteral("a line passes the width")), qPrintable(panel1(f)));
}

void machine_marks_test::AMailOfRow13AndHalfWidthKanaConvertsAndWritesByteExact() {
    frame_fixture f;
    f.start();
    f.write_bytes(QStringLiteral("mail.txt"), fixture("row13_and_kana.txt"));
    f.dialogs.files.push_back(f.path(QStringLiteral("mail.txt")));
    choose(f, "menu_textopen");
    QVERIFY(f.current());
    choose(f, "menu_make_common");
    mail_doc& mail = *f.current()->mail();
    QVERIFY(write_mail_file(*f.frame, mail, f.path(QStringLiteral("out.txt"))));
    const std::string expected_body = fixture("row13_and_kana_common.txt");
    const std::u16string body = decode_cp932(expected_body);
    const std::string expected =
        mail_bytes(mail.header(), body, f.state.settings.footer);
    QCOMPARE(f.read_bytes(QStringLiteral("out.txt")), expected);
    QVERIFY(f.read_bytes(QStringLiteral("out.txt")).find(expected_body) != std::string::npos);
}

QTEST_MAIN(machine_marks_test)
#include "machine_marks_test.moc"
