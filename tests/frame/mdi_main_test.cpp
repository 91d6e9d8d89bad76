// The frame: first start, the menu tree, the close guard, the document set and the Windows menu.
#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTextCursor>
#include <filesystem>

#include <sys/stat.h>

#include "cdplayer/audio_menu.h"
#include "cdplayer/cd_player.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "editor/width_guide.h"
#include "formats/conf_file.h"
#include "formats/settings_file.h"
#include "frame/frame_menus.h"
#include "frame/mdi_main.h"
#include "frame/start_frame.h"
#include "frame/status_bar.h"
#include "frame/window_arrangement.h"
#include "platform/support_dir.h"
#include "support/dialog_driving.h"
#include "support/frame_fixture.h"
#include "widgets/geometry.h"
#include "widgets/gothic_font.h"

using namespace qv;
using qv_test::support_bytes;

namespace {

// Drives a whole frame with scripted dialogs and checks its menus, status bar, window arrangement,
// closing rules and what one start leaves for the next. A test starts a frame_fixture, acts
// through menu items, keys or commands(), and then reads the widgets, the state, the recorded
// messages or the written files. A second start within a test drops the frame, puts a fresh
// app_state in place and starts again over the same support folder, so what carries over must have
// come from the files. Menu items are found by object name, and an unknown name gives null.
QAction* item(const frame_fixture& f, const char* name) { return f.frame->findChild<QAction*>(QLatin1String(name)); }

// The tree as "name|caption|shortcut" lines, depth shown by leading dots.
void flatten(const QList<QAction*>& actions, const QString& indent, QStringList& out) {
    // Goes depth first: an item's line comes before those of its submenu, which get one dot more.
    // So menu_color gives ".menu_color|Color|" and its first child "..menu_back|Back Color|".
    for (QAction* a : actions) {
        // A separator gets an empty caption, as in ".bar01||". The portable form of a shortcut
        // does not depend on the language of the desktop, so the expected lines hold everywhere.
        out << indent + a->objectName() + u'|' + (a->isSeparator() ? QString() : a->text()) + u'|' +
                   a->shortcut().toString(QKeySequence::PortableText);
        if (a->menu()) flatten(a->menu()->actions(), indent + u'.', out);
    }
}

// NewMail 1 to 3, in the order they were opened.
QList<QMdiSubWindow*> three_new_mails(const frame_fixture& f) {
    // Meant for a frame with no mail open yet, so that index 0 of the result is NewMail 1. The
    // list is asked for in creation order because the callers then change which window is active
    // and still address the mails by index.
    for (int i = 0; i < 3; ++i) f.frame->commands().new_mail();
    return f.frame->workspace()->subWindowList(QMdiArea::CreationOrder);
}

// Visits the items in the same order as flatten() but collects the actions themselves, so a
// comparison tells two items apart even where their texts agree.
void walk(const QList<QAction*>& actions, QList<QAction*>& out) {
    for (QAction* a : actions) {
        out << a;
        if (a->menu()) walk(a->menu()->actions(), out);
    }
}

// The Edit menu's items beyond the frame's own, each with the key that chooses it, if any.
struct newer_edit_item {
    const char* name;
    // Key_unknown marks an item without a key of its own to test. Undo, Redo and Select All are
    // among them: their captions name a key after a tab, but their actions carry no shortcut.
    QKeyCombination key = Qt::Key_unknown;
};
// Read for both states: with no mail open these items must be off, and with one they must be on.
// An item added here is covered by both checks.
constexpr newer_edit_item newer_edit_items[] = {
    {"menu_undo"},
    {"menu_redo"},
    {"menu_select_all"},
    {"menu_find", Qt::CTRL | Qt::Key_F},
    {"menu_find_next", Qt::Key_F3},
    {"menu_find_previous", Qt::SHIFT | Qt::Key_F3},
    {"menu_replace", Qt::CTRL | Qt::Key_H},
    {"menu_make_common"},
    {"menu_make_common_ascii"},
};

// With no mail open, each newer Edit item is off, and neither choosing it nor its key does
// anything: no dialog, no notice, no window.
void verify_newer_edit_items_do_nothing(const frame_fixture& f) {
    // A failed check in this helper only returns from the helper, so the caller has to ask
    // currentTestFailed() afterwards. The keys go to the frame as shortcuts, which need an active
    // window; the caller waits for that first.
    for (const newer_edit_item& n : newer_edit_items) {
        QVERIFY2(!item(f, n.name)->isEnabled(), n.name);
        item(f, n.name)->trigger();
        if (n.key.key() != Qt::Key_unknown) QTest::keyClick(f.frame.get(), n.key.key(), n.key.keyboardModifiers());
    }
    QVERIFY(!qv_test::open_window("find_"));
    // Panel 1 is where a notice would show. It must be blank before the call, or an older text
    // would be taken for a new notice.
    QCOMPARE(f.frame->status_text(1), QString());
    QVERIFY(f.frame->workspace()->subWindowList().isEmpty());
    QCOMPARE(f.dialogs.messages.size(), 0);
}

// Counts the paint events each watched widget is sent, and the layout requests, which bring
// paints after them.
struct paint_counter : QObject {
    // Keyed by the watched object. Reading a widget that was never painted through operator[] adds
    // it with 0, so a comparison with 0 works without asking whether the key exists.
    QHash<QObject*, int> painted;
    int layouts = 0;
    // Returning false passes the event on, so the widgets paint and lay themselves out as usual
    // while they are counted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++painted[watched];
        if (event->type() == QEvent::LayoutRequest) ++layouts;
        return false;
    }
};

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// supplies the rows for the slot named without that ending, so the two names have to change
// together.
class mdi_main_test : public QObject {
    Q_OBJECT
private slots:
    void FirstStartCreatesSupportFilesAndShowsAnEmptyFrame();
    void MenuTreeHasItsCaptionsShortcutsAndOrder();
    void EachMenuKeyReachesItsOwnPlaceInTheTree();
    void EachCheckItemShowsItsOptionFromTheFile();
    void ASwitchThatCannotBeKeptSaysWhatHolds();
    void FrameRefusesEveryCloseBeforeQuit();
    void DocumentSetFollowsTheOpenMails();
    void TheEditMenusNewerItemsNeedAMailAsCutDoes();
    void WindowsMenuListsChecksAndActivatesChildren();
    void TileSideBySideSharesTheWidth();
    void TilingMakesAGridOfAboutAsManyColumnsAsRows();
    void EndingsKeepHowTheMailsAreShown();
    void HelpMenuOpensEachWindowOnce();
    void TheLineCountPanelHoldsALargeCountFromTheStart();
    void TheCaretPanelWidensForALongPlaceAndNeverNarrows();
    void TheCaretPanelShowsItsPlaceAsALabelDoes_data();
    void TheCaretPanelShowsItsPlaceAsALabelDoes();
    void ANewCaretPlaceRepaintsThePanelAlone();
    void SplashAtStartIsKeptAndDecidesTheNextStart_data();
    void SplashAtStartIsKeptAndDecidesTheNextStart();
    void AMailThatCannotBeReadAtStartIsSaidOnce_data();
    void AMailThatCannotBeReadAtStartIsSaidOnce();
    void TheFrameComesBackAsItWasLeft();
    void ALogoutKeepsTheFramesPlaceToo();
    void APlaceOffTheScreensComesBackOnThem_data();
    void APlaceOffTheScreensComesBackOnThem();
    void ANewMailIsWideEnoughForALineWhereThereIsRoom();
    void MenusMessagesAndDialogsShareOneFace();
    void FileMenuAccessKeysAreAllDifferent();
    void AMinimisedWindowComesBackWhenAskedForAgain();
    void ClosingAWindowBringsBackTheMailUsedBefore();
    void QuitGoesOnWithTheMailUsedBefore();
    void CascadeAndTileGiveUsableSizes();
};

void mdi_main_test::FirstStartCreatesSupportFilesAndShowsAnEmptyFrame() {
    frame_fixture f;
    f.start();
    // The names are looked up below the fixture's own home folder, so files of a real installation
    // cannot satisfy the check.
    const std::filesystem::path dir = f.home.filePath(QStringLiteral("quondelvane")).toStdString();
    for (const char* name : {"quondelvane.ini", "quondelvane.add", "quondelvane.hot"})
        QVERIFY2(std::filesystem::exists(dir / name), name);

    QCOMPARE(f.frame->objectName(), QStringLiteral("MDImain"));
    QCOMPARE(f.frame->windowTitle(), QStringLiteral("Quondelvane"));
    QCOMPARE(f.frame->workspace()->background().color(), QColor(157, 153, 25));
    QVERIFY(f.frame->workspace()->subWindowList().isEmpty());
    // This list is the frame's own table of items that need a mail, so an item added to it is
    // checked here without a change. The items that work without a mail are written out below.
    for (const char* name : doc_menu_names) QVERIFY2(!item(f, name)->isEnabled(), name);
    for (const char* name : {"menu_new", "menu_open", "menu_textopen", "menu_quit", "menu_center", "menu_custom",
                             "menu_string", "menu_wall", "menu_guide", "menu_line_rules", "menu_splash", "menu_help",
                             "menu_thanks", "menu_version"})
        QVERIFY2(item(f, name)->isEnabled(), name);
    // The options of a first start: the guide and the splash are on, the line-break rules off.
    // Other tests count on these values when they flip a switch once.
    QVERIFY(item(f, "menu_guide")->isChecked());
    QVERIFY(item(f, "menu_line_rules")->isCheckable());
    QVERIFY(!item(f, "menu_line_rules")->isChecked());
    QVERIFY(item(f, "menu_splash")->isChecked());

    status_bar* bar = f.frame->status();
    QCOMPARE(bar->objectName(), QStringLiteral("StatusBar1"));
    QCOMPARE(bar->panel_text(1), QString());
    QCOMPARE(bar->panel_text(2), QString());
    QCOMPARE(bar->panel_text(3), QStringLiteral("CAPS"));
    QCOMPARE(bar->panel_text(4), QStringLiteral("KANA"));
    // The texts of panels 5 and 6 are not known beforehand. Panel 5 only has to say something, and
    // panel 6 has to have the form of two digits, a colon and two digits, such as 09:05.
    QVERIFY(!bar->panel_text(5).isEmpty());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(bar->panel_text(6)).hasMatch());
    QCOMPARE(bar->caret_panel()->text(), QString());
    // The caret's panel stands between panels 2 and 3, which keep their numbers.
    QVERIFY(bar->panel(1)->x() < bar->panel(2)->x());
    // Compares positions only, since the widths depend on the font. The numbers 1 to 6 must keep
    // meaning the same panels, because callers address them by number, while the caret's panel has
    // an accessor of its own.
    QVERIFY(bar->panel(2)->x() < bar->caret_panel()->x());
    QVERIFY(bar->caret_panel()->x() < bar->panel(3)->x());
    QVERIFY(bar->panel(3)->x() < bar->panel(4)->x());
    QVERIFY(bar->panel(4)->x() < bar->panel(5)->x());
    QVERIFY(bar->panel(5)->x() < bar->panel(6)->x());
    QCOMPARE(f.dialogs.messages.size(), 0);
}

// Compares the tree as one list, so a missing, added, moved or renamed item fails as surely as a
// wrong shortcut. A change to the menus has to be made in the expected list too.
void mdi_main_test::MenuTreeHasItsCaptionsShortcutsAndOrder() {
    frame_fixture f;
    f.start();
    QStringList tree;
    flatten(f.frame->menuBar()->actions(), QString(), tree);
    const QStringList expected = {
        QStringLiteral("menu_file|File(&F)|"),
        QStringLiteral(".menu_new|New Mail(&N)|Ctrl+N"),
        QStringLiteral(".menu_open|Open(&O)|Ctrl+O"),
        QStringLiteral(".menu_textopen|Text Open(&T)|"),
        QStringLiteral(".menu_close|Close(&C)|"),
        QStringLiteral(".bar01||"),
        QStringLiteral(".menu_overwrite|Over Write(&W)|Ctrl+S"),
        QStringLiteral(".menu_save|Save(&S)|"),
        QStringLiteral(".bar03||"),
        QStringLiteral(".menu_quit|Quit|Ctrl+Q"),
        QStringLiteral("menu_edit|Edit(&E)|"),
        QStringLiteral(".menu_cut|Cut(&T)|"),
        QStringLiteral(".menu_copy|Copy(&C)|"),
        QStringLiteral(".menu_paste|Paste(&P)|"),
        QStringLiteral(".bar02||"),
        QStringLiteral(".menu_width|Width(&W)|Ctrl+W"),
        QStringLiteral(".menu_center|Centering|"),
        // Beyond the items above, which stay as they are.
        QStringLiteral(".bar07||"),
        QStringLiteral(".menu_undo|Undo(&U)\tCtrl+Z|"),
        QStringLiteral(".menu_redo|Redo(&R)\tCtrl+Y|"),
        QStringLiteral(".menu_select_all|Select All(&A)\tCtrl+A|"),
        QStringLiteral(".bar08||"),
        QStringLiteral(".menu_find|Find(&F)...|Ctrl+F"),
        QStringLiteral(".menu_find_next|Find Next(&N)|F3"),
        QStringLiteral(".menu_find_previous|Find Previous(&V)|Shift+F3"),
        QStringLiteral(".menu_replace|Replace(&H)...|Ctrl+H"),
        QStringLiteral(".bar09||"),
        QStringLiteral(".menu_make_common|Make Common|"),
        QStringLiteral(".menu_make_common_ascii|Make Common with Letters and Digits|"),
        QStringLiteral("menu_common|Common(&M)|"),
        QStringLiteral("menu_option|Option(&O)|"),
        QStringLiteral(".menu_custom|Customize(&C)|"),
        QStringLiteral(".menu_string|String(&S)|"),
        QStringLiteral(".menu_font|Font(&F)|"),
        QStringLiteral(".menu_color|Color|"),
        QStringLiteral("..menu_back|Back Color|"),
        QStringLiteral("..menu_wall|Wall Color|"),
        QStringLiteral(".menu_guide|Width Guide|"),
        QStringLiteral(".menu_line_rules|Line-Break Rules|"),
        QStringLiteral(".menu_splash|Splash at Start|"),
        QStringLiteral(".menu_machine_marks|Mark Machine-Dependent Characters|"),
        QStringLiteral("menu_audio|Audio(&A)|"),
        QStringLiteral(".menu_start|Start(&S)|"),
        QStringLiteral(".menu_stop|Stop(&T)|"),
        QStringLiteral(".bar05||"),
        QStringLiteral(".menu_eject|Eject(&E)|"),
        QStringLiteral(".bar06||"),
        QStringLiteral(".menu_volume|Volume|"),
        QStringLiteral("menu_windows|Windows(&W)|"),
        QStringLiteral(".menu_win01|重ねて表示(&C)|"),
        QStringLiteral(".menu_win02|並べて表示(&T)|"),
        QStringLiteral(".menu_icon|アイコン整列(&N)|"),
        QStringLiteral("menu_hatena|&?|"),
        QStringLiteral(".menu_help|Help(&H)|"),
        QStringLiteral(".bar04||"),
        QStringLiteral(".menu_thanks|Version(&V)|"),
        QStringLiteral(".menu_version|Thanks...(&T)|"),
    };
    QCOMPARE(tree, expected);
}

void mdi_main_test::EachMenuKeyReachesItsOwnPlaceInTheTree() {
    // The commands switch items by key; a key must hold the item at its own place, and the
    // switch must reach that item and no other.
    frame_fixture f;
    f.start();
    QList<QAction*> tree;
    walk(f.frame->menuBar()->actions(), tree);
    QList<QAction*> by_key;
    // The rows must stand in the order of the finished tree, a parent before its children.
    // Comparing the actions by identity finds two swapped keys, which a check of names alone would
    // miss because both items would still exist.
    for (const menu_row* row : frame_menu_rows()) by_key << f.frame->menu_action(*row);
    QCOMPARE(by_key, tree);

    // Each switch is followed by a look at a neighbour. Turning Stop off must leave Start on, and
    // turning Close on must leave Save off, although Close and Save both belong to the set that
    // follows the open mails.
    f.frame->set_menu_enabled(menu_stop, false);
    f.frame->set_menu_enabled(menu_eject, true);
    QVERIFY(!item(f, "menu_stop")->isEnabled());
    QVERIFY(item(f, "menu_start")->isEnabled());
    QVERIFY(!item(f, "menu_close")->isEnabled());
    f.frame->set_menu_enabled(menu_close, true);
    QVERIFY(item(f, "menu_close")->isEnabled());
    QVERIFY(!item(f, "menu_save")->isEnabled());
}

void mdi_main_test::EachCheckItemShowsItsOptionFromTheFile() {
    frame_fixture f;
    f.start();
    // Written while the first frame runs, with all three values opposite to those of a first
    // start. The checks after the second start can therefore only pass if the file was read.
    QVERIFY(write_file_atomic(support_file(conf_file_name), "width_guide=0\nline_rules=1\nsplash=0\n"));
    // With this flag set the frame accepts being closed. It is set before the frame is dropped
    // because no Quit was chosen here.
    f.state.quit_flag = 512;
    // The frame is built on f.state, so it has to go before the state is replaced. The fresh state
    // then holds no option left over from the first run.
    f.frame.reset();
    f.state = app_state{};
    f.start();
    QVERIFY(!item(f, "menu_guide")->isChecked());
    QVERIFY(item(f, "menu_line_rules")->isChecked());
    QVERIFY(!item(f, "menu_splash")->isChecked());
    // Every check item, also one added later, shows its own field.
    for (const menu_row* row : frame_menu_rows()) {
        // A row's check is a pointer to the member of conf that the item shows, and null for an
        // item without a check mark. Applying it to f.state.conf reads that one option.
        if (!row->check) continue;
        QVERIFY2(f.frame->menu_action(*row)->isCheckable(), row->name);
        QCOMPARE(f.frame->menu_action(*row)->isChecked(), f.state.conf.*(row->check));
    }
}

// A failed write must be told to the user, yet the switch itself still takes effect for the
// running program. Both the check mark and the option in the state are tested.
void mdi_main_test::ASwitchThatCannotBeKeptSaysWhatHolds() {
    frame_fixture f;
    f.start();
    // A folder where the file should be: nothing can replace it.
    std::filesystem::create_directories(support_file(conf_file_name));
    const struct {
        const char* item;
        const char* text;
    } switches[] = {
        {"menu_guide", "Cannot write quondelvane.conf! The Width Guide stays as chosen until the program ends.\n"},
        {"menu_line_rules", "Cannot write quondelvane.conf! The Line-Break Rules stay as chosen until the program ends.\n"},
        {"menu_splash", "Cannot write quondelvane.conf! The Splash at Start stays as chosen until the program ends.\n"},
        {"menu_machine_marks", "Cannot write quondelvane.conf! The marks stay as chosen until the program ends.\n"},
    };
    for (const auto& s : switches) {
        // Empties the recorded messages, so that the count of one below belongs to this switch
        // alone.
        f.dialogs.clear();
        const bool was = item(f, s.item)->isChecked();
        item(f, s.item)->trigger();
        QCOMPARE(f.dialogs.messages.size(), 1);
        // Only the beginning is compared, up to the line break. What follows it is left open.
        QVERIFY2(f.dialogs.messages[0].text.startsWith(QString::fromUtf8(s.text)), s.item);
        QCOMPARE(f.dialogs.messages[0].icon, message_icon::exclamation);
        QCOMPARE(item(f, s.item)->isChecked(), !was);  // for this run
    }
    // Each option was switched once, so each holds the opposite of its starting value: the guide
    // and the splash are now off, the rules and the marks on.
    QVERIFY(!f.state.conf.width_guide);
    QVERIFY(f.state.conf.line_rules);
    QVERIFY(!f.state.conf.splash);
    QVERIFY(f.state.conf.machine_marks);
}

void mdi_main_test::FrameRefusesEveryCloseBeforeQuit() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    // close() returns false when the window refuses. The mail opened before shows that a refused
    // close leaves the mails alone too, as the count of one subwindow confirms below.
    QVERIFY(!f.frame->close());
    QVERIFY(f.frame->isVisible());
    QCOMPARE(f.dialogs.message_texts(), QStringList{QStringLiteral("Oh,no! Please terminate me by 'Quit' menu at 'File' menu.")});
    QCOMPARE(f.dialogs.messages.first().buttons, message_buttons::ok);
    QCOMPARE(f.frame->workspace()->subWindowList().size(), 1);

    // The quit request of the whole application meets the same guard.
    f.dialogs.clear();
    // Qt answers this event by trying to close the windows, and gives up when one refuses.
    // sendEvent() delivers it at once, so the result can be read on the next line. Exactly one
    // message means that the guard was asked once, not once for each window.
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    QVERIFY(f.frame->isVisible());
    QCOMPARE(f.dialogs.messages.size(), 1);

    // The value that lets the frame go. The same close() that was refused above must now succeed,
    // which shows that the flag alone decides.
    f.state.quit_flag = 512;
    QVERIFY(f.frame->close());
}

// Two mails are needed to tell the cases apart: closing the first of them must leave the items on,
// and only closing the last may turn them off.
void mdi_main_test::DocumentSetFollowsTheOpenMails() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.frame->commands().new_mail();
    for (const char* name : doc_menu_names) QVERIFY2(item(f, name)->isEnabled(), name);
    f.frame->commands().close();
    for (const char* name : doc_menu_names) QVERIFY2(item(f, name)->isEnabled(), name);
    f.frame->commands().close();
    for (const char* name : doc_menu_names) QVERIFY2(!item(f, name)->isEnabled(), name);
}

void mdi_main_test::TheEditMenusNewerItemsNeedAMailAsCutDoes() {
    frame_fixture f;
    f.start();
    // Shortcuts are matched only in the active window. Without this wait a key could do nothing
    // for the wrong reason, and the check that it does nothing would prove little.
    QVERIFY(QTest::qWaitForWindowActive(f.frame.get()));
    // The frame's own thirteen switch first and in their order; the newer items come after them.
    const QStringList own = {"menu_close",  "menu_overwrite", "menu_save",  "menu_copy",  "menu_cut",
                             "menu_paste",  "menu_width",     "menu_font",  "menu_back",  "menu_common",
                             "menu_win01",  "menu_win02",     "menu_icon"};
    QStringList set;
    for (const char* name : doc_menu_names) set << QString::fromLatin1(name);
    // Only the first thirteen names are compared, so newer items may be added behind them, but not
    // between them.
    QCOMPARE(set.mid(0, own.size()), own);
    verify_newer_edit_items_do_nothing(f);
    // The failure happened inside the helper and ended only that. Without this line the test would
    // go on from a state it does not expect.
    if (QTest::currentTestFailed()) return;

    // With a mail the items and their keys work.
    f.frame->commands().new_mail();
    text_control* text1 = f.current()->text1();
    // "cat" stands at 0 and at 8 in this text. Return in the dialog finds the one at 0, and F3 in
    // the mail then goes on to the one at 8.
    text1->set_text(u"cat dog cat");
    for (const newer_edit_item& n : newer_edit_items) QVERIFY2(item(f, n.name)->isEnabled(), n.name);
    QTest::keyClick(text1, Qt::Key_F, Qt::ControlModifier);
    QWidget* dialog = qv_test::open_window("find_");
    QVERIFY(dialog);
    qv_test::type_into(qv_test::child<QLineEdit>(dialog, "Text1"), QStringLiteral("cat"));
    QTest::keyClick(qv_test::child<QLineEdit>(dialog, "Text1"), Qt::Key_Return);
    QCOMPARE(text1->textCursor().selectionStart(), 0);
    dialog->close();
    QVERIFY(qv_test::gone("find_"));
    // The dialog had the keyboard. The frame and the text need it back before F3 can reach the
    // menu item.
    f.frame->activateWindow();
    text1->setFocus();
    QTest::keyClick(text1, Qt::Key_F3);
    QCOMPARE(text1->textCursor().selectionStart(), 8);

    // The last mail closed (not saved: the keys marked it changed), they are off again, with a
    // search to go on with now.
    f.dialogs.answers = {message_answer::no};
    f.frame->commands().close();
    QTRY_VERIFY(f.frame->workspace()->subWindowList().isEmpty());
    f.dialogs.clear();
    // The search may have left a notice in panel 1, and the helper expects it blank.
    f.frame->set_status_text(1, QString());
    QVERIFY(QTest::qWaitForWindowActive(f.frame.get()));
    verify_newer_edit_items_do_nothing(f);
    if (QTest::currentTestFailed()) return;

    // A mail again: the last search goes on there.
    f.frame->commands().new_mail();
    // The former pointer belonged to the mail that was closed, so the control is fetched again
    // from the new one.
    text1 = f.current()->text1();
    text1->set_text(u"a cat");
    text1->setFocus();
    QTest::keyClick(text1, Qt::Key_F3);
    // In "a cat" the word starts at 2. It is found without opening the dialog, so the search text
    // outlives the mail in which it was entered.
    QCOMPARE(text1->textCursor().selectionStart(), 2);
    QCOMPARE(QString::fromStdU16String(text1->sel_text()), QStringLiteral("cat"));
}

void mdi_main_test::WindowsMenuListsChecksAndActivatesChildren() {
    frame_fixture f;
    // The name holds an ampersand on purpose. In a menu text a single one marks an access key, so
    // the entry has to double it to show the real name.
    f.write_bytes(QStringLiteral("a&b.txt"), "TO:x\r\nSUB:y\r\nFROM:z\r\nbody\r\n/POST\r\n");
    f.start(f.path(QStringLiteral("a&b.txt")));
    f.frame->commands().new_mail();
    QMenu* windows = f.frame->findChild<QMenu*>(QStringLiteral("menu_windows"));
    // The entries are filled in when the menu is about to show. Sending the signal by hand does
    // that without opening a popup, which would take the keyboard and the mouse.
    emit windows->aboutToShow();
    QList<QAction*> entries = f.frame->findChildren<QAction*>(QStringLiteral("window_entry"));
    QCOMPARE(entries.size(), 2);
    // The entry is the window's caption behind its number, and the number is also the access key.
    // The file's path stands in it with "a&b.txt" written as "a&&b.txt".
    QCOMPARE(entries[0]->text(), QStringLiteral("&1 Quondelvane\u3000\uFF5E") + f.path(QStringLiteral("a&&b.txt")) + u'\uFF5E');
    // The first new mail is called NewMail 2 here, because the file from the start already holds
    // place 1.
    QCOMPARE(entries[1]->text(), QStringLiteral("&2 Quondelvane\u3000\uFF5ENewMail 2\uFF5E"));
    QVERIFY(!entries[0]->isChecked());
    QVERIFY(entries[1]->isChecked());

    entries[0]->trigger();
    QCOMPARE(f.frame->current_doc(), 1);
    emit windows->aboutToShow();
    // Fetched again, since the entries may have been made anew when the signal came. The count
    // must still be 2: entries of the earlier showing must not pile up.
    entries = f.frame->findChildren<QAction*>(QStringLiteral("window_entry"));
    QCOMPARE(entries.size(), 2);
    QVERIFY(entries[0]->isChecked());
}

void mdi_main_test::TileSideBySideSharesTheWidth() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.frame->commands().new_mail();
    item(f, "menu_win02")->trigger();
    const QList<QMdiSubWindow*> subs = f.frame->workspace()->subWindowList(QMdiArea::CreationOrder);
    const QRect room = f.frame->workspace()->viewport()->rect();
    QCOMPARE(subs[0]->geometry().left(), room.left());
    // QRect::right() is the last column inside the rectangle, one less than left plus width. A
    // window that covers columns 0 to 399 has right() 399, and its neighbour must start at 400,
    // with neither a gap nor an overlap.
    QCOMPARE(subs[0]->geometry().right() + 1, subs[1]->geometry().left());
    QCOMPARE(subs[1]->geometry().right(), room.right());
    QCOMPARE(subs[0]->height(), room.height());
}

// Up to three windows share one row (one column, one above another); more share a grid of
// about as many columns as rows.
void mdi_main_test::TilingMakesAGridOfAboutAsManyColumnsAsRows() {
    frame_fixture f;
    f.start();
    QMdiArea* area = f.frame->workspace();
    const struct {
        // From four mails on, the columns are the square root rounded up, and the rows are as many
        // as the mails then need. Five mails give 3 columns and 2 rows, ten give 4 and 3.
        int mails, across, rows;
    } table[] = {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 2, 2}, {5, 3, 2}, {9, 3, 3}, {10, 4, 3}};
    // Mails are only added from one row of the table to the next, never closed, so the table has
    // to stay in rising order of mails.
    for (const auto& c : table) {
        while (f.state.doc_table.doc_count < c.mails) f.frame->commands().new_mail();
        for (const bool side_by_side : {true, false}) {
            // One above another has no menu item of its own; the arrangement is the same grid.
            if (side_by_side)
                item(f, "menu_win02")->trigger();
            else
                f.frame->arrange(arrange_tile_horizontal);
            const QRect room = area->viewport()->rect();
            int across = 0;
            QSet<int> rows;
            for (QMdiSubWindow* sub : area->subWindowList()) {
                const QPoint at = sub->geometry().topLeft();
                // Counts the windows that touch the first edge: the top one for side by side, the
                // left one for one above another. The second arrangement is the first with x and y
                // exchanged, so one table serves both.
                if ((side_by_side ? at.y() : at.x()) == (side_by_side ? room.top() : room.left())) ++across;
                // The set keeps each starting position once, so its size is the number of rows.
                // This needs the windows of a row to start at exactly the same pixel.
                rows << (side_by_side ? at.y() : at.x());
            }
            const QString what = QStringLiteral("%1 mails, %2").arg(c.mails).arg(side_by_side ? "side by side" : "one above another");
            QVERIFY2(across == c.across, qPrintable(what + QStringLiteral(": %1 across").arg(across)));
            QVERIFY2(rows.size() == c.rows, qPrintable(what + QStringLiteral(": %1 rows").arg(rows.size())));
        }
    }
}

// Maximised mails stay the way mails are shown through the endings: the windows that Quit or
// a logout's close take away say nothing of how the user keeps them.
void mdi_main_test::EndingsKeepHowTheMailsAreShown() {
    // A new fixture for each ending, because the frame is gone after either of them.
    for (const bool by_quit : {true, false}) {
        frame_fixture f;
        f.start();
        f.frame->commands().new_mail();
        f.frame->commands().new_mail();
        f.current()->sub_window()->showMaximized();
        QVERIFY(f.state.conf.mails_maximized);
        if (by_quit) {
            item(f, "menu_quit")->trigger();
        } else {
            // On this way the flag is not set by the test, yet the close that follows must be
            // accepted. end_session() therefore has to come first.
            f.frame->end_session(false);
            QVERIFY(f.frame->close());
        }
        QVERIFY(!f.frame->isVisible());
        // What the closed windows still report comes through the event queue.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY2(f.state.conf.mails_maximized, by_quit ? "Quit" : "logout");
        // The file is checked besides the state. The option could be right in memory and still
        // have been written with the wrong value while the windows were closing.
        const std::string conf = support_bytes(conf_file_name);
        QVERIFY2(conf.find("mail_maximized=1\n") != std::string::npos, conf.c_str());
    }
}

void mdi_main_test::HelpMenuOpensEachWindowOnce() {
    frame_fixture f;
    f.start();
    struct Case {
        const char* item;
        const char* window;
    } table[] = {{"menu_help", "help"}, {"menu_thanks", "Thanks"}, {"menu_version", "version"}};
    for (const Case& c : table) {
        item(f, c.item)->trigger();
        // The second choice has to find the window of the first one. A second window of the same
        // name would raise the count below to 2.
        item(f, c.item)->trigger();
        // Only visible windows count, since a closed one may still exist for a while.
        int shown = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(c.window) && w->isVisible()) ++shown;
        QVERIFY2(shown == 1, c.window);
    }
    // These are windows of their own beside the frame. They are closed here so that later tests
    // that search the top-level windows by name do not meet them.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != f.frame.get()) w->close();
}

void mdi_main_test::TheLineCountPanelHoldsALargeCountFromTheStart() {
    frame_fixture f;
    f.start();
    QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
    QLabel* lines = f.frame->status()->panel(2);
    QLabel* caps = f.frame->status()->panel(3);
    // Taken before any count is shown, so it is the width the panel starts with. The position of
    // the next panel is kept as well, in the frame's coordinates, to notice a shift that leaves
    // this width alone.
    const int width = lines->width();
    const QPoint caps_at = caps->mapTo(f.frame.get(), QPoint());
    f.frame->status()->set_panel_text(2, QStringLiteral(" 199999lines"));
    QCoreApplication::processEvents();
    QCOMPARE(lines->width(), width);
    QCOMPARE(caps->mapTo(f.frame.get(), QPoint()), caps_at);
    // A width that never changes is not enough, because the text could be cut off. The drawn text
    // must also fit inside the label's frame.
    QVERIFY(lines->fontMetrics().horizontalAdvance(lines->text()) <= lines->contentsRect().width());
}

// The panel keeps its size while the place changes; a place too long for it widens it once, and
// a short place afterwards leaves the panels beside it where they are.
void mdi_main_test::TheCaretPanelWidensForALongPlaceAndNeverNarrows() {
    frame_fixture f;
    f.start();
    // The design width, where the status bar has no room to spare.
    f.frame->resize(twips(7830), f.frame->height());
    QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
    f.frame->commands().new_mail();
    QLabel* caret = f.frame->status()->caret_panel();
    QLabel* caps = f.frame->status()->panel(3);
    QTest::keyClicks(f.current()->text1(), QStringLiteral("abc"));
    QCoreApplication::processEvents();
    // The size with a short place such as 1:4, against which the long one is compared.
    const int width = caret->width();
    const QPoint caps_at = caps->mapTo(f.frame.get(), QPoint());
    QCOMPARE(caret->height(), f.frame->status()->panel(2)->height());

    // The frame may grow to make room, a layout pass or two later.
    auto settled_caps_at = [&] {
        QPoint at = caps->mapTo(f.frame.get(), QPoint());
        // Ends as soon as a pass leaves the panel where it was. The bound of 20 keeps the test
        // from hanging if the layout never came to rest.
        for (int pass = 0; pass < 20; ++pass) {
            QCoreApplication::processEvents();
            const QPoint now = caps->mapTo(f.frame.get(), QPoint());
            if (now == at) break;
            at = now;
        }
        return at;
    };
    // One line of 123456 characters. Columns count from 1, so the caret behind the last character
    // stands at 1:123457.
    f.current()->text1()->set_text(std::u16string(123'456, u'x'));
    f.current()->text1()->moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    QCOMPARE(caret->text(), QStringLiteral("1:123457"));
    QVERIFY(caret->fontMetrics().horizontalAdvance(caret->text()) <= caret->contentsRect().width());
    QVERIFY(caret->width() > width);
    QCOMPARE(caret->height(), f.frame->status()->panel(2)->height());
    const int wide = caret->width();
    const QPoint wide_caps_at = settled_caps_at();
    // The panels beside it make room: they move, or the notice panel gives up some of its width.
    QVERIFY(wide_caps_at.x() >= caret->mapTo(f.frame.get(), QPoint()).x() + caret->width());
    QVERIFY(wide_caps_at.x() >= caps_at.x());

    f.current()->text1()->moveCursor(QTextCursor::Start);
    QCoreApplication::processEvents();
    QCOMPARE(caret->text(), QStringLiteral("1:1"));
    // Back at 1:1 the short text would fit the old width, but the panel keeps the larger one. A
    // panel that shrank would make its neighbours jump with each move between long and short
    // lines.
    QCOMPARE(caret->width(), wide);
    QCOMPARE(caps->mapTo(f.frame.get(), QPoint()), wide_caps_at);
}

void mdi_main_test::TheCaretPanelShowsItsPlaceAsALabelDoes_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("point_size");  // the bar's font afterwards; 0 keeps it
    // The rows cover a usual place, one with all ten digits, one wider than the panel, a change of
    // font and a text with characters that no place has. The last one shows that the panel copes
    // with more than digits and a colon.
    QTest::newRow("short") << QStringLiteral("1:1") << 0;
    QTest::newRow("every digit") << QStringLiteral("1234:567890") << 0;
    QTest::newRow("too long for the panel") << QStringLiteral("1:1234567890123") << 0;
    QTest::newRow("larger font") << QStringLiteral("12:345") << 20;
    QTest::newRow("not a place") << QStringLiteral("x=1") << 0;
}

// The panel paints its text itself; it must look exactly as a label with its text, frame,
// font and size does, in the font it has now.
void mdi_main_test::TheCaretPanelShowsItsPlaceAsALabelDoes() {
    QFETCH(QString, place);
    QFETCH(int, point_size);
    frame_fixture f;
    f.start();
    QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
    status_bar* bar = f.frame->status();
    QLabel* caret = bar->caret_panel();
    // A first text is shown and painted before the tested one is set, so a stale picture or a
    // width left from the old text or font would show in the comparison.
    bar->set_caret_text(QStringLiteral("1:1"));
    QCoreApplication::processEvents();
    if (point_size) {
        // The font is changed on the bar and reaches the panel from there, as a font change from
        // outside would.
        QFont larger = bar->font();
        larger.setPointSize(point_size);
        bar->setFont(larger);
        QCoreApplication::processEvents();
    }
    bar->set_caret_text(place);
    QCoreApplication::processEvents();
    QCOMPARE(caret->text(), place);

    // The model for the comparison: a plain QLabel that takes each visible property from the
    // panel. The size is copied last, after the text, and the two pictures must then agree pixel
    // by pixel.
    QLabel label;
    // By default a label guesses whether its text is rich text. Fixing the format rules that
    // difference out.
    label.setTextFormat(Qt::PlainText);
    label.setFrameShape(caret->frameShape());
    label.setFrameShadow(caret->frameShadow());
    label.setAlignment(caret->alignment());
    label.setFont(caret->font());
    label.setPalette(caret->palette());
    label.setText(place);
    label.resize(caret->size());
    QCOMPARE(caret->grab().toImage(), label.grab().toImage());
}

// A key moves the caret: the panel shows the new place without the status bar or the frame
// being painted again behind it.
void mdi_main_test::ANewCaretPlaceRepaintsThePanelAlone() {
    frame_fixture f;
    f.start();
    QVERIFY(QTest::qWaitForWindowActive(f.frame.get()));
    f.frame->commands().new_mail();
    f.type(QStringLiteral("ab"));
    status_bar* bar = f.frame->status();
    // Declared after the fixture and so destroyed before it. Qt then drops the filter from the
    // widgets by itself.
    paint_counter counter;
    for (QObject* watched : std::initializer_list<QObject*>{f.frame.get(), bar, bar->caret_panel()})
        watched->installEventFilter(&counter);
    // The first keys enable menu items, and the frame's layout settles over a few passes.
    for (int pass = 0; pass < 20; ++pass) {
        // Cleared before each pass, so the counts tell what that pass alone did. The first pass
        // with neither a paint nor a layout request ends the wait.
        counter.painted.clear();
        counter.layouts = 0;
        QCoreApplication::processEvents();
        if (counter.painted.isEmpty() && counter.layouts == 0) break;
    }
    counter.painted.clear();
    f.type(QStringLiteral("c"));
    // "ab" left the caret at 1:3 and "c" moves it to 1:4. Exactly one paint is expected, so a
    // panel that painted itself twice for one key would fail too.
    QTRY_COMPARE(counter.painted[bar->caret_panel()], 1);
    QCOMPARE(bar->caret_panel()->text(), QStringLiteral("1:4"));
    // Read after the panel's own paint has arrived. Had the change spread to the bar or the frame,
    // their paints would have been counted by now as well.
    QCOMPARE(counter.painted[bar], 0);
    QCOMPARE(counter.painted[f.frame.get()], 0);
}

void mdi_main_test::SplashAtStartIsKeptAndDecidesTheNextStart_data() {
    QTest::addColumn<bool>("splash");
    QTest::newRow("splash on") << true;
    QTest::newRow("splash off") << false;
}

// The switch is written to quondelvane.conf alone; the next start follows it, and either way the
// mail on the command line is open in the frame when it comes up.
void mdi_main_test::SplashAtStartIsKeptAndDecidesTheNextStart() {
    QFETCH(bool, splash);
    frame_fixture f;
    f.start();
    // Kept to show that the switch leaves the main settings file as it was, byte for byte.
    const std::string settings_before = qv_test::support_bytes(settings_file_name);
    if (!splash) {
        // Done only for the row without a splash. The other row never touches the switch, and so
        // tests the value that holds when nothing was chosen.
        item(f, "menu_splash")->trigger();
        QVERIFY(!item(f, "menu_splash")->isChecked());
        // The file holds the one option that was changed and nothing else, so the options left
        // alone are not written down.
        QCOMPARE(qv_test::support_bytes(conf_file_name), std::string("splash=0\n"));
    }
    QCOMPARE(qv_test::support_bytes(settings_file_name), settings_before);
    f.write_bytes(QStringLiteral("m.txt"), "TO:ID1\r\nSUB:s\r\nFROM:me\r\nbody\r\n/POST\r\n");

    // The same support folder, a new start as the program makes it.
    f.state.quit_flag = 512;
    // First the frame, then its state, as the frame is built on it. Afterwards splash_tick is 0
    // again, and a later value must come from the second start.
    f.frame.reset();
    f.state = app_state{};
    f.frame = std::make_unique<MDImain>(f.state, f.dialogs);
    // Called directly, as the program does it, with the mail in the list that otherwise comes from
    // the command line.
    start_frame(f.state, *f.frame, {f.path(QStringLiteral("m.txt"))});
    if (!splash) {
        // Without a splash the frame is up as soon as start_frame() returns, before any event is
        // handled. With one the test has to wait for it, as it does below.
        QVERIFY(f.frame->isVisible());
        QCOMPARE(f.state.splash_tick, 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(f.frame->isVisible() && f.current(), 10000);
    // The counter stands at 29 once a splash has run to its end. In the other row it must still be
    // 0, which shows that no splash ran in the background.
    QCOMPARE(f.state.splash_tick, splash ? 29 : 0);
    QCOMPARE(item(f, "menu_splash")->isChecked(), splash);
    // The heading lines and the closing /POST are not part of the text. The first goes to the
    // document's own field instead, so TO:ID1 ends up as ID1 in doc_to.
    QCOMPARE(f.current()->text1()->text(), std::u16string(u"body"));
    QCOMPARE(f.state.doc_table.doc[1].doc_to, std::u16string(u"ID1"));
    QCOMPARE(f.frame->status()->panel_text(1), QString());
}

// The same two rows, with and without a splash, so both ways of starting are covered here too.
void mdi_main_test::AMailThatCannotBeReadAtStartIsSaidOnce_data() { SplashAtStartIsKeptAndDecidesTheNextStart_data(); }

// The mail is read on a thread while the splash animates; its failure still reaches the user,
// once, and leaves no window.
void mdi_main_test::AMailThatCannotBeReadAtStartIsSaidOnce() {
    QFETCH(bool, splash);
    frame_fixture f;
    // The frame has not been started yet, so nothing has made the support folder. It has to exist
    // before the option can be written.
    std::filesystem::create_directories(support_file(conf_file_name).parent_path());
    QVERIFY(write_file_atomic(support_file(conf_file_name), splash ? "splash=1\n" : "splash=0\n"));
    const QString fifo = f.path(QStringLiteral("fifo"));
    // A named pipe exists and its permissions allow reading, but it is no file to take a mail
    // from. Opening one in the plain way waits for a writer, and here none ever comes, so a start
    // that tried it would hang.
    QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    f.frame = std::make_unique<MDImain>(f.state, f.dialogs);
    start_frame(f.state, *f.frame, {fifo});
    QTRY_VERIFY_WITH_TIMEOUT(f.frame->isVisible() && !f.dialogs.messages.isEmpty(), 10000);
    // One more round of events after the first message, so that a second report of the same
    // failure would be recorded before the count.
    QCoreApplication::processEvents();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].text.startsWith(QStringLiteral("Cannot read this file!\n") + fifo),
             qPrintable(f.dialogs.messages[0].text));
    // QCOMPARE wants the same type on both sides, hence the cast to that of the counter.
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    QCOMPARE(f.captions(), QStringList{});
    f.state.quit_flag = quit_flag_quitting;
}

void mdi_main_test::TheFrameComesBackAsItWasLeft() {
    frame_fixture f;
    f.start();
    // A first start: the design height, wide enough for a line of the first mail, in the middle
    // of the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The design width is the lower bound here. The frame opens wider than that to give a mail its
    // line.
    QVERIFY(f.frame->width() > twips(7830));
    // Within the width of the window's border, which is not known before it is shown.
    QVERIFY(std::abs(f.frame->frameGeometry().center().x() - screen.center().x()) <= 4);

    const QRect left_at(60, 50, 700, 450);
    // x, y, width and height of the inside of the window, without its border. The file must hold
    // the same four numbers in the same order.
    f.frame->setGeometry(left_at);
    f.frame->commands().new_mail();
    f.current()->sub_window()->showMaximized();
    item(f, "menu_quit")->trigger();
    QVERIFY(!f.frame->isVisible());
    const std::string conf = support_bytes(conf_file_name);
    QVERIFY2(conf.find("frame_geometry=60,50,700,450\n") != std::string::npos, conf.c_str());
    // The frame and the mails are kept apart: the mail was maximised, the frame was not, and each
    // has its own line.
    QVERIFY2(conf.find("frame_maximized=0\n") != std::string::npos, conf.c_str());
    QVERIFY2(conf.find("mail_maximized=1\n") != std::string::npos, conf.c_str());

    // The flag need not be set by hand here, since the Quit item was chosen and the frame has
    // already closed.
    f.frame.reset();
    f.state = app_state{};
    f.start();
    QCOMPARE(f.frame->geometry(), left_at);
    QVERIFY(!f.frame->isMaximized());
    f.frame->commands().new_mail();
    // A mail opened in the new run starts maximised, although nothing in this run asked for it.
    // The choice can only have come from the file.
    QVERIFY(f.current()->sub_window()->isMaximized());

    // Left maximised, with the mails shown as windows: so it comes back, and the place it had
    // before is kept for when it is restored.
    f.current()->sub_window()->showNormal();
    f.frame->showMaximized();
    // The window system may carry this out later. Quitting before it has happened would write the
    // state from before.
    QTRY_VERIFY(f.frame->isMaximized());
    item(f, "menu_quit")->trigger();
    f.frame.reset();
    f.state = app_state{};
    f.start();
    QTRY_VERIFY(f.frame->isMaximized());
    // The place must still be the one from before maximising, not the size of the screen.
    // Otherwise restoring the window would have nothing to go back to.
    QCOMPARE(f.state.conf.frame_place, (WindowPlace{60, 50, 700, 450}));
    f.frame->commands().new_mail();
    QVERIFY(!f.current()->sub_window()->isMaximized());
}

void mdi_main_test::ALogoutKeepsTheFramesPlaceToo() {
    frame_fixture f;
    f.start();
    // Other numbers than in the test of Quit, and not the place of a first start, so the line in
    // the file can only come from this frame.
    f.frame->setGeometry(QRect(70, 40, 720, 460));
    f.frame->commands().new_mail();
    f.type(QStringLiteral("x"));
    // No Quit: the session keeps the copies, then closes the frame itself.
    f.frame->end_session(false);
    QVERIFY(f.frame->close());
    const std::string conf = support_bytes(conf_file_name);
    QVERIFY2(conf.find("frame_geometry=70,40,720,460\n") != std::string::npos, conf.c_str());
}

void mdi_main_test::APlaceOffTheScreensComesBackOnThem_data() {
    QTest::addColumn<QByteArray>("place");
    // Each place is x, y, width and height, as the file holds it. The rows leave the screen on
    // each side, ask for more than it has, and ask for less than the frame needs.
    QTest::newRow("far right and below") << QByteArray("5000,4000,600,400");
    QTest::newRow("above and left") << QByteArray("-3000,-2000,600,400");
    QTest::newRow("larger than the screen") << QByteArray("-10,-10,9000,7000");
    QTest::newRow("half off the right edge") << QByteArray("600,100,600,400");
    QTest::newRow("a removed monitor on the left") << QByteArray("-1920,0,600,400");
    QTest::newRow("near the top left") << QByteArray("10,10,600,400");
    QTest::newRow("smaller than the frame can be, at the right edge") << QByteArray("1250,0,100,100");
}

void mdi_main_test::APlaceOffTheScreensComesBackOnThem() {
    QFETCH(QByteArray, place);
    frame_fixture f;
    std::filesystem::create_directories(support_file(conf_file_name).parent_path());
    QVERIFY(write_file_atomic(support_file(conf_file_name), "frame_geometry=" + place.toStdString() + "\n"));
    f.start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The border counts too. A frame whose inside fits but whose title bar lies off the screen
    // could not be moved back with the mouse.
    QVERIFY(screen.contains(f.frame->frameGeometry()));
    const QList<QByteArray> values = place.split(',');
    // The width of the left and right border together, which the inside has to leave free on the
    // screen.
    const int frame_width = f.frame->frameGeometry().width() - f.frame->width();
    const int least = f.frame->minimumSizeHint().width();
    // The kept width is raised to the least the frame can have, then cut to what the screen
    // offers. So 9000 becomes the screen's width less the border, 100 becomes the least width, and
    // 600 stays 600 if it lies between the two.
    QCOMPARE(f.frame->width(), std::min(std::max(values[2].toInt(), least), screen.width() - frame_width));
}

void mdi_main_test::ANewMailIsWideEnoughForALineWhereThereIsRoom() {
    frame_fixture f;
    f.start();
    // The design size has no room for 60 columns: the mail takes the workspace's width.
    f.frame->commands().new_mail();
    QMdiSubWindow* small = f.current()->sub_window();
    QCOMPARE(small->width(), f.frame->workspace()->viewport()->width());

    // Wide enough that a line and some space beside it fit. The new mail must then be narrower
    // than the workspace instead of filling it.
    f.frame->resize(1200, 700);
    QCoreApplication::processEvents();
    f.frame->commands().new_mail();
    editor_window* wide = f.current();
    QVERIFY(wide->sub_window()->width() < f.frame->workspace()->viewport()->width());
    // The guide, and so a line of the line width, lies inside the text's view.
    QVERIFY(wide->guide()->guide_x() < wide->text1()->viewport()->width());
}

void mdi_main_test::MenusMessagesAndDialogsShareOneFace() {
    // The font belongs to the application and not to one frame. It is kept here and put back at
    // the end, so that later tests measure with the font they expect.
    const QFont before = QApplication::font();
    use_gothic_for_program_windows();
    frame_fixture f;
    f.start();
    // QFontInfo names the face that is really used, while QFont only names the one asked for. The
    // first comparison fails if the expected face is not installed, before the others are read.
    const QString face = QFontInfo(gothic_font(9)).family();
    QCOMPARE(face, QStringLiteral("IPAPGothic"));
    QCOMPARE(QFontInfo(f.frame->findChild<QMenu*>(QStringLiteral("menu_file"))->font()).family(), face);
    QCOMPARE(QFontInfo(QMessageBox().font()).family(), face);
    qv_test::choose(f, "menu_custom");
    QWidget* custom = qv_test::open_window("custom");
    QVERIFY(custom);
    QCOMPARE(QFontInfo(custom->findChild<QLabel*>(QStringLiteral("Label1"))->font()).family(), face);
    QCOMPARE(custom->findChild<QLabel*>(QStringLiteral("Label1"))->font().pointSizeF(), 9.0);
    custom->close();
    QApplication::setFont(before);
}

void mdi_main_test::FileMenuAccessKeysAreAllDifferent() {
    frame_fixture f;
    f.start();
    QStringList keys;
    for (QAction* a : f.frame->findChild<QMenu*>(QStringLiteral("menu_file"))->actions()) {
        // Quit has no access key in its caption, and separators have no text, so neither can be
        // compared.
        if (a->isSeparator() || a->objectName() == QLatin1String("menu_quit")) continue;
        const QString text = a->text();
        const auto at = text.indexOf(u'&');
        QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text));
        // The key is the character behind the ampersand, in capitals because the menu makes no
        // difference: "Over Write(&W)" gives W.
        keys << text.mid(at + 1, 1).toUpper();
    }
    // New Mail, Open, Text Open, Close, Over Write and Save give N, O, T, C, W and S. The first
    // count shows that none was passed over, and the second, after equal ones are removed, that no
    // two agree.
    QCOMPARE(keys.size(), 6);
    keys.removeDuplicates();
    QCOMPARE(keys.size(), 6);
}

void mdi_main_test::AMinimisedWindowComesBackWhenAskedForAgain() {
    frame_fixture f;
    f.start();
    // The Common menu belongs to the items that need a mail. Without one, the first row of the
    // table could not open its window.
    f.frame->commands().new_mail();
    struct Case {
        const char* item;
        const char* window;
    } table[] = {{"menu_common", "common"}, {"menu_string", "option_"}, {"menu_custom", "custom"},
                 {"menu_help", "help"},     {"menu_thanks", "Thanks"},  {"menu_version", "version"}};
    for (const Case& c : table) {
        item(f, c.item)->trigger();
        QWidget* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(c.window) && w->isVisible()) shown = w;
        QVERIFY2(shown, c.window);
        // As a window manager's minimise does it, from the title bar.
        shown->setWindowState(shown->windowState() | Qt::WindowMinimized);
        QTRY_VERIFY2(shown->isMinimized(), c.window);
        // The frame takes the focus on purpose. The window then has to become active through the
        // menu item and cannot merely have stayed so.
        f.frame->activateWindow();
        item(f, c.item)->trigger();
        QTRY_VERIFY2(!shown->isMinimized(), c.window);
        QVERIFY2(shown->isVisible(), c.window);
        QTRY_VERIFY2(shown->isActiveWindow(), c.window);
        // Closed before the next row, so only one of these windows is open at a time and none can
        // take the activation from another.
        shown->close();
    }
}

void mdi_main_test::ClosingAWindowBringsBackTheMailUsedBefore() {
    frame_fixture f;
    f.start();
    QMdiArea* area = f.frame->workspace();
    const QList<QMdiSubWindow*> subs = three_new_mails(f);
    // The order of use is now NewMail 2, then NewMail 3. Closing NewMail 3 must bring back NewMail
    // 2.
    area->setActiveSubWindow(subs[1]);
    area->setActiveSubWindow(subs[2]);
    f.frame->commands().close();
    QCOMPARE(f.frame->current_editor()->caption(), QStringLiteral("Quondelvane\u3000\uFF5ENewMail 2\uFF5E"));

    // After the CD player window, too.
    area->setActiveSubWindow(subs[0]);
    f.frame->commands().new_mail();
    // A further mail was opened in between, so the one used last is neither the newest nor the
    // first of the list. Going by creation order would bring back the wrong mail.
    area->setActiveSubWindow(subs[1]);
    start_cd_player(*f.frame);
    // While the player is the active window there is no current mail, which current_doc() reports
    // as 0. Mails themselves count from 1.
    QTRY_VERIFY(f.frame->current_doc() == 0);
    switch_cd_off(*f.frame);
    QTRY_VERIFY(f.frame->current_editor());
    QCOMPARE(f.frame->current_editor()->caption(), QStringLiteral("Quondelvane\u3000\uFF5ENewMail 2\uFF5E"));
}

void mdi_main_test::QuitGoesOnWithTheMailUsedBefore() {
    frame_fixture f;
    f.start();
    QMdiArea* area = f.frame->workspace();
    const QList<QMdiSubWindow*> subs = three_new_mails(f);
    area->setActiveSubWindow(subs[1]);
    // Only NewMail 2 is changed. The other two are as they were opened, so the first question can
    // only be about this one.
    f.type(QStringLiteral("x"));
    area->setActiveSubWindow(subs[2]);
    // Mail 3 closes; mail 2 is asked about next, and its Save declined (No to the empty ID):
    // Quit stops there, with mail 1 still open and mail 2 the current one.
    f.dialogs.answers = {message_answer::yes, message_answer::no};
    f.frame->commands().quit();
    QCOMPARE(f.dialogs.message_texts(),
             (QStringList{QStringLiteral("Do you save this mail?"), QStringLiteral("ID is not inputed.OK?")}));
    // Closed windows may leave the workspace a little later, so the captions are tried until they
    // agree. NewMail 3 is gone, and the two that remain are in their order.
    QTRY_COMPARE(f.captions(), (QStringList{QStringLiteral("Quondelvane\u3000\uFF5ENewMail 1\uFF5E"),
                                            QStringLiteral("Quondelvane\u3000\uFF5ENewMail 2\uFF5E")}));
    QCOMPARE(f.frame->current_editor()->caption(), QStringLiteral("Quondelvane\u3000\uFF5ENewMail 2\uFF5E"));
}

void mdi_main_test::CascadeAndTileGiveUsableSizes() {
    frame_fixture f;
    f.start();
    QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
    QMdiArea* area = f.frame->workspace();
    // The second count builds on the first by adding nine mails, so the larger number has to come
    // second.
    for (int mails : {3, 12}) {
        while (f.state.doc_table.doc_count < mails) f.frame->commands().new_mail();
        const QRect room = area->viewport()->rect();
        for (const char* arrangement : {"menu_win01", "menu_win02"}) {
            item(f, arrangement)->trigger();
            for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
                const QString what = QStringLiteral("%1 with %2 mails: %3x%4")
                                         .arg(QLatin1String(arrangement))
                                         .arg(mails)
                                         .arg(sub->width())
                                         .arg(sub->height());
                // The whole window must lie in the visible part of the workspace, so that no title
                // bar or edge is out of reach without scrolling.
                QVERIFY2(room.contains(sub->geometry()), qPrintable(what));
                // A window shows a line of some width and a few lines of text.
                QVERIFY2(sub->width() >= room.width() / 4, qPrintable(what));
                // A quarter is what the tiled case can still reach: twelve mails make a grid of 4
                // columns and 3 rows, so each has a quarter of the width and a third of the
                // height.
                QVERIFY2(sub->height() >= room.height() / 4, qPrintable(what));
                // Cascaded windows overlap and need not share the room, so each can be asked for
                // at least half of it in both directions, however many there are.
                if (QLatin1String(arrangement) == QLatin1String("menu_win01")) {
                    QVERIFY2(sub->width() >= room.width() / 2, qPrintable(what));
                    QVERIFY2(sub->height() >= room.height() / 2, qPrintable(what));
                }
            }
        }
    }
}

// Makes the QApplication that widgets need and then runs the slots. The include after it brings in
// the code that Q_OBJECT requires for a class declared in a source file.
QTEST_MAIN(mdi_main_test)
#include "mdi_main_test.moc"
