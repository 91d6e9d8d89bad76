// Recovery copies through real windows: written after typing, gone after a save or a close,
// offered at the next start; and a killed program's mails opened again in a new one.
#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTest>

#include <filesystem>
#include <sys/stat.h>

#include "dialogs/dialog_driving.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/recovery_keeper.h"
#include "editor/recovery_session.h"
#include "editor/text_control.h"
#include "formats/mail_file.h"
#include "recovery/recovery_file.h"
#include "frame/status_bar.h"
#include "platform/files.h"
#include "support/frame_fixture.h"

using namespace qv;
using namespace qv_test;
namespace fs = std::filesystem;

namespace {

const QString save_this = QStringLiteral("Do you save this mail?");

QString caption_of(const QString& name) { return QStringLiteral("Quondelvane\u3000\uFF5E") + name + u'\uFF5E'; }

fs::path recovery_folder_of(const frame_fixture& f) {
    return fs::path(f.home.filePath(QStringLiteral("state/quondelvane/recovery")).toStdString());
}

// The copies in the folder, by file name.
QStringList copies_in(const fs::path& folder) {
    QStringList names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".qvr") names << QString::fromStdString(e.path().filename().string());
    names.sort();
    return names;
}

ParsedRecovery read_copy(const fs::path& file) {
    std::string bytes;
    if (!read_file(file, bytes)) return {};
    return parse_recovery(bytes);
}

void write_now(frame_fixture& f) {
    f.frame->recovery().write_pending();
    f.frame->recovery().wait_for_writes();
}

void activate(frame_fixture& f, const QString& caption) {
    for (QMdiSubWindow* sub : f.frame->workspace()->subWindowList())
        if (sub->windowTitle() == caption) f.frame->workspace()->setActiveSubWindow(sub);
}

// A program that ended without saving, as its folder shows it: no lock held, copies left.
void leave_copies(const fs::path& folder, const std::vector<RecoveryCopy>& copies) {
    fs::create_directories(folder);
    for (size_t i = 0; i < copies.size(); ++i)
        QVERIFY(write_file_atomic(folder / ("100-1." + std::to_string(i + 1) + ".qvr"), recovery_bytes(copies[i])));
}

// Runs the recovery session in a child program and kills it once both copies hold it.
void kill_after_session(frame_fixture& f, const QString& mail_path) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(QV_RECOVERY_CHILD), {mail_path});
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() != QProcess::Running, 20000);
    QCOMPARE(child.readLine(), QByteArray("typed\n"));
    const fs::path folder = recovery_folder_of(f);
    auto holds_session = [&] {
        const QStringList names = copies_in(folder);
        if (names.size() != 2) return false;
        return read_copy(folder / names[0].toStdString()).copy.text == recovery_session::file_mail_text &&
               read_copy(folder / names[1].toStdString()).copy.text == recovery_session::new_mail_text;
    };
    // Written by the child's own timers, a moment after its typing stopped.
    QTRY_VERIFY_WITH_TIMEOUT(holds_session(), 20000);
    child.kill();  // SIGKILL: nothing of the program's own runs any more
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
}

}  // namespace

class recovery_keeper_test : public QObject {
    Q_OBJECT
private slots:
    void ACopyFollowsTheChangedMailAndGoesWhenItIsSaved();
    void AnUnchangedMailHasNone();
    void CloseWithNoAndQuitRemoveTheCopiesAndTheLock();
    void TheHeaderDialogReachesTheCopy();
    void AFailedWriteIsShownOnceInPanelOneAndEditingGoesOn();
    void LeftCopiesAreOfferedAfterTheCommandLineMail();
    void ARunningInstanceKeepsItsCopiesFromASecondOne();
    void AKilledProgramsMailsOpenAgainAndSaveAsIfUninterrupted();
    void AnsweringNoKeepsAKilledProgramsCopiesInOld();
};

void recovery_keeper_test::ACopyFollowsTheChangedMailAndGoesWhenItIsSaved() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.type(QStringLiteral("abc"));
    QVERIFY(f.frame->recovery().copy_of(f.current()).empty());
    // The timer writes it a moment after typing stops.
    auto copy_text = [&] { return read_copy(f.frame->recovery().copy_of(f.current())).copy.text; };
    QTRY_COMPARE_WITH_TIMEOUT(copy_text(), std::u16string(u"abc"), 10000);
    const fs::path copy = f.frame->recovery().copy_of(f.current());
    struct stat st {};
    QCOMPARE(::stat(copy.c_str(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    QCOMPARE(read_copy(copy).copy.name, std::u16string(u"NewMail 1"));

    f.type(QStringLiteral("\nd"));
    write_now(f);
    QCOMPARE(read_copy(copy).state, recovery_state::whole);
    QCOMPARE(read_copy(copy).copy.text, std::u16string(u"abc\r\nd"));

    f.dialogs.answers = {message_answer::yes, message_answer::yes, message_answer::yes};
    f.dialogs.files = {f.path(QStringLiteral("m.txt"))};
    QVERIFY(f.frame->commands().save());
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
    QVERIFY(f.frame->status()->panel_text(1).isEmpty());
}

void recovery_keeper_test::AnUnchangedMailHasNone() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), recovery_session::file_mail);
    f.start(f.path(QStringLiteral("m.txt")));
    f.frame->commands().new_mail();
    // Arrow keys move the caret and change nothing.
    QTest::keyClick(f.current()->text1(), Qt::Key_Left);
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

    f.dialogs.answers = {message_answer::no};
    f.frame->commands().close();
    f.frame->recovery().wait_for_writes();
    QCOMPARE(copies_in(folder).size(), 1);

    f.dialogs.answers = {message_answer::no};
    f.frame->commands().quit();
    QCOMPARE(f.dialogs.message_texts(), (QStringList{save_this, save_this}));
    f.frame->recovery().wait_for_writes();
    QCOMPARE(copies_in(folder), QStringList{});
    // The program ends: its lock goes with it, and nothing is left for a next start.
    f.frame.reset();
    QVERIFY(fs::is_empty(folder));
}

void recovery_keeper_test::TheHeaderDialogReachesTheCopy() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.type(QStringLiteral("body"));
    write_now(f);
    const fs::path copy = f.frame->recovery().copy_of(f.current());
    choose(f, "menu_common");
    QWidget* header = open_window("common");
    QVERIFY(header);
    type_into(child<QLineEdit>(header, "Text1"), QStringLiteral("Title"));
    type_into(child<QComboBox>(header, "Combo1"), QStringLiteral("abc"));
    f.dialogs.answers = {message_answer::no};  // not registered in the address book
    click(header, "Command1");
    write_now(f);
    const RecoveryCopy expected{u"NewMail 1", {u"ABC", u"Title", u""}, u"body"};
    QCOMPARE(read_copy(copy).copy, expected);
}

void recovery_keeper_test::AFailedWriteIsShownOnceInPanelOneAndEditingGoesOn() {
    frame_fixture f;
    f.start();
    // Something that is no folder stands where the copies go; even root cannot write there.
    const fs::path folder = recovery_folder_of(f);
    fs::remove_all(folder);
    QVERIFY(write_file_atomic(folder, "not a folder"));
    f.frame->commands().new_mail();
    f.type(QStringLiteral("abc"));
    write_now(f);
    QVERIFY(f.frame->status()->panel_text(1).startsWith(QStringLiteral("Cannot keep a recovery copy: ")));
    QVERIFY(f.dialogs.messages.isEmpty());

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
    std::vector<RecoveryCopy> left{{u"NewMail 1", {u"ID0001", u"Sub", u"Me"}, u"new\r\ntext"},
                                   {other.toStdU16String(), {u"ID0002", u"", u""}, u"changed"}};
    for (int i = 3; i <= 12; ++i) left.push_back({u"NewMail 1", {}, u"more"});
    leave_copies(recovery_folder_of(f), left);
    f.dialogs.answers = {message_answer::yes};
    f.start(f.path(QStringLiteral("m.txt")));

    // The command-line mail came first; eleven windows were free, and only what fits is offered.
    QCOMPARE(f.dialogs.message_texts(),
             QStringList{QStringLiteral("Quondelvane ended without saving 11 mails. Open them again?")});
    QCOMPARE(f.dialogs.messages.first().buttons, message_buttons::yes_no);
    const DocTable& docs = f.state.doc_table;
    QCOMPARE(docs.doc_count, int16_t(12));
    QCOMPARE(docs.doc_name[1], f.path(QStringLiteral("m.txt")).toStdU16String());
    QCOMPARE(docs.doc_name[2], std::u16string(u"NewMail 2"));
    QCOMPARE(docs.doc_to[2], std::u16string(u"ID0001"));
    QCOMPARE(docs.doc_sub[2], std::u16string(u"Sub"));
    QCOMPARE(docs.doc_from[2], std::u16string(u"Me"));
    QCOMPARE(docs.doc_name[3], other.toStdU16String());
    QCOMPARE(docs.doc_to[3], std::u16string(u"ID0002"));
    QCOMPARE(docs.doc_dirty[1], int16_t(0));
    for (int k = 2; k <= 12; ++k) QCOMPARE(docs.doc_dirty[k], int16_t(1));
    QCOMPARE(f.captions().mid(0, 3), (QStringList{caption_of(f.path(QStringLiteral("m.txt"))),
                                                  caption_of(QStringLiteral("NewMail 2")), caption_of(other)}));
    QCOMPARE(f.frame->status()->panel_text(1), QStringLiteral("1 more mail is kept for the next start."));
    QVERIFY(f.frame->findChild<QAction*>(QStringLiteral("menu_close"))->isEnabled());

    // The eleven copies are this program's now; the twelfth waits under the old name.
    QStringList names = copies_in(recovery_folder_of(f));
    QCOMPARE(names.size(), 12);
    QCOMPARE(names.filter(QStringLiteral("100-1.")), QStringList{QStringLiteral("100-1.12.qvr")});

    // Close offers to save a restored mail; No closes it and its copy goes.
    activate(f, caption_of(other));
    QCOMPARE(QString::fromStdU16String(f.current()->text1()->text()), QStringLiteral("changed"));
    const fs::path copy = f.frame->recovery().copy_of(f.current());
    QVERIFY(fs::exists(copy));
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
        qputenv("XDG_STATE_HOME", first.home.filePath(QStringLiteral("state")).toLocal8Bit());
        second.start();
        QVERIFY(second.dialogs.messages.isEmpty());
        QCOMPARE(second.state.doc_table.doc_count, int16_t(0));
    }
    QCOMPARE(read_copy(copy).copy.text, std::u16string(u"mine"));
}

void recovery_keeper_test::AKilledProgramsMailsOpenAgainAndSaveAsIfUninterrupted() {
    // What an uninterrupted session saves.
    std::string file_saved, new_saved;
    {
        frame_fixture g;
        g.write_bytes(QStringLiteral("m.txt"), recovery_session::file_mail);
        g.start(g.path(QStringLiteral("m.txt")));
        recovery_session::run(*g.frame);
        g.dialogs.files = {g.path(QStringLiteral("new.txt"))};
        QVERIFY(g.frame->commands().save());
        activate(g, caption_of(g.path(QStringLiteral("m.txt"))));
        QVERIFY(g.frame->commands().over_write());
        file_saved = g.read_bytes(QStringLiteral("m.txt"));
        new_saved = g.read_bytes(QStringLiteral("new.txt"));
    }
    QCOMPARE(new_saved, mail_bytes(recovery_session::new_mail_header, recovery_session::new_mail_text, u"/POST"));

    frame_fixture f;
    const QString mail = f.path(QStringLiteral("m.txt"));
    f.write_bytes(QStringLiteral("m.txt"), recovery_session::file_mail);
    kill_after_session(f, mail);
    if (QTest::currentTestFailed()) return;

    f.dialogs.answers = {message_answer::yes};
    f.start();
    QCOMPARE(f.dialogs.message_texts(),
             QStringList{QStringLiteral("Quondelvane ended without saving 2 mails. Open them again?")});
    QCOMPARE(f.captions(), (QStringList{caption_of(mail), caption_of(QStringLiteral("NewMail 2"))}));
    const DocTable& docs = f.state.doc_table;
    QCOMPARE(docs.doc_to[1], std::u16string(u"ID0009"));
    QCOMPARE(docs.doc_sub[1], std::u16string(u"\u4EF6\u540D"));
    QCOMPARE(docs.doc_from[1], std::u16string(u"Hanako"));
    QCOMPARE(docs.doc_to[2], recovery_session::new_mail_header.to);
    QCOMPARE(docs.doc_sub[2], recovery_session::new_mail_header.sub);
    QCOMPARE(docs.doc_from[2], recovery_session::new_mail_header.from);
    QCOMPARE(docs.doc_dirty[1], int16_t(1));
    QCOMPARE(docs.doc_dirty[2], int16_t(1));
    QCOMPARE(f.current()->text1()->text(), recovery_session::new_mail_text);
    // The file itself was never touched.
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), recovery_session::file_mail);

    f.dialogs.files = {f.path(QStringLiteral("new.txt"))};
    QVERIFY(f.frame->commands().save());
    activate(f, caption_of(mail));
    QCOMPARE(f.current()->text1()->text(), recovery_session::file_mail_text);
    QVERIFY(f.frame->commands().over_write());
    QCOMPARE(f.read_bytes(QStringLiteral("new.txt")), new_saved);
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), file_saved);
    f.frame->recovery().wait_for_writes();
    QCOMPARE(copies_in(recovery_folder_of(f)), QStringList{});
}

void recovery_keeper_test::AnsweringNoKeepsAKilledProgramsCopiesInOld() {
    frame_fixture f;
    const QString mail = f.path(QStringLiteral("m.txt"));
    f.write_bytes(QStringLiteral("m.txt"), recovery_session::file_mail);
    kill_after_session(f, mail);
    if (QTest::currentTestFailed()) return;

    f.dialogs.answers = {message_answer::no};
    f.start();
    QCOMPARE(f.dialogs.message_texts(),
             QStringList{QStringLiteral("Quondelvane ended without saving 2 mails. Open them again?")});
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    const fs::path folder = recovery_folder_of(f);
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
    QCOMPARE(st.st_mode & 0777, 0700u);
}

QTEST_MAIN(recovery_keeper_test)
#include "recovery_keeper_test.moc"
