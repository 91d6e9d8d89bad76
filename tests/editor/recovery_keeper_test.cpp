// Recovery copies through real windows: written after typing, gone after a save or a close,
// offered at the next start; and a killed program's mails opened again in a new one.
#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDeadlineTimer>
#include <QTextCursor>
#include <QProcess>
#include <QTest>

#include <filesystem>
#include <csignal>
#include <sys/stat.h>

#include "support/dialog_driving.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/recovery_keeper.h"
#include "editor/recovery_session.h"
#include "editor/text_control.h"
#include "formats/conf_file.h"
#include "formats/mail_file.h"
#include "recovery/recovery_file.h"
#include "frame/status_bar.h"
#include "platform/files.h"
#include "support/frame_fixture.h"

using namespace qv;
using namespace qv_test;
namespace fs = std::filesystem;

namespace {

// The question Close and Quit put for a changed mail. The tests compare whole lists of messages
// with it, so the number of times it stands in a list is the number of questions asked.
const QString save_this = QStringLiteral("Do you save this mail?");

// Builds the whole title, so "NewMail 1" comes back between two U+FF5E marks after the program's
// name and a U+3000 space. activate() compares complete titles, and a single other character would
// find no window.
QString caption_of(const QString& name) { return QStringLiteral("Quondelvane\u3000\uFF5E") + name + u'\uFF5E'; }

// The child process and the frame in the test meet in this folder. It is worked out from the
// fixture's home alone, so it can be asked for before the frame starts or the folder exists.
fs::path recovery_folder_of(const frame_fixture& f) {
    return fs::path(f.home.filePath(QStringLiteral("state/quondelvane/recovery")).toStdString());
}

// The copies in the folder, by file name.
QStringList copies_in(const fs::path& folder) {
    QStringList names;
    std::error_code ec;
    // With the error code, a folder that is not there yet gives an empty range instead of an
    // exception, so "no copies" and "no folder" read the same. The loop does not go down into
    // subfolders: copies moved to "old" are not counted.
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".qvr") names << QString::fromStdString(e.path().filename().string());
    // The order a directory is read in is unspecified, and callers index the result. The sort is
    // by text, which puts 100-1.10.qvr ahead of 100-1.2.qvr.
    names.sort();
    return names;
}

ParsedRecovery read_copy(const fs::path& file) {
    std::string bytes;
    // A file that cannot be read gives an empty result rather than a failure. Polling checks rely
    // on this: they may ask before the first copy exists and simply find that the text does not
    // match yet.
    if (!read_file(file, bytes)) return {};
    return parse_recovery(bytes);
}

void write_now(frame_fixture& f) {
    // Hands over what the timers would write later, then waits until it is on the disk. The wait
    // has to come second, or the test could look at the folder before the copies just handed over
    // have arrived.
    f.frame->recovery().write_pending();
    f.frame->recovery().wait_for_writes();
}

void activate(frame_fixture& f, const QString& caption) {
    // If no window has this title, the active one stays as it is and the following checks run
    // against the wrong mail, so the caption must match exactly.
    for (QMdiSubWindow* sub : f.frame->workspace()->subWindowList())
        if (sub->windowTitle() == caption) f.frame->workspace()->setActiveSubWindow(sub);
}

// A program that ended without saving, as its folder shows it: no lock held, copies left.
void leave_copies(const fs::path& folder, const std::vector<RecoveryCopy>& copies) {
    // Called before the frame starts, when the folder and its parents may not exist yet.
    fs::create_directories(folder);
    // Numbers begin at 1: the first copy becomes 100-1.1.qvr and the twelfth 100-1.12.qvr. A
    // failed QVERIFY leaves this helper only; the calling test goes on.
    for (size_t i = 0; i < copies.size(); ++i)
        QVERIFY(write_file_atomic(folder / ("100-1." + std::to_string(i + 1) + ".qvr"), recovery_bytes(copies[i])));
}

// Writes the session's file mail as m.txt; its path.
QString write_file_mail(frame_fixture& f) {
    f.write_bytes(QStringLiteral("m.txt"), recovery_session::file_mail);
    return f.path(QStringLiteral("m.txt"));
}

// Starts the recovery child with a step after its typing and waits for the line it prints.
bool start_child(QProcess& child, const QString& mail_path, const QString& step, const QByteArray& line) {
    // The child's error output goes straight to the test's own, so the lines read below come from
    // its standard output alone.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(QV_RECOVERY_CHILD), step.isEmpty() ? QStringList{mail_path} : QStringList{mail_path, step});
    if (!child.waitForStarted()) return false;
    QDeadlineTimer deadline(20000);
    // Waits in short slices so that the end of the child is noticed too. The loop stops at a whole
    // line, at the child's end or after 20 seconds, whichever comes first.
    while (!child.canReadLine() && child.state() == QProcess::Running && !deadline.hasExpired())
        child.waitForReadyRead(100);
    // The expected line must carry its newline. A child that ended early or stayed silent gives an
    // empty or different line, and so false instead of a hang.
    return child.readLine() == line;
}

// Runs the recovery session in a child program and kills it once both copies hold it.
void kill_after_session(frame_fixture& f, const QString& mail_path) {
    // The checks in here return from this helper only. Callers therefore ask
    // QTest::currentTestFailed() before they go on, or they would start a frame on a folder
    // without the expected copies.
    QProcess child;
    QVERIFY(start_child(child, mail_path, {}, "typed\n"));
    const fs::path folder = recovery_folder_of(f);
    auto holds_session = [&] {
        const QStringList names = copies_in(folder);
        // Checked first, because the two names are indexed below. The file mail was opened before
        // the new one and its copy sorts first.
        if (names.size() != 2) return false;
        return read_copy(folder / names[0].toStdString()).copy.text == recovery_session::file_mail_text &&
               read_copy(folder / names[1].toStdString()).copy.text == recovery_session::new_mail_text;
    };
    // Written by the child's own timers, a moment after its typing stopped.
    QTRY_VERIFY_WITH_TIMEOUT(holds_session(), 20000);
    child.kill();  // SIGKILL: nothing of the program's own runs any more
    QVERIFY(child.waitForFinished());
    // QProcess reports a child ended by a signal as CrashExit, which shows that it did not get to
    // an orderly exit before the kill.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
}

// The copies in the folder, read, in the order their mails were opened.
std::vector<ParsedRecovery> read_copies(const fs::path& folder) {
    std::vector<ParsedRecovery> copies;
    for (const QString& name : copies_in(folder)) copies.push_back(read_copy(folder / name.toStdString()));
    return copies;
}

// The values recovery_session::file_mail carries, in the order to, sub, from. Copies of that mail
// are compared with it as a whole.
const MailHeader file_mail_header{u"ID0009", u"\u4EF6\u540D", u"Hanako"};

}  // namespace

// Each test builds its own frame_fixture, and with it a home and a recovery folder of its own. The
// answers and file names a command will need are queued in f.dialogs beforehand, since the dialogs
// are asked for while the command runs. Tests about a program's sudden end run the typing in a
// child process, because a signal or an exit would take the test with it; they then read the
// folder the child left and often start a frame on it.
class recovery_keeper_test : public QObject {
    Q_OBJECT
private slots:
    void ACopyFollowsTheChangedMailAndGoesWhenItIsSaved();
    void AnUnchangedMailHasNone();
    void CloseWithNoAndQuitRemoveTheCopiesAndTheLock();
    void TheHeaderDialogReachesTheCopy();
    void ACopyKeepsToItsMailWhenAnEarlierOneCloses();
    void AFailedWriteIsShownOnceInPanelOneAndEditingGoesOn();
    void LeftCopiesAreOfferedAfterTheCommandLineMail();
    void ARunningInstanceKeepsItsCopiesFromASecondOne();
    void AKilledProgramsMailsOpenAgainAndSaveAsIfUninterrupted();
    void AnsweringNoKeepsAKilledProgramsCopiesInOld();
    void ACopyIsKeptOnlyWhileTheMailDiffersFromItsFile();
    void TheOfferCountsOnlyMailsThatDifferFromTheirFiles();
    // QTest calls the slot ending in _data first and then runs the test of the same name once for
    // each row it added.
    void ASignalKeepsTheTypedTextForTheNextStart_data();
    void ASignalKeepsTheTypedTextForTheNextStart();
    void ASignalKeepsNoCopyOfAMailAsItWasRead_data();
    void ASignalKeepsNoCopyOfAMailAsItWasRead();
    void ASignalDuringALargeSaveLeavesTheFileOldOrNewAndTheCopiesWhole();
    void ABrokenPipeEndsNothing();
    void ALostDisplayKeepsTheTypedText();
    void ALogoutWithoutQuestionsKeepsTheCopiesAndLetsTheFrameClose();
    void ALogoutThatMayAskMakesQuitsOffer();
};

void recovery_keeper_test::ACopyFollowsTheChangedMailAndGoesWhenItIsSaved() {
    frame_fixture f;
    f.start();
    // The short first time lets the keeper's timer run within the test, so this test sees a copy
    // written without write_now().
    f.frame->recovery().set_timings({std::chrono::milliseconds(50), std::chrono::seconds(30)});
    f.frame->commands().new_mail();
    f.type(QStringLiteral("abc"));
    // A keystroke alone writes nothing, and copy_of() gives an empty path until the mail has a
    // copy.
    QVERIFY(f.frame->recovery().copy_of(f.current()).empty());
    // The timer writes it a moment after typing stops.
    auto copy_text = [&] { return read_copy(f.frame->recovery().copy_of(f.current())).copy.text; };
    // The retrying compare keeps the event loop running, without which the timer could not fire.
    // Until then copy_text() reads an empty path and gets an empty text.
    QTRY_COMPARE_WITH_TIMEOUT(copy_text(), std::u16string(u"abc"), 10000);
    const fs::path copy = f.frame->recovery().copy_of(f.current());
    struct stat st {};
    QCOMPARE(::stat(copy.c_str(), &st), 0);
    // The mask drops the file type from st_mode and leaves the permission bits. A copy holds the
    // text of a private mail, so only its owner may read or write it.
    QCOMPARE(st.st_mode & 0777, 0600u);
    // A mail that has no file yet is known by its window name; after a save the full path takes
    // its place.
    QCOMPARE(read_copy(copy).copy.name, std::u16string(u"NewMail 1"));

    f.type(QStringLiteral("\nd"));
    write_now(f);
    // The path was taken before this second write, so the check also shows that a mail's copy is
    // written again under the same name. The typed newline arrives in the copy as CR LF.
    QCOMPARE(read_copy(copy).state, recovery_state::whole);
    QCOMPARE(read_copy(copy).copy.text, std::u16string(u"abc\r\nd"));

    f.dialogs.answers = {message_answer::yes, message_answer::yes, message_answer::yes};
    f.dialogs.files = {f.path(QStringLiteral("m.txt"))};
    QVERIFY(f.frame->commands().save());
    // Waits for the recovery writes to finish before looking, so that a removal still under way is
    // not taken for a copy left behind.
    f.frame->recovery().wait_for_writes();
    QVERIFY(!fs::exists(copy));
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), mail_bytes({}, u"abc\r\nd", u"/POST"));

    // Changed again after the save: a copy again, gone with Over Write.
    f.type(QStringLiteral("e"));
    write_now(f);
    QCOMPARE(read_copy(copy).copy.name, f.path(QStringLiteral("m.txt")).toStdU16String());
    QVERIFY(f.frame->commands().over_write());
    f.frame->recovery().wait_for_writes();
    QVERIFY(!fs::exists(copy));
    // Panel 1 is where a failed recovery write would be reported, so an empty panel means that no
    // write failed on the way.
    QVERIFY(f.frame->status()->panel_text(1).isEmpty());
}

void recovery_keeper_test::AnUnchangedMailHasNone() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), recovery_session::file_mail);
    f.start(f.path(QStringLiteral("m.txt")));
    // Arrow keys move the caret and change nothing, in a mail with header values too.
    QTest::keyClick(f.current()->text1(), Qt::Key_Right);
    f.frame->commands().new_mail();
    QTest::keyClick(f.current()->text1(), Qt::Key_Left);
    // Forces out whatever the keeper had marked as waiting. The folder stays empty only if neither
    // mail was taken as changed, not because the timers were slow.
    write_now(f);
    QCOMPARE(copies_in(recovery_folder_of(f)), QStringList{});
    QVERIFY(f.dialogs.messages.isEmpty());
}

void recovery_keeper_test::CloseWithNoAndQuitRemoveTheCopiesAndTheLock() {
    frame_fixture f;
    f.start();
    const fs::path folder = recovery_folder_of(f);
    f.frame->commands().new_mail();
    f.type(QStringLiteral("one"));
    f.frame->commands().new_mail();
    f.type(QStringLiteral("two"));
    write_now(f);
    QCOMPARE(copies_in(folder).size(), 2);

    // Close concerns the current mail only, the one holding "two". The copy of the other mail has
    // to survive it.
    f.dialogs.answers = {message_answer::no};
    f.frame->commands().close();
    f.frame->recovery().wait_for_writes();
    QCOMPARE(copies_in(folder).size(), 1);

    f.dialogs.answers = {message_answer::no};
    f.frame->commands().quit();
    // The messages add up over the test: the first question came from Close, the second from Quit
    // for the one mail still open.
    QCOMPARE(f.dialogs.message_texts(), (QStringList{save_this, save_this}));
    f.frame->recovery().wait_for_writes();
    QCOMPARE(copies_in(folder), QStringList{});
    // The program ends: its lock goes with it, and nothing is left for a next start.
    f.frame.reset();
    // Looks at everything in the folder. copies_in() lists only .qvr files and would not show a
    // lock left behind.
    QVERIFY(fs::is_empty(folder));
}

void recovery_keeper_test::TheHeaderDialogReachesTheCopy() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.type(QStringLiteral("body"));
    write_now(f);
    // The copy exists before the dialog opens, so the check at the end reads a file that must have
    // been written again because of the header alone.
    const fs::path copy = f.frame->recovery().copy_of(f.current());
    choose(f, "menu_common");
    QWidget* header = open_window("common");
    QVERIFY(header);
    type_into(child<QLineEdit>(header, "Text1"), QStringLiteral("Title"));
    type_into(child<QComboBox>(header, "Combo1"), QStringLiteral("abc"));
    f.dialogs.answers = {message_answer::no};  // not registered in the address book
    click(header, "Command1");
    write_now(f);
    // The address typed as "abc" comes back as "ABC", while the subject keeps its case. The From
    // value was not filled in and stays empty.
    const RecoveryCopy expected{u"NewMail 1", {u"ABC", u"Title", u""}, u"body"};
    QCOMPARE(read_copy(copy).copy, expected);
}

void recovery_keeper_test::ACopyKeepsToItsMailWhenAnEarlierOneCloses() {
    frame_fixture f;
    f.start();
    // Both times are long so that no timer writes during the test. The second mail's copy must
    // still be waiting when the first window closes.
    f.frame->recovery().set_timings({std::chrono::seconds(30), std::chrono::seconds(30)});
    f.frame->commands().new_mail();
    f.frame->commands().new_mail();
    // The window is remembered by pointer, because its slot in the table changes when the earlier
    // mail goes.
    editor_window* second = f.current();
    f.type(QStringLiteral("two"));
    f.frame->commands().new_mail();
    activate(f, caption_of(QStringLiteral("NewMail 1")));
    // Nothing was typed into this mail, so it closes without a question and no answer is queued.
    f.frame->commands().close();
    // The table re-packed while the second mail waited for its copy, in the background: it is
    // in slot 1 now, and its copy is still its own.
    QVERIFY(f.current() != second);
    write_now(f);
    // The mail is still called "NewMail 2" although it moved from slot 2 to slot 1: name and text
    // follow the window, not the slot.
    QCOMPARE(read_copy(f.frame->recovery().copy_of(second)).copy, (RecoveryCopy{u"NewMail 2", {}, u"two"}));
}

void recovery_keeper_test::AFailedWriteIsShownOnceInPanelOneAndEditingGoesOn() {
    frame_fixture f;
    f.start();
    // Something that is no folder stands where the copies go; even root cannot write there.
    const fs::path folder = recovery_folder_of(f);
    // The folder has to go first, because a plain file cannot take the name while a folder holds
    // it.
    fs::remove_all(folder);
    QVERIFY(write_file_atomic(folder, "not a folder"));
    f.frame->commands().new_mail();
    f.type(QStringLiteral("abc"));
    write_now(f);
    // Only the beginning is compared, so the reason that follows it may differ from system to
    // system.
    QVERIFY(f.frame->status()->panel_text(1).startsWith(QStringLiteral("Cannot keep a recovery copy: ")));
    QVERIFY(f.dialogs.messages.isEmpty());

    // Emptied by hand so that a second report would show. The next write meets the same obstacle,
    // yet the panel must stay empty.
    f.frame->status()->set_panel_text(1, QString());
    f.type(QStringLiteral("def"));
    write_now(f);
    QCOMPARE(f.frame->status()->panel_text(1), QString());
    QCOMPARE(f.current()->text1()->text(), std::u16string(u"abcdef"));
    QVERIFY(f.dialogs.messages.isEmpty());
}

void recovery_keeper_test::LeftCopiesAreOfferedAfterTheCommandLineMail() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), recovery_session::file_mail);
    const QString other = f.path(QStringLiteral("other.txt"));
    // Twelve copies in all: one of a new mail, one of a file mail and the ten added by the loop.
    // other.txt is never written, so what its window shows can only come from the copy.
    std::vector<RecoveryCopy> left{{u"NewMail 1", {u"ID0001", u"Sub", u"Me"}, u"new\r\ntext"},
                                   {other.toStdU16String(), {u"ID0002", u"", u""}, u"changed"}};
    for (int i = 3; i <= 12; ++i) left.push_back({u"NewMail 1", {}, u"more"});
    leave_copies(recovery_folder_of(f), left);
    // Queued before the start, because the offer is made while the frame starts.
    f.dialogs.answers = {message_answer::yes};
    f.start(f.path(QStringLiteral("m.txt")));

    // The command-line mail came first; eleven windows were free, and only what fits is offered.
    QCOMPARE(f.dialogs.message_texts(),
             QStringList{QStringLiteral("Quondelvane ended without saving 11 mails. Open them again?")});
    QCOMPARE(f.dialogs.messages.first().buttons, message_buttons::yes_no);
    const DocTable& docs = f.state.doc_table;
    QCOMPARE(docs.doc_count, int16_t(12));
    QCOMPARE(docs.doc[1].doc_name, f.path(QStringLiteral("m.txt")).toStdU16String());
    // The copy was called "NewMail 1", but slot 1 belongs to the command-line mail. The restored
    // mail is named after the slot it gets, and its header values come along unchanged.
    QCOMPARE(docs.doc[2].doc_name, std::u16string(u"NewMail 2"));
    QCOMPARE(docs.doc[2].doc_to, std::u16string(u"ID0001"));
    QCOMPARE(docs.doc[2].doc_sub, std::u16string(u"Sub"));
    QCOMPARE(docs.doc[2].doc_from, std::u16string(u"Me"));
    QCOMPARE(docs.doc[3].doc_name, other.toStdU16String());
    QCOMPARE(docs.doc[3].doc_to, std::u16string(u"ID0002"));
    // The mail read from its file counts as unchanged. The restored ones count as changed from the
    // start, so that closing them asks before the text is lost.
    QCOMPARE(docs.doc[1].doc_dirty, int16_t(0));
    for (int k = 2; k <= 12; ++k) QCOMPARE(docs.doc[k].doc_dirty, int16_t(1));
    QCOMPARE(f.captions().mid(0, 3), (QStringList{caption_of(f.path(QStringLiteral("m.txt"))),
                                                  caption_of(QStringLiteral("NewMail 2")), caption_of(other)}));
    // Twelve copies less the eleven that were opened leave one.
    QCOMPARE(f.frame->status()->panel_text(1), QStringLiteral("1 more mail is kept for the next start."));
    QVERIFY(f.frame->findChild<QAction*>(QStringLiteral("menu_close"))->isEnabled());

    // The eleven copies are this program's now; the twelfth waits under the old name.
    QStringList names = copies_in(recovery_folder_of(f));
    // The total is still twelve: eleven under new names and one that was not opened. The filter
    // finds the old prefix and must leave only the last of the numbers written above.
    QCOMPARE(names.size(), 12);
    QCOMPARE(names.filter(QStringLiteral("100-1.")), QStringList{QStringLiteral("100-1.12.qvr")});

    // Close offers to save a restored mail; No closes it and its copy goes.
    activate(f, caption_of(other));
    QCOMPARE(QString::fromStdU16String(f.current()->text1()->text()), QStringLiteral("changed"));
    const fs::path copy = f.frame->recovery().copy_of(f.current());
    // Nothing was typed into this mail here; a restored mail has its copy without waiting for a
    // change.
    QVERIFY(fs::exists(copy));
    // Forgets the offer made at the start, so that the list below holds only what Close asks.
    f.dialogs.clear();
    f.dialogs.answers = {message_answer::no};
    f.frame->commands().close();
    QCOMPARE(f.dialogs.message_texts(), QStringList{save_this});
    f.frame->recovery().wait_for_writes();
    QVERIFY(!fs::exists(copy));
}

void recovery_keeper_test::ARunningInstanceKeepsItsCopiesFromASecondOne() {
    frame_fixture first;
    first.start();
    first.frame->commands().new_mail();
    first.type(QStringLiteral("mine"));
    write_now(first);
    const fs::path copy = first.frame->recovery().copy_of(first.current());
    {
        // A second program on the same folder, running beside the first.
        frame_fixture second;
        // Set after the second fixture is built and before it starts, so that its frame looks into
        // the first one's folder instead of its own.
        qputenv("XDG_STATE_HOME", first.home.filePath(QStringLiteral("state")).toLocal8Bit());
        second.start();
        // The copy there belongs to a program that is still running, so it is neither offered nor
        // opened.
        QVERIFY(second.dialogs.messages.isEmpty());
        QCOMPARE(second.state.doc_table.doc_count, int16_t(0));
    }
    // Read after the second program has gone again, which must not have taken the first one's copy
    // with it.
    QCOMPARE(read_copy(copy).copy.text, std::u16string(u"mine"));
}

void recovery_keeper_test::AKilledProgramsMailsOpenAgainAndSaveAsIfUninterrupted() {
    // What an uninterrupted session saves.
    std::string file_saved, new_saved;
    {
        frame_fixture g;
        g.write_bytes(QStringLiteral("m.txt"), recovery_session::file_mail);
        g.start(g.path(QStringLiteral("m.txt")));
        // The same typing the child does later, so the two runs differ only in the interruption.
        recovery_session::run(*g.frame);
        g.dialogs.files = {g.path(QStringLiteral("new.txt"))};
        QVERIFY(g.frame->commands().save());
        activate(g, caption_of(g.path(QStringLiteral("m.txt"))));
        QVERIFY(g.frame->commands().over_write());
        file_saved = g.read_bytes(QStringLiteral("m.txt"));
        new_saved = g.read_bytes(QStringLiteral("new.txt"));
    }
    // Checks the reference itself, or two equally wrong files would pass the comparison at the
    // end.
    QCOMPARE(new_saved, mail_bytes(recovery_session::new_mail_header, recovery_session::new_mail_text, u"/POST"));

    frame_fixture f;
    const QString mail = write_file_mail(f);
    kill_after_session(f, mail);
    if (QTest::currentTestFailed()) return;

    f.dialogs.answers = {message_answer::yes};
    f.start();
    QCOMPARE(f.dialogs.message_texts(),
             QStringList{QStringLiteral("Quondelvane ended without saving 2 mails. Open them again?")});
    // The mails come back in the order they were opened. The new one is "NewMail 2" because the
    // file mail takes slot 1.
    QCOMPARE(f.captions(), (QStringList{caption_of(mail), caption_of(QStringLiteral("NewMail 2"))}));
    const DocTable& docs = f.state.doc_table;
    QCOMPARE(docs.doc[1].doc_to, std::u16string(u"ID0009"));
    QCOMPARE(docs.doc[1].doc_sub, std::u16string(u"\u4EF6\u540D"));
    QCOMPARE(docs.doc[1].doc_from, std::u16string(u"Hanako"));
    QCOMPARE(docs.doc[2].doc_to, recovery_session::new_mail_header.to);
    QCOMPARE(docs.doc[2].doc_sub, recovery_session::new_mail_header.sub);
    QCOMPARE(docs.doc[2].doc_from, recovery_session::new_mail_header.from);
    QCOMPARE(docs.doc[1].doc_dirty, int16_t(1));
    QCOMPARE(docs.doc[2].doc_dirty, int16_t(1));
    QCOMPARE(f.current()->text1()->text(), recovery_session::new_mail_text);
    // The file itself was never touched.
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), recovery_session::file_mail);

    // Saved in the same order as in the uninterrupted run: first the new mail, which is current
    // after the restore, then the file mail.
    f.dialogs.files = {f.path(QStringLiteral("new.txt"))};
    QVERIFY(f.frame->commands().save());
    activate(f, caption_of(mail));
    QCOMPARE(f.current()->text1()->text(), recovery_session::file_mail_text);
    QVERIFY(f.frame->commands().over_write());
    QCOMPARE(f.read_bytes(QStringLiteral("new.txt")), new_saved);
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), file_saved);
    f.frame->recovery().wait_for_writes();
    // With both mails saved, each agrees with its file again and no copy is left to offer.
    QCOMPARE(copies_in(recovery_folder_of(f)), QStringList{});
}

void recovery_keeper_test::AnsweringNoKeepsAKilledProgramsCopiesInOld() {
    frame_fixture f;
    const QString mail = write_file_mail(f);
    kill_after_session(f, mail);
    if (QTest::currentTestFailed()) return;

    f.dialogs.answers = {message_answer::no};
    f.start();
    QCOMPARE(f.dialogs.message_texts(),
             QStringList{QStringLiteral("Quondelvane ended without saving 2 mails. Open them again?")});
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    const fs::path folder = recovery_folder_of(f);
    // Empty at the top level only: the two copies were moved one folder down, where the next lines
    // find them in the same order.
    QCOMPARE(copies_in(folder), QStringList{});
    const QStringList old = copies_in(folder / "old");
    QCOMPARE(old.size(), 2);
    const RecoveryCopy file_copy = read_copy(folder / "old" / old[0].toStdString()).copy;
    QCOMPARE(file_copy.name, mail.toStdU16String());
    QCOMPARE(file_copy.text, recovery_session::file_mail_text);
    const RecoveryCopy new_copy = read_copy(folder / "old" / old[1].toStdString()).copy;
    QCOMPARE(new_copy.header, recovery_session::new_mail_header);
    QCOMPARE(new_copy.text, recovery_session::new_mail_text);
    struct stat st {};
    QCOMPARE(::stat((folder / "old").c_str(), &st), 0);
    // A folder needs the execute bit to be entered, hence 0700 where the copies themselves have
    // 0600.
    QCOMPARE(st.st_mode & 0777, 0700u);
}

void recovery_keeper_test::ACopyIsKeptOnlyWhileTheMailDiffersFromItsFile() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), recovery_session::file_mail);
    f.start(f.path(QStringLiteral("m.txt")));
    const fs::path folder = recovery_folder_of(f);
    text_control* text1 = f.current()->text1();
    // Puts the caret behind the text, so the letter typed next is added at the end and the text
    // becomes "The bodyx".
    text1->moveCursor(QTextCursor::End);
    f.type(QStringLiteral("x"));
    write_now(f);
    const fs::path copy = f.frame->recovery().copy_of(f.current());
    QVERIFY(fs::exists(copy));

    // Ctrl+S: the release of Ctrl marks the mail changed, but it agrees with its file.
    QVERIFY(f.frame->commands().over_write());
    QTest::keyRelease(text1, Qt::Key_Control);
    // The flag says changed while text and file are the same. A copy must depend on the comparison
    // with the file and not on this flag.
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));
    write_now(f);
    QCOMPARE(copies_in(folder), QStringList{});

    // Typed, then undone back to what was written: the copy goes at once.
    f.type(QStringLiteral("y"));
    write_now(f);
    QVERIFY(fs::exists(copy));
    // Takes back the "y" only. The "x" was saved by Over Write, so the mail now equals its file
    // again.
    QTest::keyClick(text1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text1->text(), std::u16string(u"The bodyx"));
    // No write_now() here: the undo itself must make the keeper drop the copy, and the retrying
    // check only keeps the event loop running meanwhile.
    QTRY_VERIFY(f.frame->recovery().copy_of(f.current()).empty());
    f.frame->recovery().wait_for_writes();
    QVERIFY(!fs::exists(copy));

    // Typed and erased by hand; a header value changed and changed back.
    f.type(QStringLiteral("z"));
    QTest::keyClick(text1, Qt::Key_Backspace);
    write_now(f);
    QCOMPARE(copies_in(folder), QStringList{});
    // The table is changed directly, without a keystroke in the text, so header_changed() is
    // called to tell the frame about it.
    f.state.doc_table.doc[1].doc_sub = u"Other";
    f.frame->header_changed();
    write_now(f);
    // The path was taken before the copy was removed. The same mail gets its copy back under the
    // same file name.
    QCOMPARE(read_copy(copy).copy.header.sub, std::u16string(u"Other"));
    f.state.doc_table.doc[1].doc_sub = file_mail_header.sub;
    f.frame->header_changed();
    write_now(f);
    QCOMPARE(copies_in(folder), QStringList{});

    // A new mail has a copy only while it holds something.
    f.frame->commands().new_mail();
    f.type(QStringLiteral("a"));
    write_now(f);
    QCOMPARE(copies_in(folder).size(), 1);
    QTest::keyClick(f.current()->text1(), Qt::Key_Backspace);
    write_now(f);
    QCOMPARE(copies_in(folder), QStringList{});

    // Close still asks about a mail whose keys were released.
    activate(f, caption_of(f.path(QStringLiteral("m.txt"))));
    // The mail agrees with its file and has no copy, yet the release of Ctrl left its flag set,
    // and that flag is what Close goes by.
    f.dialogs.answers = {message_answer::no};
    f.frame->commands().close();
    QCOMPARE(f.dialogs.message_texts(), QStringList{save_this});
}

void recovery_keeper_test::TheOfferCountsOnlyMailsThatDifferFromTheirFiles() {
    frame_fixture f;
    const QString mail = write_file_mail(f);
    {
        QProcess child;
        // With this step the child waits for its writes before it prints the line, so the folder
        // can be counted at once. The one copy left is that of the new mail.
        QVERIFY(start_child(child, mail, QStringLiteral("save-file-mail"), "typed\n"));
        // Over Write and the release of Ctrl left no copy of the mail written.
        QCOMPARE(copies_in(recovery_folder_of(f)).size(), 1);
        child.kill();
        QVERIFY(child.waitForFinished());
    }
    // A copy another run left of a mail it had saved: it holds what the file holds.
    const std::string saved = mail_bytes(file_mail_header, u"Saved\r\nbody", u"/POST");
    f.write_bytes(QStringLiteral("saved.txt"), saved);
    // Adds a second copy beside the child's. Its name, header and text equal saved.txt, so it must
    // not be counted.
    leave_copies(recovery_folder_of(f),
                 {{f.path(QStringLiteral("saved.txt")).toStdU16String(), file_mail_header, u"Saved\r\nbody"}});
    // The child's Over Write did reach the file, which is why this mail is missing from the offer.
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")),
             mail_bytes(file_mail_header, recovery_session::file_mail_text, u"/POST"));

    f.dialogs.answers = {message_answer::yes};
    f.start();
    // Two copies lie in the folder but one differs from its file, so the question is in the
    // singular.
    QCOMPARE(f.dialogs.message_texts(),
             QStringList{QStringLiteral("Quondelvane ended without saving 1 mail. Open it again?")});
    // In the child this mail was "NewMail 2"; here it is the first to open and gets the name of
    // slot 1.
    QCOMPARE(f.captions(), QStringList{caption_of(QStringLiteral("NewMail 1"))});
    QCOMPARE(f.current()->text1()->text(), recovery_session::new_mail_text);
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));
    QCOMPARE(f.read_bytes(QStringLiteral("saved.txt")), saved);
    // The copy that agreed with its file is gone; the remaining one belongs to the mail just
    // opened.
    QCOMPARE(copies_in(recovery_folder_of(f)).size(), 1);
}

void recovery_keeper_test::ASignalKeepsTheTypedTextForTheNextStart_data() {
    QTest::addColumn<int>("signal_number");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

void recovery_keeper_test::ASignalKeepsTheTypedTextForTheNextStart() {
    QFETCH(int, signal_number);
    frame_fixture f;
    const QString mail = write_file_mail(f);
    const fs::path folder = recovery_folder_of(f);
    QProcess child;
    QVERIFY(start_child(child, mail, {}, "typed\n"));
    // Long before the pause after typing would write a copy.
    QCOMPARE(copies_in(folder), QStringList{});
    QCOMPARE(::kill(static_cast<pid_t>(child.processId()), signal_number), 0);
    QVERIFY(child.waitForFinished(20000));
    // The child ends by the signal itself, not by an ordinary exit after writing its copies. For
    // such an end QProcess gives the signal's number as the exit code.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(child.exitCode(), signal_number);

    const std::vector<ParsedRecovery> copies = read_copies(folder);
    QCOMPARE(copies.size(), size_t(2));
    QCOMPARE(copies[0].state, recovery_state::whole);
    QCOMPARE(copies[0].copy, (RecoveryCopy{mail.toStdU16String(), file_mail_header, recovery_session::file_mail_text}));
    QCOMPARE(copies[1].copy, (RecoveryCopy{u"NewMail 2", recovery_session::new_mail_header, recovery_session::new_mail_text}));
    // The frame's place is kept as a Quit keeps it.
    const std::string conf = support_bytes(conf_file_name);
    // On failure the whole configuration is printed, since the bare condition would not show what
    // was written instead.
    QVERIFY2(conf.find("frame_geometry=") != std::string::npos, conf.c_str());

    f.dialogs.answers = {message_answer::yes};
    f.start();
    QCOMPARE(f.dialogs.message_texts(),
             QStringList{QStringLiteral("Quondelvane ended without saving 2 mails. Open them again?")});
    QCOMPARE(f.captions(), (QStringList{caption_of(mail), caption_of(QStringLiteral("NewMail 2"))}));
    QCOMPARE(f.current()->text1()->text(), recovery_session::new_mail_text);
    // The new mail opened last and is current, so the file mail has to be brought to the front
    // before its text can be compared.
    activate(f, caption_of(mail));
    QCOMPARE(f.current()->text1()->text(), recovery_session::file_mail_text);
}

void recovery_keeper_test::ASignalKeepsNoCopyOfAMailAsItWasRead_data() {
    QTest::addColumn<QString>("how");
    // The values are put behind "untouched-" to form the child's step, so "open" is passed as
    // "untouched-open". They must match the words the child compares.
    QTest::newRow("command line") << QStringLiteral("command-line");
    QTest::newRow("Open") << QStringLiteral("open");
    QTest::newRow("Text Open") << QStringLiteral("text-open");
    // A restored copy differs from its file: it is kept again.
    QTest::newRow("restored") << QStringLiteral("restored");
}

void recovery_keeper_test::ASignalKeepsNoCopyOfAMailAsItWasRead() {
    QFETCH(QString, how);
    frame_fixture f;
    const QString mail = write_file_mail(f);
    const fs::path folder = recovery_folder_of(f);
    // The text differs from what m.txt holds. Were it the same, the child would have nothing to
    // offer and nothing to keep.
    const RecoveryCopy restored{mail.toStdU16String(), file_mail_header, u"Restored"};
    if (how == QStringLiteral("restored")) leave_copies(folder, {restored});
    QProcess child;
    QVERIFY(start_child(child, mail, QStringLiteral("untouched-") + how, "typed\n"));
    QCOMPARE(::kill(static_cast<pid_t>(child.processId()), SIGTERM), 0);
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitCode(), SIGTERM);

    const std::vector<ParsedRecovery> copies = read_copies(folder);
    if (how != QStringLiteral("restored")) {
        // A mail that was only read equals its file, and the signal must not write a copy that the
        // next start would then offer.
        QCOMPARE(copies.size(), size_t(0));
        return;
    }
    QCOMPARE(copies.size(), size_t(1));
    // Compared as a whole: name, header and text pass unchanged through the restore and the second
    // sudden end.
    QCOMPARE(copies[0].copy, restored);
}

void recovery_keeper_test::ASignalDuringALargeSaveLeavesTheFileOldOrNewAndTheCopiesWhole() {
    frame_fixture f;
    const QString mail = write_file_mail(f);
    QProcess child;
    // The child prints this line when the large text is in the window and just before Over Write,
    // so the signal may arrive before, during or after the writing of the file.
    QVERIFY(start_child(child, mail, QStringLiteral("large-save"), "saving\n"));
    QCOMPARE(::kill(static_cast<pid_t>(child.processId()), SIGTERM), 0);
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(child.exitCode(), SIGTERM);

    const std::string bytes = f.read_bytes(QStringLiteral("m.txt"));
    const bool old = bytes == recovery_session::file_mail;
    // Either outcome is accepted, but nothing between them: a file cut off partway equals neither.
    QVERIFY(old || bytes == mail_bytes(file_mail_header, recovery_session::large_text(), u"/POST"));
    const std::vector<ParsedRecovery> copies = read_copies(recovery_folder_of(f));
    for (const ParsedRecovery& copy : copies) QCOMPARE(copy.state, recovery_state::whole);
    // The new mail always; the large one only while its file is the old one.
    QCOMPARE(copies.size(), old ? size_t(2) : size_t(1));
    QCOMPARE(copies.back().copy.text, recovery_session::new_mail_text);
    if (old) QCOMPARE(copies.front().copy.text, recovery_session::large_text());
}

// A reader that went away (SIGPIPE) must not end the program: the SIGTERM after it does, and
// keeps the copies as ever. Pending signals are delivered lowest first, so an unignored SIGPIPE
// would have ended the child before SIGTERM came.
void recovery_keeper_test::ABrokenPipeEndsNothing() {
    frame_fixture f;
    const QString mail = write_file_mail(f);
    QProcess child;
    QVERIFY(start_child(child, mail, {}, "typed\n"));
    const auto pid = static_cast<pid_t>(child.processId());
    QCOMPARE(::kill(pid, SIGPIPE), 0);
    QCOMPARE(::kill(pid, SIGTERM), 0);
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // The code tells which of the two signals ended the child; SIGPIPE would show up here with its
    // own number.
    QCOMPARE(child.exitCode(), SIGTERM);
    QCOMPARE(read_copies(recovery_folder_of(f)).size(), size_t(2));
}

void recovery_keeper_test::ALostDisplayKeepsTheTypedText() {
    frame_fixture f;
    const QString mail = write_file_mail(f);
    QProcess child;
    QVERIFY(start_child(child, mail, QStringLiteral("lost-display"), "typed\n"));
    QVERIFY(child.waitForFinished(20000));
    // The child leaves through exit(1) and not by a signal, so the copies must also be written on
    // this way out.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    const std::vector<ParsedRecovery> copies = read_copies(recovery_folder_of(f));
    QCOMPARE(copies.size(), size_t(2));
    QCOMPARE(copies[0].copy.text, recovery_session::file_mail_text);
    QCOMPARE(copies[1].copy.text, recovery_session::new_mail_text);
}

void recovery_keeper_test::ALogoutWithoutQuestionsKeepsTheCopiesAndLetsTheFrameClose() {
    frame_fixture f;
    const QString mail = write_file_mail(f);
    f.start(mail);
    recovery_session::run(*f.frame);
    // False means that no question may be asked. The copies are read right after the call, without
    // write_now(), so they must be on the disk when it returns.
    f.frame->end_session(false);
    QVERIFY(f.dialogs.messages.isEmpty());
    const fs::path folder = recovery_folder_of(f);
    std::vector<ParsedRecovery> copies = read_copies(folder);
    QCOMPARE(copies.size(), size_t(2));
    QCOMPARE(copies[0].copy.text, recovery_session::file_mail_text);
    QCOMPARE(copies[1].copy.text, recovery_session::new_mail_text);

    // The session closes the frame, and the mail windows with it; the copies stay.
    QVERIFY(f.frame->close());
    QVERIFY(f.dialogs.messages.isEmpty());
    f.frame.reset();
    // Counted again once the frame is destroyed: unlike a Quit answered with No, this end must
    // leave the copies for the next start.
    QCOMPARE(read_copies(folder).size(), size_t(2));

    frame_fixture next;
    // The first fixture is still in scope, so its home exists and the new frame can be pointed at
    // the copies in it.
    qputenv("XDG_STATE_HOME", f.home.filePath(QStringLiteral("state")).toLocal8Bit());
    next.dialogs.answers = {message_answer::yes};
    next.start();
    QCOMPARE(next.dialogs.message_texts(),
             QStringList{QStringLiteral("Quondelvane ended without saving 2 mails. Open them again?")});
    QCOMPARE(next.current()->text1()->text(), recovery_session::new_mail_text);
}

void recovery_keeper_test::ALogoutThatMayAskMakesQuitsOffer() {
    {
        // Answered No for both: Quit ends the program, and nothing is left.
        frame_fixture f;
        f.write_bytes(QStringLiteral("m.txt"), recovery_session::file_mail);
        f.start(f.path(QStringLiteral("m.txt")));
        recovery_session::run(*f.frame);
        write_now(f);
        f.dialogs.answers = {message_answer::no, message_answer::no};
        f.frame->end_session(true);
        QCOMPARE(f.dialogs.message_texts(), (QStringList{save_this, save_this}));
        // The flag holds this value once Quit has gone through; the case below, where Quit is
        // stopped, finds 0.
        QCOMPARE(f.state.quit_flag, int16_t(512));
        f.frame->recovery().wait_for_writes();
        QCOMPARE(copies_in(recovery_folder_of(f)), QStringList{});
    }
    {
        // Yes for the new mail, then the file dialog cancelled: Quit stops, the copies stay.
        frame_fixture f;
        f.write_bytes(QStringLiteral("m.txt"), recovery_session::file_mail);
        f.start(f.path(QStringLiteral("m.txt")));
        recovery_session::run(*f.frame);
        f.dialogs.answers = {message_answer::yes};
        // An empty optional stands for a file dialog closed without a choice.
        f.dialogs.files = {std::nullopt};
        f.frame->end_session(true);
        // One question for two changed mails: the cancelled save stops Quit before it asks about
        // the other.
        QCOMPARE(f.dialogs.message_texts(), QStringList{save_this});
        QCOMPARE(f.state.quit_flag, int16_t(0));
        const std::vector<ParsedRecovery> copies = read_copies(recovery_folder_of(f));
        QCOMPARE(copies.size(), size_t(2));
        QCOMPARE(copies[1].copy.text, recovery_session::new_mail_text);
        QVERIFY(f.frame->close());
        // The list has not grown, so closing the frame after the stopped Quit asked nothing more.
        QCOMPARE(f.dialogs.message_texts(), QStringList{save_this});
    }
}

QTEST_MAIN(recovery_keeper_test)
#include "recovery_keeper_test.moc"
