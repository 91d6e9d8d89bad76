// The Customize dialog through the frame's menu: what it shows, what OK stores and writes, and
// what Illegal Number! and Cancel leave alone.
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <filesystem>

#include "dialogs/custom_dialog.h"
#include "support/dialog_driving.h"
#include "editor/file_commands.h"
#include "formats/settings_file.h"
#include "frame/status_bar.h"
#include "encoding/cp932.h"
#include "support/window_checks.h"

using namespace qv;
using namespace qv_test;

namespace {

// Chooses the menu entry as a user would, then looks the dialog up by its window name, so a test
// gets the same window the program opened. A test that reopens the dialog first waits with
// gone("custom"), so that the lookup cannot pick up the previous window.
QWidget* open_custom(frame_fixture& f) {
    choose(f, "menu_custom");
    return open_window("custom");
}

QComboBox* combo1(QWidget* w) { return child<QComboBox>(w, "Combo1"); }

// Clicks six pixels from the left edge at half height, because a radio button reacts only on its
// indicator and text, not on empty space beside them. The final check reports a click that had no
// effect. A failed QVERIFY2 in a helper leaves only the helper; the calling test runs on.
void select(QWidget* w, const char* option) {
    auto* o = child<QRadioButton>(w, option);
    QVERIFY2(o, option);
    QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(6, o->height() / 2));
    QVERIFY2(o->isChecked(), option);
}

// Collects the chosen options in ascending number order, so the expected lists must be written in
// that order too. The seven buttons form three groups: 1 to 3 for the footer, 4 and 5 for the line
// count, 6 and 7 for the CD player. A correct dialog therefore yields exactly three names.
QStringList checked(QWidget* w) {
    QStringList out;
    for (int i = 1; i <= 7; ++i) {
        const QByteArray name = "Option" + QByteArray::number(i);
        if (child<QRadioButton>(w, name.constData())->isChecked()) out << QString::fromLatin1(name);
    }
    return out;
}

// The settings that the frame starts with, written to the file as save_settings would.
void settle(frame_fixture& f, int16_t width, std::u16string footer) {
    // Memory and file are brought into step here, so a later comparison with the file shows only
    // what the dialog wrote. Values that a test assigns after this call stay in memory until
    // something saves them.
    f.state.settings.line_width = width;
    f.state.settings.footer = std::move(footer);
    f.state.settings.data_folder = u"/data/mails";
    QVERIFY(save_settings(f.state).ok);
}

}  // namespace

// Qt Test calls the private slots one after another; a slot ending in _data supplies rows, and the
// slot of the same name runs once for each row. The class holds no fields: every test builds its
// own frame_fixture, opens the dialog through the menu, drives its controls, and then compares the
// settings in memory, the file or the window with what it expects.
class custom_dialog_test : public QObject {
    Q_OBJECT
private slots:
    void OpensOnTheCurrentSettings_data();
    void OpensOnTheCurrentSettings();
    void IllegalNumberPutsTenBackAndChangesNothing_data();
    void IllegalNumberPutsTenBackAndChangesNothing();
    void WidthIsRoundedHalfToEven_data();
    void WidthIsRoundedHalfToEven();
    void FooterAndFolderAreStoredAndWritten();
    void AFolderTheFileCannotHoldIsRefused();
    void LineCountSwitchActsOnPanelTwoAtOnce();
    void CancelChangesNothing();
    void AFailedSaveIsReported();
    void TabLandsOnTheSelectedOptionOfEachGroup();
};

void custom_dialog_test::OpensOnTheCurrentSettings_data() {
    QTest::addColumn<QString>("footer");
    QTest::addColumn<int>("line_count_on");
    QTest::addColumn<int>("cd_on");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("post") << QStringLiteral("/POST") << 1 << 0 << QStringList{"Option1", "Option4", "Option7"};
    // The two switches count as on only when they are exactly 1. Here 0 selects Option5 for the
    // line count, and in the next row 2 selects Option5 and Option7 just as 0 would.
    QTest::newRow("end") << QStringLiteral("/END") << 0 << 1 << QStringList{"Option2", "Option5", "Option6"};
    QTest::newRow("empty") << QString() << 2 << 2 << QStringList{"Option3", "Option5", "Option7"};
    // The footer is matched with regard to case: "/post" is not "/POST", so it falls to Option3
    // like any text that is neither known footer.
    QTest::newRow("other text") << QStringLiteral("/post") << 1 << 0 << QStringList{"Option3", "Option4", "Option7"};
}

void custom_dialog_test::OpensOnTheCurrentSettings() {
    QFETCH(QString, footer);
    QFETCH(int, line_count_on);
    QFETCH(int, cd_on);
    QFETCH(QStringList, options);
    frame_fixture f;
    f.start();
    settle(f, 60, footer.toStdU16String());
    // Set after settle, so the file does not hold these two values; the dialog must take them from
    // the settings in memory.
    f.state.settings.line_count_on = static_cast<int16_t>(line_count_on);
    f.state.settings.cd_on = static_cast<int16_t>(cd_on);
    QWidget* w = open_custom(f);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Quondelvane"));
    QCOMPARE(w->size(), QSize(255, 198));
    // The position is checked only once the window is really on screen, since before that it need
    // not be final.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    verify_centred(w);
    verify_labels_fit(w);
    QCOMPARE(child<QLabel>(w, "Label2")->text(), QStringLiteral("☆Customize☆"));
    QVERIFY(child<QLabel>(w, "Label2")->font().italic());
    QCOMPARE(combo1(w)->currentText(), QStringLiteral("60"));
    QStringList widths;
    // Gives 10, 15, 20 and so on to 100, which is 19 entries; the comparison also fixes their
    // order.
    for (int n = 10; n <= 100; n += 5) widths << QString::number(n);
    QCOMPARE(items(combo1(w)), widths);
    QCOMPARE(child<QLineEdit>(w, "Text1")->text(), QStringLiteral("/data/mails"));
    QCOMPARE(checked(w), options);
    QVERIFY(child<QPushButton>(w, "Command1")->isDefault());
    // Every control lies inside the window.
    for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(w->rect().contains(c->geometry()), qPrintable(c->objectName()));
}

void custom_dialog_test::IllegalNumberPutsTenBackAndChangesNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("5") << QStringLiteral("5");
    QTest::newRow("9") << QStringLiteral("9");
    QTest::newRow("negative") << QStringLiteral("-30");
    QTest::newRow("empty") << QString();
    QTest::newRow("letters") << QStringLiteral("abc");
    // A number followed by other text is refused as a whole; the leading 60 is not taken.
    QTest::newRow("number then letters") << QStringLiteral("60abc");
    // The width is stored in an int16_t, whose largest value is 32767, so this is the first whole
    // number that does not fit.
    QTest::newRow("beyond 16 bits") << QStringLiteral("32768");
    QTest::newRow("huge") << QStringLiteral("1e300");
}

void custom_dialog_test::IllegalNumberPutsTenBackAndChangesNothing() {
    QFETCH(QString, typed);
    frame_fixture f;
    f.start();
    settle(f, 60, u"/END");
    // A copy, not a reference, so that it keeps the old values whatever the dialog does to the
    // state.
    const Settings before = f.state.settings;
    const std::string file_before = support_bytes(settings_file_name);
    QWidget* w = open_custom(f);
    type_into(combo1(w), typed);
    // A valid change beside the bad width: the footer must stay "/END", which shows that OK stores
    // nothing at all when one entry is refused.
    select(w, "Option3");
    click(w, "Command1");
    QCOMPARE(f.dialogs.message_texts(), QStringList{QStringLiteral("Illegal Number!")});
    QCOMPARE(f.dialogs.messages.first().icon, message_icon::exclamation);
    QCOMPARE(combo1(w)->currentText(), QStringLiteral("10"));
    QVERIFY(open_window("custom"));
    QVERIFY(f.state.settings == before);
    QCOMPARE(support_bytes(settings_file_name), file_before);

    // Pressed again, OK takes the 10 that was put back.
    click(w, "Command1");
    QCOMPARE(f.state.settings.line_width, int16_t(10));
    // Option3 stayed selected through the refusal, so the second OK stores the empty footer along
    // with the width.
    QCOMPARE(f.state.settings.footer, u"");
    QCOMPARE(settings_lines().at(0), " 10");
    QTRY_VERIFY(gone("custom"));
}

void custom_dialog_test::WidthIsRoundedHalfToEven_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("12.5") << QStringLiteral("12.5") << 12;
    QTest::newRow("13.5") << QStringLiteral("13.5") << 14;
    // The lower limit applies to the number as typed, before rounding. So 9.4 passes and is stored
    // as 9, although a typed 9 is refused.
    QTest::newRow("9.4 is more than 9 and rounds to 9") << QStringLiteral("9.4") << 9;
    QTest::newRow("9.5") << QStringLiteral("9.5") << 10;
    QTest::newRow("blanks around") << QStringLiteral(" 75 ") << 75;
    QTest::newRow("typed, not in the list") << QStringLiteral("72") << 72;
    QTest::newRow("largest") << QStringLiteral("32767") << 32767;
    QTest::newRow("full-width, as an input method types") << QStringLiteral("７２") << 72;
    QTest::newRow("full-width with a full stop") << QStringLiteral("１２．５") << 12;
    QTest::newRow("ideographic blanks around") << QStringLiteral("\u3000７５\u3000") << 75;
}

// Starts from the fresh settings file, without settle, so that the whole file can be predicted
// byte for byte: the lines the dialog owns from the new settings, the rest from the fresh text.
void custom_dialog_test::WidthIsRoundedHalfToEven() {
    QFETCH(QString, typed);
    QFETCH(int, stored);
    frame_fixture f;
    f.start();
    QWidget* w = open_custom(f);
    type_into(combo1(w), typed);
    click(w, "Command1");
    QCOMPARE(f.dialogs.messages.size(), 0);
    QCOMPARE(f.state.settings.line_width, int16_t(stored));
    // Customize writes its own lines; the others keep what the file held, here the fresh file.
    const QStringList fresh = QString::fromStdU16String(fresh_settings_text(documents_dir())).split(QStringLiteral("\r\n"));
    std::string expected;
    // Settings lines are numbered from 1, but the split list starts at 0, hence fresh[n - 1].
    // Splitting removed the line ends, so they are put back for the fresh lines; settings_line has
    // to bring its own.
    for (int n = 1; n <= settings_line_count; ++n)
        expected += customize_lines.test(static_cast<size_t>(n))
                        ? encode_cp932(settings_line(f.state.settings, n))
                        : encode_cp932(fresh[n - 1].toStdU16String() + u"\r\n");
    QCOMPARE(support_bytes(settings_file_name), expected);
    QCOMPARE(settings_lines().at(0), " " + std::to_string(stored));
}

void custom_dialog_test::FooterAndFolderAreStoredAndWritten() {
    frame_fixture f;
    f.start();
    settle(f, 60, u"/END");
    // OK without changes keeps what was there.
    click(open_custom(f), "Command1");
    QTRY_VERIFY(gone("custom"));
    QCOMPARE(f.state.settings.footer, u"/END");
    QCOMPARE(f.state.settings.data_folder, u"/data/mails");

    // The typed and the stored folder are kept apart because they can differ: an empty entry is
    // stored as the documents folder.
    struct step {
        const char* option;
        std::u16string footer;
        QString folder;
        std::u16string stored_folder;
    };
    // The passes run on one frame, each starting from what the last one stored. They show that
    // blanks around a folder are kept and that a folder need not exist to be accepted.
    for (const step& s : {step{"Option3", u"", QString(), documents_dir()},
                          step{"Option1", u"/POST", QStringLiteral(" /ﾒｰﾙ/送信 "), u" /ﾒｰﾙ/送信 "},
                          step{"Option2", u"/END", QStringLiteral("/no/such/folder"), u"/no/such/folder"}}) {
        QWidget* w = open_custom(f);
        select(w, s.option);
        type_into(child<QLineEdit>(w, "Text1"), s.folder);
        click(w, "Command1");
        QTRY_VERIFY(gone("custom"));
        QCOMPARE(f.state.settings.footer, s.footer);
        QCOMPARE(f.state.settings.data_folder, s.stored_folder);
        const std::vector<std::string> lines = settings_lines();
        QCOMPARE(lines.size(), size_t(14));
        // Index 1 is the footer and index 2 the folder, compared as CP932 bytes because that is
        // the encoding of the file.
        QCOMPARE(lines.at(1), encode_cp932(s.footer));
        QCOMPARE(lines.at(2), encode_cp932(s.stored_folder));
    }
}

// CP932 has no code for "é", so this folder could not be written and read back. The width of 70 is
// valid by itself but must not be stored either, and the dialog stays open with the typed folder
// still there to correct.
void custom_dialog_test::AFolderTheFileCannotHoldIsRefused() {
    frame_fixture f;
    f.start();
    settle(f, 60, u"/POST");
    const std::string file_before = support_bytes(settings_file_name);
    QWidget* w = open_custom(f);
    type_into(combo1(w), QStringLiteral("70"));
    type_into(child<QLineEdit>(w, "Text1"), QStringLiteral("/home/josé/mails"));
    click(w, "Command1");
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.state.settings.line_width, int16_t(60));
    QCOMPARE(f.state.settings.data_folder, u"/data/mails");
    QCOMPARE(support_bytes(settings_file_name), file_before);
    QVERIFY(open_window("custom"));
    QCOMPARE(child<QLineEdit>(w, "Text1")->text(), QStringLiteral("/home/josé/mails"));
}

void custom_dialog_test::LineCountSwitchActsOnPanelTwoAtOnce() {
    frame_fixture f;
    f.start();
    status_bar* status = f.frame->status();
    // On with no mail open: panel 2 is left as it was.
    f.state.settings.line_count_on = 0;
    // A marker text that the program would not produce, so any write to the panel shows up.
    status->set_panel_text(2, QStringLiteral("as it was"));
    QWidget* w = open_custom(f);
    select(w, "Option4");
    click(w, "Command1");
    QCOMPARE(f.state.settings.line_count_on, int16_t(1));
    QCOMPARE(status->panel_text(2), QStringLiteral("as it was"));
    QTRY_VERIFY(gone("custom"));

    f.frame->commands().new_mail();
    f.type(QStringLiteral("a\nb\nc"));
    // Three lines of text hold two line breaks, and the panel is expected to read " 2lines", with
    // a leading blank.
    QCOMPARE(status->panel_text(2), QStringLiteral(" 2lines"));
    w = open_custom(f);
    select(w, "Option5");
    click(w, "Command1");
    QCOMPARE(f.state.settings.line_count_on, int16_t(0));
    // Switching the count off empties the panel even though the mail is still open.
    QCOMPARE(status->panel_text(2), QString());
    QCOMPARE(settings_lines().at(11), " 0 ");
    QTRY_VERIFY(gone("custom"));

    // On again with a mail open: the count shows at once.
    w = open_custom(f);
    select(w, "Option4");
    click(w, "Command1");
    QCOMPARE(status->panel_text(2), QStringLiteral(" 2lines"));
}

// Changes the width, the folder and all three option groups before cancelling, so that a control
// which stored its value at once would be noticed.
void custom_dialog_test::CancelChangesNothing() {
    frame_fixture f;
    f.start();
    settle(f, 60, u"/POST");
    const Settings before = f.state.settings;
    const std::string file_before = support_bytes(settings_file_name);
    QWidget* w = open_custom(f);
    type_into(combo1(w), QStringLiteral("80"));
    type_into(child<QLineEdit>(w, "Text1"), QStringLiteral("/else"));
    select(w, "Option2");
    select(w, "Option5");
    select(w, "Option6");
    // Escape must not close this dialog; only the Cancel button, Command2, does so below.
    QTest::keyClick(combo1(w), Qt::Key_Escape);
    QVERIFY(open_window("custom"));
    click(w, "Command2");
    QTRY_VERIFY(gone("custom"));
    QVERIFY(f.state.settings == before);
    QCOMPARE(support_bytes(settings_file_name), file_before);
    // The next opening starts from the settings again.
    QCOMPARE(combo1(open_custom(f))->currentText(), QStringLiteral("60"));
}

void custom_dialog_test::AFailedSaveIsReported() {
    frame_fixture f;
    f.start();
    // A folder where the file should be: nothing can replace it.
    const std::filesystem::path ini = support_file(settings_file_name);
    // The file has to go first, because create_directory cannot make a folder where a regular file
    // stands.
    std::filesystem::remove(ini);
    std::filesystem::create_directory(ini);
    QWidget* w = open_custom(f);
    type_into(combo1(w), QStringLiteral("70"));
    click(w, "Command1");
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY(f.dialogs.messages.first().text.startsWith(
        QStringLiteral("Cannot write the settings file! The new settings hold until the program ends.\n")));
    QVERIFY(f.dialogs.messages.first().text.contains(QString::fromLocal8Bit(ini.string().c_str())));
    // Unlike a refused entry, a failed save still leaves the new width in memory and closes the
    // dialog.
    QCOMPARE(f.state.settings.line_width, int16_t(70));
    QTRY_VERIFY(gone("custom"));
}

void custom_dialog_test::TabLandsOnTheSelectedOptionOfEachGroup() {
    frame_fixture f;
    f.start();
    settle(f, 60, u"/END");
    f.state.settings.line_count_on = 1;
    f.state.settings.cd_on = 0;
    QWidget* w = open_custom(f);
    // Without an active window there may be no focus widget, and the key clicks below need one to
    // send to.
    QVERIFY(QTest::qWaitForWindowActive(w));
    QStringList options;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString name = QApplication::focusWidget()->objectName();
        // Each name is recorded on its first visit only, so going round the dialog more than once
        // in twelve presses does not alter the list. An unselected button that took the focus
        // would appear as an extra name.
        if (name.startsWith(u"Option") && !options.contains(name)) options << name;
    }
    QCOMPARE(options, (QStringList{"Option2", "Option4", "Option7"}));
    // Space on the CD Player group keeps the player off.
    while (QApplication::focusWidget()->objectName() != QLatin1String("Option7"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(checked(w), (QStringList{"Option2", "Option4", "Option7"}));
    // The arrow keys still move within a group, and Tab then lands on the new choice.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(checked(w), (QStringList{"Option2", "Option4", "Option6"}));
    click(w, "Command2");
}

// Supplies main with the application object and runs the slots. The moc file is included after it
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(custom_dialog_test)
#include "custom_dialog_test.moc"
