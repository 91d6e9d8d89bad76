// Font, Back Color and Wall Color through the frame's menu, with the font and colour dialogs
// answered from a script (and once the program's own Qt dialogs); the settings are checked in
// memory, in the file and on the windows.
#include <QColorDialog>
#include <QFontDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "support/dialog_driving.h"
#include "dialogs/font_colour_commands.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "formats/settings_file.h"
#include "encoding/cp932.h"
#include "support/when_modal.h"
#include "widgets/packed_colour.h"
#include "widgets/qt_user_dialogs.h"

using namespace qv;
using namespace qv_test;

namespace {

// Leaves the anchor at from and the caret at to, with to itself outside the selection: 1 and 3 in
// "abcd" select "bc".
void select_range(text_control* t, int from, int to) {
    QTextCursor c = t->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    t->setTextCursor(c);
}

// The index counts windows in the order they were created, so 0 stays the first mail whichever
// window is active or on top.
void activate(frame_fixture& f, int index) {
    f.frame->workspace()->setActiveSubWindow(f.frame->workspace()->subWindowList(QMdiArea::CreationOrder).at(index));
}

// Back Color shows up as the palette's Base role, so this is what the tests compare before and
// after.
QColor base_of(editor_window* e) { return e->text1()->palette().color(QPalette::Base); }

}  // namespace

// Each test that goes through the frame queues its answers in f.dialogs before it chooses the
// command: fonts for Font, colours for the two colour commands, with nullopt standing for Cancel.
// The seed lists then tell how often a dialog was asked for and what it started from. A packed
// colour has red in its low byte, so 0x563412 is QColor(0x12, 0x34, 0x56).
class font_colour_commands_test : public QObject {
    Q_OBJECT
private slots:
    void FontStartsFromTheSelection();
    void FontStoresWritesAndAppliesTheChoice_data();
    void FontStoresWritesAndAppliesTheChoice();
    void MixedSelectionShowsNoFontDialog();
    void SizesTheControlCannotShowChangeNothing();
    void CancelledDialogsChangeNothing();
    void BackColorReachesTheOtherMailAtItsNextActivation();
    void WallColorWorksWithNoMailAndSurvivesARestart();
    void NoMailWindowMeansNoFontOrBackColorDialog();
    void FontNotSavedIsReportedAndNotApplied();
    void QtDialogsStartFromTheSeedAndCancelGivesNothing();
};

// The font dialog must open with the control's font and the colour of the selected text. Only "bc"
// is coloured, so the seed's colour has to come from the selection. The scripted answer is Cancel
// because only the seed matters here.
void font_colour_commands_test::FontStartsFromTheSelection() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    text_control* t = f.current()->text1();
    t->set_text(u"abcd");
    select_range(t, 1, 3);
    t->set_sel_color(0x0000FF);
    f.dialogs.fonts = {std::nullopt};
    choose(f, "menu_font");
    QCOMPARE(f.dialogs.font_seeds.size(), 1);
    const font_choice seed = f.dialogs.font_seeds.first();
    QCOMPARE(seed.name, t->control_font().family());
    QCOMPARE(seed.size, t->control_font().pointSizeF());
    QCOMPARE(seed.size, 14.0);
    QVERIFY(!seed.bold && !seed.italic && !seed.underline && !seed.strikethru);
    QCOMPARE(seed.color, colour(0x0000FF));
}

void font_colour_commands_test::FontStoresWritesAndAppliesTheChoice_data() {
    // The size is stored as a whole number, and the two halves pin the rounding to the even
    // neighbour: 10.5 gives 10 and 11.5 gives 12. Plain rounding up would fail the first row,
    // cutting off the second.
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("stored_size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strike");
    QTest::newRow("10.5, bold, underline") << 10.5 << 10 << true << false << true << false;
    QTest::newRow("11.5, italic, strikethrough") << 11.5 << 12 << false << true << false << true;
    QTest::newRow("12, plain") << 12.0 << 12 << false << false << false << false;
}

void font_colour_commands_test::FontStoresWritesAndAppliesTheChoice() {
    QFETCH(double, size);
    QFETCH(int, stored_size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strike);
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    editor_window* first = f.current();
    f.frame->commands().new_mail();
    editor_window* second = f.current();
    f.type(QStringLiteral("text"));
    // Taken after the second mail is opened, so a later difference can only come from the Font
    // command or from activating the first window.
    const QFont first_before = first->text1()->control_font();

    f.dialogs.fonts = {font_choice{QStringLiteral("IPAGothic"), size, bold, italic, underline, strike, 0x336699}};
    choose(f, "menu_font");
    const Settings& s = f.state.settings;
    QCOMPARE(s.font_name, u"IPAGothic");
    QCOMPARE(s.font_size, int16_t(stored_size));
    // In memory the flags are texts, "-1" for on and "0" for off, not booleans.
    const auto flag = [](bool on) { return std::u16string(on ? u"-1" : u"0"); };
    QCOMPARE(s.font_bold, flag(bold));
    QCOMPARE(s.font_italic, flag(italic));
    QCOMPARE(s.font_underline, flag(underline));
    QCOMPARE(s.font_strike, flag(strike));
    QCOMPARE(s.fore_color, colour(0x336699));
    const std::vector<std::string> lines = settings_lines();
    // The lines are checked by position, so a setting added or moved in the file breaks these
    // indexes. Numbers are written with a blank on both sides and flags without: 0x336699 stands
    // as " 3368601 ", bold as "-1".
    QCOMPARE(lines.size(), size_t(14));
    const auto file_flag = [](bool on) { return std::string(on ? "-1" : "0"); };
    QCOMPARE(lines.at(3), "IPAGothic");
    QCOMPARE(lines.at(4), " " + std::to_string(stored_size) + " ");
    QCOMPARE(lines.at(5), file_flag(bold));
    QCOMPARE(lines.at(6), file_flag(italic));
    QCOMPARE(lines.at(7), file_flag(underline));
    QCOMPARE(lines.at(8), file_flag(strike));
    QCOMPARE(lines.at(9), " " + std::to_string(0x336699) + " ");

    // At once in the current window, strikethrough included.
    const QFont now = second->text1()->control_font();
    QCOMPARE(now.family(), QStringLiteral("IPAGothic"));
    QCOMPARE(now.pointSize(), stored_size);
    QCOMPARE(now.bold(), bold);
    QCOMPARE(now.italic(), italic);
    QCOMPARE(now.underline(), underline);
    QCOMPARE(now.strikeOut(), strike);
    QCOMPARE(second->text1()->sel_color(), std::optional<colour>(0x336699));
    QCOMPARE(second->text1()->palette().color(QPalette::Text), to_qcolor(0x336699));

    // The other window takes it when it is next activated; strikethrough stays as it had it.
    QCOMPARE(first->text1()->control_font(), first_before);
    activate(f, 0);
    QCOMPARE(first->text1()->control_font().pointSize(), stored_size);
    QCOMPARE(first->text1()->control_font().bold(), bold);
    // Holds in the strikethrough row too, where the current window did take it: activation passes
    // on size and bold but not strikethrough.
    QVERIFY(!first->text1()->control_font().strikeOut());
}

// The first two letters are red, and the selection then covers "bcd", one red letter and two in
// the default colour. With no single colour to start from, the command ends before it asks for a
// font, so no answer is queued.
void font_colour_commands_test::MixedSelectionShowsNoFontDialog() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    text_control* t = f.current()->text1();
    t->set_text(u"abcd");
    select_range(t, 0, 2);
    t->set_sel_color(0x0000FF);
    select_range(t, 1, 4);
    const Settings before = f.state.settings;
    choose(f, "menu_font");
    QCOMPARE(f.dialogs.font_seeds.size(), 0);
    QVERIFY(f.state.settings == before);
}

void font_colour_commands_test::SizesTheControlCannotShowChangeNothing() {
    // 0.4 is above zero but rounds to 0, and 513 is just past the upper end. Each size gets a
    // fresh fixture, so one that was wrongly stored cannot hide behind the next.
    for (double size : {0.0, 0.4, 513.0, 5000.0}) {
        frame_fixture f;
        f.start();
        f.frame->commands().new_mail();
        editor_window* e = f.current();
        const Settings before = f.state.settings;
        const std::string file_before = support_bytes(settings_file_name);
        const QFont font_before = e->text1()->control_font();
        // Name and bold differ from the defaults as well, so a command that stored those and
        // dropped only the size would be caught by the comparison below.
        f.dialogs.fonts = {font_choice{QStringLiteral("IPAGothic"), size, true, false, false, false, 0}};
        choose(f, "menu_font");
        QVERIFY2(f.state.settings == before, qPrintable(QString::number(size)));
        QCOMPARE(support_bytes(settings_file_name), file_before);
        QCOMPARE(e->text1()->control_font(), font_before);
    }
}

void font_colour_commands_test::CancelledDialogsChangeNothing() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    editor_window* e = f.current();
    const Settings before = f.state.settings;
    const std::string file_before = support_bytes(settings_file_name);
    const QFont font_before = e->text1()->control_font();
    const QColor base_before = base_of(e);
    const QBrush wall_before = f.frame->workspace()->background();
    f.dialogs.fonts = {std::nullopt};
    // One Cancel for Back Color and one for Wall Color, used up in the order the commands are
    // chosen.
    f.dialogs.colours = {std::nullopt, std::nullopt};
    choose(f, "menu_font");
    choose(f, "menu_back");
    choose(f, "menu_wall");
    QCOMPARE(f.dialogs.font_seeds.size(), 1);
    QCOMPARE(f.dialogs.colour_seeds.size(), 2);
    QCOMPARE(f.dialogs.unscripted, 0);
    QVERIFY(f.state.settings == before);
    // Compares the bytes, so it shows that the contents are the same, not that the file was left
    // unwritten.
    QCOMPARE(support_bytes(settings_file_name), file_before);
    QCOMPARE(e->text1()->control_font(), font_before);
    QCOMPARE(base_of(e), base_before);
    QCOMPARE(f.frame->workspace()->background(), wall_before);
}

// Back Color repaints only the current window at once; any other picks the colour up from the
// settings when it is activated. The test therefore looks at the first mail twice, before and
// after activating it.
void font_colour_commands_test::BackColorReachesTheOtherMailAtItsNextActivation() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    editor_window* first = f.current();
    f.frame->commands().new_mail();
    editor_window* second = f.current();
    const QColor was = base_of(first);
    f.dialogs.colours = {colour(0x00FF00)};
    choose(f, "menu_back");
    // The dialog starts from the colour in use, white here as nothing has been changed yet.
    QCOMPARE(f.dialogs.colour_seeds, QList<colour>{colour(0xFFFFFF)});
    QCOMPARE(base_of(second), QColor(0, 255, 0));
    QCOMPARE(base_of(first), was);
    QCOMPARE(f.state.settings.back_color, colour(0x00FF00));
    // 0x00FF00 in decimal, with the blanks that the file puts round numbers.
    QCOMPARE(settings_lines().at(10), " 65280 ");
    activate(f, 0);
    QCOMPARE(base_of(first), QColor(0, 255, 0));
}

// The wall is the workspace's own background and belongs to no mail, so the command has to work on
// a frame where none was opened.
void font_colour_commands_test::WallColorWorksWithNoMailAndSurvivesARestart() {
    frame_fixture f;
    f.start();
    f.dialogs.colours = {colour(0x563412)};
    choose(f, "menu_wall");
    QCOMPARE(f.dialogs.colour_seeds, QList<colour>{colour(0x19999D)});
    QCOMPARE(f.frame->workspace()->background().color(), QColor(0x12, 0x34, 0x56));
    QCOMPARE(f.state.settings.wall_color, colour(0x563412));
    QCOMPARE(settings_lines().at(12), " " + std::to_string(0x563412) + " ");
    // A second, fresh state loaded from the same file plays the next start; checking f.state again
    // would prove nothing about what was written.
    app_state next_start;
    load_settings(next_start);
    QCOMPARE(next_start.settings.wall_color, colour(0x563412));
}

void font_colour_commands_test::NoMailWindowMeansNoFontOrBackColorDialog() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.frame->commands().close();
    QVERIFY(!f.frame->current_editor());
    const Settings before = f.state.settings;
    // Called directly and not through the menu, so that the commands' own check for a current mail
    // is what is tested.
    font_command(*f.frame);
    back_color_command(*f.frame);
    QCOMPARE(f.dialogs.font_seeds.size(), 0);
    QCOMPARE(f.dialogs.colour_seeds.size(), 0);
    QVERIFY(f.state.settings == before);
}

void font_colour_commands_test::FontNotSavedIsReportedAndNotApplied() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    const QFont before = f.current()->text1()->control_font();
    const std::filesystem::path ini = support_file(settings_file_name);
    // A directory under the settings file's name makes the write fail for every user, root
    // included, which taking away write permission would not.
    std::filesystem::remove(ini);
    std::filesystem::create_directory(ini);
    f.dialogs.fonts = {font_choice{QStringLiteral("IPAGothic"), 20, true, false, false, false, 0}};
    f.dialogs.colours = {colour(0x0000FF)};
    choose(f, "menu_font");
    // Font stores first, then writes, and applies only after a successful write: the new size is
    // in memory while the window keeps its old font.
    QCOMPARE(f.state.settings.font_size, int16_t(20));
    QCOMPARE(f.current()->text1()->control_font(), before);
    // The colour commands change the window first, then store, then write.
    choose(f, "menu_back");
    // 0x0000FF is pure red, already on the window although the write failed.
    QCOMPARE(base_of(f.current()), QColor(255, 0, 0));
    // One message from each of the two commands.
    QCOMPARE(f.dialogs.messages.size(), 2);
    for (const asked_message& m : f.dialogs.messages) {
        QVERIFY(m.text.startsWith(QStringLiteral("Cannot write the settings file!")));
        QCOMPARE(m.icon, message_icon::exclamation);
    }
}

// Runs the real Qt dialogs, which block inside choose_font and choose_color. The handler that
// answers each one must therefore be set up before the call, and a new one is needed for every
// dialog. Values it captures by reference are read only after the call returns.
void font_colour_commands_test::QtDialogsStartFromTheSeedAndCancelGivesNothing() {
    // Qt's dialogs may keep their own settings; they go to a folder of this test.
    frame_fixture home;
    qt_user_dialogs dialogs;
    const font_choice seed{QStringLiteral("DejaVu Sans"), 11, true, false, true, false, 0x123456};
    QFont shown;
    when_modal([&shown](QWidget* w) {
        auto* dialog = qobject_cast<QFontDialog*>(w);
        QVERIFY(dialog);
        // Read before accept, so it is the font the dialog opened with and not the result.
        shown = dialog->currentFont();
        dialog->accept();
    });
    const std::optional<font_choice> chosen = dialogs.choose_font(seed);
    QVERIFY(chosen);
    QCOMPARE(shown.family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(shown.pointSizeF(), 11.0);
    QVERIFY(shown.bold());
    // Accepting without a change must give back the whole seed, including the colour and the
    // underline that are not checked on the dialog itself.
    QCOMPARE(*chosen, seed);

    when_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    QVERIFY(!dialogs.choose_font(seed));

    QColor start;
    when_modal([&start](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        QVERIFY(dialog);
        start = dialog->currentColor();
        // Differs from the seed, so the result below cannot be the starting colour handed back.
        // QColor(1, 2, 3) packs to 0x030201, red lowest.
        dialog->setCurrentColor(QColor(1, 2, 3));
        dialog->accept();
    });
    QCOMPARE(dialogs.choose_color(0x563412), std::optional<colour>(0x030201));
    QCOMPARE(start, QColor(0x12, 0x34, 0x56));
    when_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    QVERIFY(!dialogs.choose_color(0));
}

// Supplies main with a QApplication, which the widgets need. The moc file has to be included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(font_colour_commands_test)
#include "font_colour_commands_test.moc"
