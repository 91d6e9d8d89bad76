// The File commands driven through real windows; every file written is compared byte for byte
// with the mail format.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTest>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "formats/mail_file.h"
#include "frame/status_bar.h"
#include "encoding/cp932.h"
#include "platform/files.h"
#include "recovery/recovery_file.h"
#include "support/child_process.h"
#include "support/frame_fixture.h"

using namespace qv;

namespace {

// Close and Quit ask this about a changed mail. No lets it go unsaved; Yes writes it first, to its
// file if it has one and through the Save dialog otherwise.
const QString save_this = QStringLiteral("Do you save this mail?");

// The name stands between two wide tildes after an ideographic space. It is "NewMail n" for a mail
// without a file and the full path for one that has been read or saved.
QString caption_of(const QString& name) { return QStringLiteral("Quondelvane\u3000\uFF5E") + name + u'\uFF5E'; }

// Reads the active mail window, so a mail has to be active when this is called.
QString text_of(const frame_fixture& f) { return QString::fromStdU16String(f.current()->text1()->text()); }

// Writes the three values straight into slot k, counted from 1, in the order TO, SUB, FROM that
// MailHeader uses too. With all three filled, Save asks none of its questions about empty values.
// The dirty mark is not touched.
void set_header(frame_fixture& f, int k, std::u16string to, std::u16string sub, std::u16string from) {
    f.state.doc_table.doc[k].doc_to = std::move(to);
    f.state.doc_table.doc[k].doc_sub = std::move(sub);
    f.state.doc_table.doc[k].doc_from = std::move(from);
}

// Close stands in for the menu items that need an open mail; its state is the one looked at.
bool doc_menus_enabled(const frame_fixture& f) {
    return f.frame->findChild<QAction*>(QStringLiteral("menu_close"))->isEnabled();
}

// Three header lines, two lines of body and the footer, with six line ends in all. Open gives
// "First line\r\nSecond line" as the body, so the break before /POST belongs to the footer; Text
// Open keeps all six.
const std::string sample_mail = "TO:ID0001\r\nSUB:Greetings\r\nFROM:Sender\r\nFirst line\r\nSecond line\r\n/POST\r\n";

// Goes through the menu action as a user would. A disabled action ignores trigger(), so a wrongly
// disabled item shows up as a missing message or file.
void choose(frame_fixture& f, const char* item) { f.frame->findChild<QAction*>(QString::fromLatin1(item))->trigger(); }

// Over Write's question about a link at the mail's name that it may not write through.
QString replace_link_question(const QString& why, const QString& link, const QString& leads_to) {
    // arg() applies to the literal alone, as the member call binds before the +, so the reason in
    // front is never searched for place markers. Giving both paths in one call also keeps a "%2"
    // inside the first path from being replaced by the second.
    return why + QStringLiteral("\n%1 is a link to\n%2\nOver Write puts the mail in place of the link and leaves what the "
                                "link leads to unchanged. To write through the link, use Save. Over Write it?")
                     .arg(link, leads_to);
}
// The two reasons tell apart why the link is not followed: a restored mail was never read through
// it in this run, while a mail that was read finds something else at its path now.
const QString restored_why = QStringLiteral("This mail was restored from a recovery copy, not read from its file.");
const QString changed_why = QStringLiteral("This file has changed on disk since it was read.");

// No value is empty, so writing this mail never stops at the questions about a missing ID, name or
// title.
const MailHeader restored_header{u"ID0002", u"Restored", u"Me"};
const std::u16string restored_text = u"typed before the end";

// Starts as after a program that ended with the mail at path unsaved: its copy is offered and
// taken.
void start_with_restored(frame_fixture& f, const QString& path) {
    // The copy must lie in this folder under the fixture's home before start(), because the offer
    // to restore it is made during the start.
    const std::filesystem::path folder = f.home.filePath(QStringLiteral("state/quondelvane/recovery")).toStdString();
    std::filesystem::create_directories(folder);
    // A failed check in this helper returns from the helper alone; the calling test runs on. The
    // copy names the mail's path but creates nothing there, so the caller prepares whatever should
    // stand at that path.
    QVERIFY(write_file_atomic(folder / "100-1.1.qvr", recovery_bytes({path.toStdU16String(), restored_header, restored_text})));
    // Queued before start(), since the question comes up while it runs. Without the Yes no mail
    // would be open afterwards.
    f.dialogs.answers = {message_answer::yes};
    f.start();
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    QCOMPARE(f.current()->text1()->text(), restored_text);
    // Drops the record of the restore offer, so that the tests can compare the whole list of
    // messages with what their own commands asked.
    f.dialogs.clear();
}

// What the restored mail must look like on disk, with the footer the fixture's settings hold at
// the start.
std::string restored_bytes() { return mail_bytes(restored_header, restored_text, u"/POST"); }

}  // namespace

// Runs the File commands in a started frame and checks their result in four places: the messages
// asked, the bytes on disk, the slots of state.doc_table and the window captions. Answers and file
// choices are queued in f.dialogs before the command that will ask for them and are used up in
// order; std::nullopt stands for a cancelled file dialog. Between steps f.dialogs.clear() empties
// the record, so that the next list of messages starts afresh. Slots count from 1, and
// current_doc() gives the slot of the active mail. The tests about links tell writing through a
// link apart from replacing the link itself.
class file_commands_test : public QObject {
    Q_OBJECT
private slots:
    void NewMailTwiceNamesSlotsAndCaptions();
    void ThirteenthMailIsRefusedBeforeAnyWindow();
    void SaveAsksItsThreeQuestionsInOrder_data();
    void SaveAsksItsThreeQuestionsInOrder();
    void SaveToANewPathWritesTheMailAndRenamesIt();
    void SaveOverAnExistingFileAsksFirst();
    void SaveOntoALinkNamesTheFileItWouldReplace_data();
    void SaveOntoALinkNamesTheFileItWouldReplace();
    void FailedWriteIsReportedAndKeepsTheMailChanged();
    void AWriteTheSystemRefusesGivesTheRealReason_data();
    void AWriteTheSystemRefusesGivesTheRealReason();
    void OverWriteRefusesANewMail();
    void OpenReadsHeadersIntoTheSlotAndBodyIntoTheWindow();
    void OpenThatCannotReadLeavesNothingBehind();
    void TextOpenThenOverWriteMakesAMailFile();
    void CommandLineStartOpensTheMail();
    void CommandLineStartWithAnUnreadablePathOpensNothing();
    void CloseUnchangedMailAsksNothing();
    void CloseChangedMailFromAFileOverwritesIt();
    void ClosingAChangedNewMailAsksAndKeepsIt();
    void ClosingAChangedMailWhoseFileWasDeletedOffersSave();
    void ClosingTheMiddleMailRepacksTheTable();
    void CloseAsksForTextChangedWithoutAKey();
    void QuitWithoutMailsEndsAtOnce();
    void ChildWindowThatIsNoMailIsLeftAlone();
    void QuitClosesUnchangedMailsAndTheFrame();
    void QuitStopsAtAMailWhoseFileWasDeleted();
    void QuitAtAChangedNewMail_data();
    void QuitAtAChangedNewMail();
    void EveryOpeningStartsWithAnEmptyHeader_data();
    void EveryOpeningStartsWithAnEmptyHeader();
    void NoTwoOpenMailsShareAName();
    void OpeningAnOpenFileBringsItsWindowForward();
    void SavingToThePathOfAnotherOpenMailIsRefused();
    void SaveOntoAnotherUsersLinkInASharedFolderIsRefused();
    void OverWriteAsksWhenTheFileAtThePathChanged();
    void OverWriteReplacesALinkAGroupMemberSwappedIn();
    void OverWriteFollowsTheLinkTheMailWasReadThrough();
    void OverWriteTellsALinkMadeAnewFromTheOneReadThrough();
    void ARestoredMailBehindALinkIsAskedAboutTheLinkItself_data();
    void ARestoredMailBehindALinkIsAskedAboutTheLinkItself();
    void ClosingAndQuittingARestoredMailBehindALinkAskTheSame();
    void SavingARestoredMailOntoItsLinkWritesThroughIt();
};

void file_commands_test::NewMailTwiceNamesSlotsAndCaptions() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.frame->commands().new_mail();
    // Captions come in the order of opening, and the number in the name follows the mails open:
    // the first gets 1, the second 2. The newer window is active, hence slot 2 as the current one.
    QCOMPARE(f.captions(), (QStringList{caption_of(QStringLiteral("NewMail 1")), caption_of(QStringLiteral("NewMail 2"))}));
    QCOMPARE(f.state.doc_table.doc_count, int16_t(2));
    QCOMPARE(f.frame->current_doc(), 2);
    QVERIFY(doc_menus_enabled(f));
    QCOMPARE(f.current()->objectName(), QStringLiteral("main"));
    QCOMPARE(f.current()->text1()->objectName(), QStringLiteral("text1"));
}

void file_commands_test::ThirteenthMailIsRefusedBeforeAnyWindow() {
    frame_fixture f;
    f.start();
    // Twelve is as many as the table takes; the thirteenth has to be turned away by New, Open and
    // Text Open alike.
    for (int i = 0; i < 12; ++i) f.frame->commands().new_mail();
    f.write_bytes(QStringLiteral("m.txt"), sample_mail);
    // A readable file is queued, so Open could succeed if the limit were not checked first. No
    // file dialog may appear: the refusal comes before the user is asked to choose anything.
    f.dialogs.files = {f.path(QStringLiteral("m.txt"))};
    f.frame->commands().new_mail();
    f.frame->commands().open();
    f.frame->commands().text_open();
    QCOMPARE(f.state.doc_table.doc_count, int16_t(12));
    QCOMPARE(f.captions().size(), 12);
    // One message for each of the three commands, and the count of slots and of windows stays at
    // 12.
    QCOMPARE(f.dialogs.messages.size(), 3);
    QCOMPARE(f.dialogs.file_dialogs.size(), 0);
}

// yes_count is the number of questions answered Yes before the first No; 3 means no No at all, so
// the file dialog is reached.
void file_commands_test::SaveAsksItsThreeQuestionsInOrder_data() {
    QTest::addColumn<int>("yes_count");
    QTest::newRow("no to the ID") << 0;
    QTest::newRow("no to the name") << 1;
    QTest::newRow("no to the title") << 2;
    QTest::newRow("yes to all") << 3;
}

void file_commands_test::SaveAsksItsThreeQuestionsInOrder() {
    QFETCH(int, yes_count);
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    for (int i = 0; i < yes_count; ++i) f.dialogs.answers.push_back(message_answer::yes);
    // For a yes_count of 1 the script reads Yes, No: the ID question is passed and the name
    // question ends the Save.
    if (yes_count < 3) f.dialogs.answers.push_back(message_answer::no);
    f.dialogs.files = {std::nullopt};  // the dialog, if reached, is cancelled
    QVERIFY(!f.frame->commands().save());

    const QStringList questions = {QStringLiteral("ID is not inputed.OK?"), QStringLiteral("Your name is not inputed.OK?"),
                                   QStringLiteral("Mail-Title is not inputed.OK?")};
    // A No still shows the question it answers, so 0, 1 and 2 give one, two and three questions.
    // Three Yes answers give three as well, as there is no fourth to ask.
    QCOMPARE(f.dialogs.message_texts(), questions.mid(0, std::min(yes_count + 1, 3)));
    for (const asked_message& m : f.dialogs.messages) {
        QCOMPARE(m.buttons, message_buttons::yes_no);
        QCOMPARE(m.icon, message_icon::question);
    }
    // The dialog comes after the last question and not before, so a user who says No has not
    // chosen a path for nothing.
    QCOMPARE(f.dialogs.file_dialogs.size(), yes_count == 3 ? 1 : 0);
    if (yes_count == 3) {
        const asked_file& d = f.dialogs.file_dialogs.first();
        QVERIFY(d.save);
        QCOMPARE(d.request.filter_index, 2);
        QCOMPARE(d.request.folder, QString::fromStdU16String(f.state.settings.data_folder));
        QCOMPARE(d.request.filters.size(), 3);
        QCOMPARE(d.request.filters[0].label, QStringLiteral("すべてのﾌｧｲﾙ (*.*)"));
        QCOMPARE(d.request.filters[0].patterns, QStringLiteral("*"));
        QCOMPARE(d.request.filters[1].label, QStringLiteral("ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)"));
        QCOMPARE(d.request.filters[2].label, QStringLiteral("ﾊﾞｯﾁ ﾌｧｲﾙ (*.bat)"));
    }
    // A cancelled dialog changes nothing.
    QCOMPARE(f.captions(), QStringList{caption_of(QStringLiteral("NewMail 1"))});
    // Caption and slot name are checked both, because a Save that goes through changes the two
    // together.
    QCOMPARE(f.state.doc_table.doc[1].doc_name, std::u16string(u"NewMail 1"));
}

void file_commands_test::SaveToANewPathWritesTheMailAndRenamesIt() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    set_header(f, 1, u"ID0001", u"ご挨拶", u"Sender");
    // Typed line ends are bare LF here; the file must hold CR LF, as the expected body shows.
    f.type(QStringLiteral("First line\nSecond line"));
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));
    const QString path = f.path(QStringLiteral("new.txt"));
    f.dialogs.files = {path};
    QVERIFY(f.frame->commands().save());
    // The expected bytes come from mail_bytes with the same header, the control's text with its CR
    // LF and the footer "/POST".
    QCOMPARE(f.read_bytes(QStringLiteral("new.txt")),
             mail_bytes({u"ID0001", u"ご挨拶", u"Sender"}, u"First line\r\nSecond line", u"/POST"));
    QCOMPARE(f.captions(), QStringList{caption_of(path)});
    QCOMPARE(f.state.doc_table.doc[1].doc_name, path.toStdU16String());
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(0));
    // The header is filled and nothing stands at the path yet, so there is nothing to ask.
    QCOMPARE(f.dialogs.messages.size(), 0);

    // Over Write then rewrites the same file without a question.
    f.type(QStringLiteral("\n"));
    // Changed after the first write: the footer is taken from the settings at the time of each
    // write, so the rewritten file has none. The extra line end belongs to the body and must be
    // kept.
    f.state.settings.footer = u"";
    f.frame->findChild<QAction*>(QStringLiteral("menu_overwrite"))->trigger();
    QCOMPARE(f.read_bytes(QStringLiteral("new.txt")),
             mail_bytes({u"ID0001", u"ご挨拶", u"Sender"}, u"First line\r\nSecond line\r\n", u""));
    QCOMPARE(f.dialogs.messages.size(), 0);
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(0));
}

void file_commands_test::SaveOverAnExistingFileAsksFirst() {
    frame_fixture f;
    f.start();
    f.write_bytes(QStringLiteral("old.txt"), "old bytes");
    const QString path = f.path(QStringLiteral("old.txt"));
    f.frame->commands().new_mail();
    set_header(f, 1, u"a", u"b", u"c");
    f.type(QStringLiteral("x"));

    f.dialogs.files = {path};
    f.dialogs.answers = {message_answer::no};
    // No to the question ends the Save with a second message. The old file, the caption and the
    // dirty mark all stay, so the mail can be saved elsewhere.
    QVERIFY(!f.frame->commands().save());
    QCOMPARE(f.dialogs.message_texts(),
             (QStringList{QStringLiteral("This File Already Exist! Over Write?"), QStringLiteral("I abort to save")}));
    QCOMPARE(f.dialogs.messages[0].icon, message_icon::question);
    QCOMPARE(f.dialogs.messages[1].icon, message_icon::exclamation);
    QCOMPARE(f.read_bytes(QStringLiteral("old.txt")), std::string("old bytes"));
    QCOMPARE(f.captions(), QStringList{caption_of(QStringLiteral("NewMail 1"))});
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));

    // The same Save with Yes replaces the file's whole content, and the mail takes the path as its
    // name.
    f.dialogs.clear();
    f.dialogs.files = {path};
    f.dialogs.answers = {message_answer::yes};
    QVERIFY(f.frame->commands().save());
    QCOMPARE(f.read_bytes(QStringLiteral("old.txt")), mail_bytes({u"a", u"b", u"c"}, u"x", u"/POST"));
    QCOMPARE(f.captions(), QStringList{caption_of(path)});
}

// The question has to come up for a dangling link too, although no file would be lost there: the
// link itself stands at the chosen path.
void file_commands_test::SaveOntoALinkNamesTheFileItWouldReplace_data() {
    QTest::addColumn<bool>("target_exists");
    QTest::newRow("link to a file") << true;
    QTest::newRow("dangling link") << false;
}

// No to the question replaces nothing: the link stays, and so does its target or its absence.
void file_commands_test::SaveOntoALinkNamesTheFileItWouldReplace() {
    QFETCH(bool, target_exists);
    frame_fixture f;
    f.start();
    if (target_exists) f.write_bytes(QStringLiteral("real.txt"), "old bytes");
    const QString link = f.path(QStringLiteral("link.txt"));
    // The target is stored as a relative name and is resolved from the link's own folder. The
    // question must show the full path, which the expected text builds with f.path().
    std::filesystem::create_symlink("real.txt", link.toStdString());
    f.frame->commands().new_mail();
    set_header(f, 1, u"a", u"b", u"c");
    f.dialogs.files = {link};
    f.dialogs.answers = {message_answer::no};
    QVERIFY(!f.frame->commands().save());
    QCOMPARE(f.dialogs.message_texts(),
             (QStringList{QStringLiteral("This File Already Exist! Over Write?\n%1 is a link to\n%2")
                              .arg(link, f.path(QStringLiteral("real.txt"))),
                          QStringLiteral("I abort to save")}));
    // is_symlink() looks at the entry itself and does not follow it, so it holds for the dangling
    // link as well.
    QVERIFY(std::filesystem::is_symlink(link.toStdString()));
    if (target_exists)
        QCOMPARE(f.read_bytes(QStringLiteral("real.txt")), std::string("old bytes"));
    else
        QVERIFY(!std::filesystem::exists(f.path(QStringLiteral("real.txt")).toStdString()));
}

void file_commands_test::FailedWriteIsReportedAndKeepsTheMailChanged() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    set_header(f, 1, u"a", u"b", u"c");
    f.type(QStringLiteral("x"));
    // The parent folder does not exist, so the write fails after the dialog has given a path. No
    // question about replacing comes first, as nothing is there.
    const QString path = f.path(QStringLiteral("no such folder/m.txt"));
    f.dialogs.files = {path};
    QVERIFY(!f.frame->commands().save());
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY(f.dialogs.messages[0].text.contains(path));
    QCOMPARE(f.dialogs.messages[0].icon, message_icon::exclamation);
    // A failed write must leave the mark and the old name; otherwise a later Close would drop the
    // text without asking, or Over Write would aim at a file that was never made.
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));
    QCOMPARE(f.captions(), QStringList{caption_of(QStringLiteral("NewMail 1"))});

    // Over Write of a mail whose folder has gone: reported, the mark stays.
    f.state.doc_table.doc[1].doc_name = path.toStdU16String();
    f.current()->set_caption(caption_of(path));
    f.dialogs.clear();
    QVERIFY(!f.frame->commands().over_write());
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY(f.dialogs.messages[0].text.contains(path));
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));
}

// Two ways for the system to refuse: /proc/version exists and cannot be replaced, and the other
// name is new in a folder that takes no files. Each must be reported with its own reason.
void file_commands_test::AWriteTheSystemRefusesGivesTheRealReason_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("over a file of /proc") << QStringLiteral("/proc/version") << QStringLiteral("it is read-only");
    QTest::newRow("a new file in /proc") << QStringLiteral("/proc/quondelvane-test.txt")
                                         << QStringLiteral("the file system takes no new files in this folder");
}

void file_commands_test::AWriteTheSystemRefusesGivesTheRealReason() {
    QFETCH(QString, path);
    QFETCH(QString, reason);
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    set_header(f, 1, u"a", u"b", u"c");
    f.type(QStringLiteral("x"));
    f.dialogs.files = {path};
    f.dialogs.answers = {message_answer::yes};  // replace what stands there
    QVERIFY(!f.frame->commands().save());
    // last(), because the row with an existing file is asked about replacing it before the report
    // comes.
    const QString report = f.dialogs.messages.last().text;
    QVERIFY2(report.endsWith(QStringLiteral(": ") + reason), qPrintable(report));
    // Creating a file in /proc fails with the system's "No such file or directory", which says
    // nothing useful to someone who is trying to make that file; the report must not pass it on.
    QVERIFY2(!report.contains(QStringLiteral("No such file")), qPrintable(report));
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));
}

void file_commands_test::OverWriteRefusesANewMail() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.type(QStringLiteral("x"));
    // A mail without a file has "NewMail 1" as its name, and that is not a path. Over Write must
    // stop there and keep the mark.
    QVERIFY(!f.frame->commands().over_write());
    QCOMPARE(f.dialogs.message_texts(), QStringList{QStringLiteral("Cannot Over Write!")});
    QCOMPARE(f.dialogs.messages[0].icon, message_icon::none);
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));
    // Taken as a relative path, the name would make a file in the working folder; this checks that
    // none appeared.
    QVERIFY(!std::filesystem::exists("NewMail 1"));
}

void file_commands_test::OpenReadsHeadersIntoTheSlotAndBodyIntoTheWindow() {
    frame_fixture f;
    f.start();
    f.write_bytes(QStringLiteral("m.txt"), encode_cp932(u"TO:ID0001\r\nSUB:件名\r\nFROM:差出人\r\n本文\r\n/POST\r\n"));
    // Does not begin with the header lines, so the file is a plain text: its "TO:x" in the second
    // line stays in the body and fills no slot value. The lone LFs come out as CR LF.
    f.write_bytes(QStringLiteral("plain.txt"), "just text\nTO:x\n");
    f.dialogs.files = {f.path(QStringLiteral("m.txt")), f.path(QStringLiteral("plain.txt"))};
    f.frame->commands().open();
    QCOMPARE(f.state.doc_table.doc[1].doc_to, std::u16string(u"ID0001"));
    QCOMPARE(f.state.doc_table.doc[1].doc_sub, std::u16string(u"件名"));
    QCOMPARE(f.state.doc_table.doc[1].doc_from, std::u16string(u"差出人"));
    QCOMPARE(text_of(f), QStringLiteral("本文"));
    QCOMPARE(f.frame->status()->panel_text(1), QString());
    // The body is the one line between header and footer, so it holds no break.
    QCOMPARE(f.frame->status()->panel_text(2), QStringLiteral(" 0lines"));
    QCOMPARE(f.dialogs.file_dialogs[0].request.filter_index, 2);
    QVERIFY(!f.dialogs.file_dialogs[0].save);

    f.frame->commands().open();
    QCOMPARE(f.state.doc_table.doc_count, int16_t(2));
    QCOMPARE(text_of(f), QStringLiteral("just text\r\nTO:x\r\n"));
    QCOMPARE(f.frame->status()->panel_text(2), QStringLiteral(" 2lines"));
    QCOMPARE(f.captions().last(), caption_of(f.path(QStringLiteral("plain.txt"))));
    QCOMPARE(f.state.doc_table.doc[2].doc_dirty, int16_t(0));
    // Loading puts text into the control, but a mail just opened must not count as changed, or
    // Close would ask about it at once.
    QVERIFY(!f.current()->text_changed());
}

void file_commands_test::OpenThatCannotReadLeavesNothingBehind() {
    frame_fixture f;
    f.start();
    // Taken in order by the four commands below: each way of opening gets a cancelled dialog once
    // and a path without a file once.
    f.dialogs.files = {std::nullopt, f.path(QStringLiteral("missing.txt")), std::nullopt, f.path(QStringLiteral("missing.txt"))};
    f.frame->commands().open();
    f.frame->commands().open();
    f.frame->commands().text_open();
    f.frame->commands().text_open();
    // No slot may stay taken and no empty window may stay behind after a read that failed, and the
    // menus for an open mail stay disabled. No message is shown for either case.
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    QVERIFY(f.captions().isEmpty());
    QCOMPARE(f.frame->status()->panel_text(1), QString());
    QVERIFY(!doc_menus_enabled(f));
    QCOMPARE(f.dialogs.messages.size(), 0);
}

void file_commands_test::TextOpenThenOverWriteMakesAMailFile() {
    frame_fixture f;
    f.start();
    f.open_file(QStringLiteral("t.txt"), sample_mail, open_with::text_open);
    // Text Open does not split the file: header lines and footer stay in the body, the slot's
    // header stays empty and the count is 6.
    QCOMPARE(text_of(f), QString::fromLatin1(sample_mail.c_str()));
    QCOMPARE(f.state.doc_table.doc[1].doc_to, std::u16string());
    QCOMPARE(f.frame->status()->panel_text(2), QStringLiteral(" 6lines"));
    QCOMPARE(f.captions(), QStringList{caption_of(f.path(QStringLiteral("t.txt")))});
    QVERIFY(doc_menus_enabled(f));

    // Over Write puts an empty header in front and a second footer behind, so the old header lines
    // become part of the body for good. It asks nothing about the empty values; those questions
    // belong to Save.
    QVERIFY(f.frame->commands().over_write());
    QCOMPARE(f.read_bytes(QStringLiteral("t.txt")), mail_bytes({}, QString::fromLatin1(sample_mail.c_str()).toStdU16String(), u"/POST"));
}

void file_commands_test::CommandLineStartOpensTheMail() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), sample_mail);
    // The file has to be there before start(), which reads it while the program comes up; the
    // result must match that of Open.
    f.start(f.path(QStringLiteral("m.txt")));
    QCOMPARE(f.captions(), QStringList{caption_of(f.path(QStringLiteral("m.txt")))});
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    QCOMPARE(f.state.doc_table.doc[1].doc_sub, std::u16string(u"Greetings"));
    QCOMPARE(text_of(f), QStringLiteral("First line\r\nSecond line"));
    QCOMPARE(f.frame->status()->panel_text(2), QStringLiteral(" 1lines"));
    QVERIFY(doc_menus_enabled(f));
}

void file_commands_test::CommandLineStartWithAnUnreadablePathOpensNothing() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), sample_mail);
    // The quotes are taken as part of the path, so it names no file although m.txt itself exists.
    // The start then goes on with no mail open.
    f.start(u'"' + f.path(QStringLiteral("m.txt")) + u'"');
    QVERIFY(f.captions().isEmpty());
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    QCOMPARE(f.frame->status()->panel_text(1), QString());
    QVERIFY(!doc_menus_enabled(f));
}

void file_commands_test::CloseUnchangedMailAsksNothing() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), sample_mail);
    f.start(f.path(QStringLiteral("m.txt")));
    // Moving the cursor with an arrow key must not mark the mail; with a mark, Close would ask.
    QTest::keyClick(f.current()->text1(), Qt::Key_Down);
    f.frame->commands().close();
    QCOMPARE(f.dialogs.messages.size(), 0);
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    // The slot is freed at once, while the window goes away in the event loop, hence the wait.
    QTRY_VERIFY(f.frame->workspace()->subWindowList().isEmpty());
    QVERIFY(!doc_menus_enabled(f));
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), sample_mail);
}

void file_commands_test::CloseChangedMailFromAFileOverwritesIt() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), sample_mail);
    f.start(f.path(QStringLiteral("m.txt")));
    // The cursor starts at the top of an opened mail, so it is moved to the end first for the "!"
    // to land behind "Second line".
    QTest::keyClick(f.current()->text1(), Qt::Key_End, Qt::ControlModifier);
    f.type(QStringLiteral("!"));
    f.dialogs.answers = {message_answer::yes};
    f.frame->commands().close();
    QCOMPARE(f.dialogs.message_texts(), QStringList{save_this});
    QCOMPARE(f.dialogs.messages[0].buttons, message_buttons::yes_no);
    // This question has no icon, unlike the ones about replacing a file or leaving values empty.
    QCOMPARE(f.dialogs.messages[0].icon, message_icon::none);
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")),
             mail_bytes({u"ID0001", u"Greetings", u"Sender"}, u"First line\r\nSecond line!", u"/POST"));
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));

    // Answering No closes without writing.
    f.dialogs.clear();
    // The file is opened again in the same frame, now with the "!" written above as its content.
    // After No it must still hold exactly that.
    f.frame->commands().open_command_line(f.path(QStringLiteral("m.txt")));
    f.type(QStringLiteral("?"));
    f.dialogs.answers = {message_answer::no};
    f.frame->commands().close();
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")),
             mail_bytes({u"ID0001", u"Greetings", u"Sender"}, u"First line\r\nSecond line!", u"/POST"));
}

// Three rounds of Close on one mail. Yes leads to the Save dialog, as a new mail has no file to
// overwrite, and Close never ends the mail in the round that went through Save, whether that was
// cancelled or written. A further Close with nothing changed is needed.
void file_commands_test::ClosingAChangedNewMailAsksAndKeepsIt() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    set_header(f, 1, u"a", u"b", u"c");
    f.type(QStringLiteral("precious"));
    // Yes, then the save dialog is cancelled: the mail stays open and still counts as changed.
    f.dialogs.answers = {message_answer::yes};
    f.dialogs.files = {std::nullopt};
    f.frame->commands().close();
    QCOMPARE(f.dialogs.message_texts(), QStringList{save_this});
    QCOMPARE(f.dialogs.file_dialogs.size(), 1);
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));

    // The next Close asks again; this time Save writes, and the mail stays open, unchanged.
    f.dialogs.clear();
    f.dialogs.answers = {message_answer::yes};
    f.dialogs.files = {f.path(QStringLiteral("kept.txt"))};
    f.frame->commands().close();
    QCOMPARE(f.dialogs.message_texts(), QStringList{save_this});
    QCOMPARE(f.read_bytes(QStringLiteral("kept.txt")), mail_bytes({u"a", u"b", u"c"}, u"precious", u"/POST"));
    // Written and unmarked but still open: the count stays 1, so the user sees the mail under its
    // new name.
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(0));

    f.dialogs.clear();
    f.frame->commands().close();
    QCOMPARE(f.dialogs.messages.size(), 0);
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
}

void file_commands_test::ClosingAChangedMailWhoseFileWasDeletedOffersSave() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), sample_mail);
    f.start(f.path(QStringLiteral("m.txt")));
    f.type(QStringLiteral("!"));
    // The mail's name still is a path, but nothing stands there any more. Close has to offer the
    // Save dialog instead of overwriting.
    QVERIFY(std::filesystem::remove(f.path(QStringLiteral("m.txt")).toStdString()));
    f.dialogs.answers = {message_answer::yes};
    f.dialogs.files = {f.path(QStringLiteral("rescued.txt"))};
    f.frame->commands().close();
    QCOMPARE(f.dialogs.file_dialogs.size(), 1);
    // The header survives in the slot, so the rescued file gets it though the original is gone.
    // The "!" was typed at the top, where the cursor starts.
    QCOMPARE(f.read_bytes(QStringLiteral("rescued.txt")),
             mail_bytes({u"ID0001", u"Greetings", u"Sender"}, u"!First line\r\nSecond line", u"/POST"));
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    QCOMPARE(f.captions(), QStringList{caption_of(f.path(QStringLiteral("rescued.txt")))});
}

void file_commands_test::ClosingTheMiddleMailRepacksTheTable() {
    frame_fixture f;
    f.start();
    for (int i = 0; i < 3; ++i) f.frame->commands().new_mail();
    // Taken in creation order, so subs[i] belongs to the mail opened as number i + 1 whichever
    // window is active later.
    QList<QMdiSubWindow*> subs = f.frame->workspace()->subWindowList(QMdiArea::CreationOrder);
    // Slot 3 gets a title and, by the typing after it, a dirty mark, so the move to slot 2 can be
    // checked for name, header and mark together.
    f.state.doc_table.doc[3].doc_sub = u"third";
    f.type(QStringLiteral("changed"));  // the third mail
    f.frame->workspace()->setActiveSubWindow(subs[1]);
    // Closes slot 2 of 3. The table stays without gaps: what was in slot 3 moves down, and the
    // count becomes 2.
    f.frame->commands().close();
    QCOMPARE(f.state.doc_table.doc_count, int16_t(2));
    QCOMPARE(f.state.doc_table.doc[2].doc_name, std::u16string(u"NewMail 3"));
    QCOMPARE(f.state.doc_table.doc[2].doc_sub, std::u16string(u"third"));
    QCOMPARE(f.state.doc_table.doc[2].doc_dirty, int16_t(1));

    f.frame->workspace()->setActiveSubWindow(subs[2]);
    // The third window must find its mail under the new number, or its header and mark would be
    // those of another slot.
    QCOMPARE(f.frame->current_doc(), 2);
    f.dialogs.clear();
    f.frame->commands().close();  // asked, answered No by the script's default
    QCOMPARE(f.dialogs.message_texts(), QStringList{save_this});
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    QVERIFY(doc_menus_enabled(f));
}

void file_commands_test::CloseAsksForTextChangedWithoutAKey() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    // Text put in without a key release leaves the slot's mark at 0. Close must notice the changed
    // text all the same, so it cannot go by the mark alone.
    f.current()->text1()->set_sel_text(u"dropped in");
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(0));
    f.frame->commands().close();
    QCOMPARE(f.dialogs.message_texts(), QStringList{save_this});
}

void file_commands_test::QuitWithoutMailsEndsAtOnce() {
    frame_fixture f;
    f.start();
    f.frame->findChild<QAction*>(QStringLiteral("menu_quit"))->trigger();
    // In these tests quit_flag is 512 once the frame has closed, and 0 where Quit was stopped.
    QCOMPARE(f.state.quit_flag, int16_t(512));
    QVERIFY(!f.frame->isVisible());
    QCOMPARE(f.dialogs.messages.size(), 0);
}

void file_commands_test::ChildWindowThatIsNoMailIsLeftAlone() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.frame->commands().new_mail();
    f.type(QStringLiteral("x"));
    // A child window of another kind, as the CD player's is.
    QMdiSubWindow* other = f.frame->workspace()->addSubWindow(new QLabel(QStringLiteral("player")));
    other->show();
    f.frame->workspace()->setActiveSubWindow(other);
    // 0 means that the active window is no mail, as slots start at 1. Close, Save and Over Write
    // have to check for it and do nothing, without a message, even though two mails are open
    // behind.
    QCOMPARE(f.frame->current_doc(), 0);
    f.frame->commands().close();
    QVERIFY(!f.frame->commands().save());
    QVERIFY(!f.frame->commands().over_write());
    QCOMPARE(f.dialogs.messages.size(), 0);
    QCOMPARE(f.state.doc_table.doc_count, int16_t(2));

    // Quit takes the mails one by one all the same, and the frame closes with the other window.
    f.dialogs.answers = {message_answer::no};
    f.frame->commands().quit();
    QCOMPARE(f.dialogs.message_texts(), QStringList{save_this});
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    QCOMPARE(f.state.quit_flag, int16_t(512));
    QVERIFY(!f.frame->isVisible());
}

void file_commands_test::QuitClosesUnchangedMailsAndTheFrame() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), sample_mail);
    f.start(f.path(QStringLiteral("m.txt")));
    f.frame->commands().new_mail();
    f.frame->commands().new_mail();
    // Neither the opened file nor the two new mails were changed, so Quit runs through all three
    // without a question and then closes the frame.
    f.frame->commands().quit();
    QCOMPARE(f.dialogs.messages.size(), 0);
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    QCOMPARE(f.state.quit_flag, int16_t(512));
    QVERIFY(!f.frame->isVisible());
}

void file_commands_test::QuitStopsAtAMailWhoseFileWasDeleted() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), sample_mail);
    f.start();
    f.frame->commands().new_mail();
    f.frame->commands().open_command_line(f.path(QStringLiteral("m.txt")));
    f.frame->commands().new_mail();
    QList<QMdiSubWindow*> subs = f.frame->workspace()->subWindowList(QMdiArea::CreationOrder);
    QVERIFY(std::filesystem::remove(f.path(QStringLiteral("m.txt")).toStdString()));
    // Quit takes the active mail first: the deleted file's mail, unchanged as it is, is offered
    // Save and Quit stops, leaving the mails not yet reached open.
    f.frame->workspace()->setActiveSubWindow(subs[1]);
    // The Save dialog is cancelled, but the stop does not need a change in the text: the missing
    // file alone makes Quit offer to save.
    f.dialogs.files = {std::nullopt};
    f.frame->commands().quit();
    QCOMPARE(f.dialogs.file_dialogs.size(), 1);
    QVERIFY(f.dialogs.file_dialogs[0].save);
    QCOMPARE(f.state.quit_flag, int16_t(0));
    QVERIFY(f.frame->isVisible());
    // The mail with the missing file was reached first, so no other one has been closed and all
    // three remain.
    QCOMPARE(f.state.doc_table.doc_count, int16_t(3));
    QCOMPARE(f.captions().size(), 3);

    // Once the others are gone, Quit still stops at it. Quit goes on with the mail used
    // before each closed one, so the deleted file's mail is used longest ago.
    f.frame->workspace()->setActiveSubWindow(subs[0]);
    f.frame->workspace()->setActiveSubWindow(subs[2]);
    f.dialogs.clear();
    f.frame->commands().quit();
    QCOMPARE(f.dialogs.file_dialogs.size(), 1);
    QCOMPARE(f.state.quit_flag, int16_t(0));
    // Closed windows leave the list in the event loop, so the captions are waited for before the
    // count is compared.
    QTRY_COMPARE(f.captions(), QStringList{caption_of(f.path(QStringLiteral("m.txt")))});
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
}

void file_commands_test::QuitAtAChangedNewMail_data() {
    QTest::addColumn<bool>("save_it");
    QTest::newRow("yes: Save runs and Quit stops") << true;
    QTest::newRow("no: closed unsaved, Quit goes on") << false;
}

void file_commands_test::QuitAtAChangedNewMail() {
    QFETCH(bool, save_it);
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.frame->commands().new_mail();
    // With the header filled, a Save started by Quit goes straight to the file dialog, so the
    // question about saving is the one message in both rows.
    set_header(f, 2, u"a", u"b", u"c");
    f.type(QStringLiteral("x"));
    f.frame->commands().new_mail();
    QList<QMdiSubWindow*> subs = f.frame->workspace()->subWindowList(QMdiArea::CreationOrder);
    // The unchanged third mail is active and the changed one is second, so Quit has to pass on
    // from a closed mail to reach the question.
    f.frame->workspace()->setActiveSubWindow(subs[2]);
    f.dialogs.answers = {save_it ? message_answer::yes : message_answer::no};
    f.dialogs.files = {std::nullopt};
    f.frame->commands().quit();
    QCOMPARE(f.dialogs.message_texts(), QStringList{save_this});
    if (save_it) {
        QCOMPARE(f.dialogs.file_dialogs.size(), 1);
        QVERIFY(f.frame->isVisible());
        QCOMPARE(f.state.quit_flag, int16_t(0));
        // How many mails Quit had closed before it stopped is left open here; what counts is that
        // the changed one is still there.
        QVERIFY(f.state.doc_table.doc_count >= 1);
        QVERIFY(f.captions().contains(caption_of(QStringLiteral("NewMail 2"))));
        // Looked up through current_doc(), because the slot number may have moved down when other
        // mails closed.
        QCOMPARE(f.state.doc_table.doc[f.frame->current_doc()].doc_dirty, int16_t(1));
    } else {
        QCOMPARE(f.dialogs.file_dialogs.size(), 0);
        QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
        QCOMPARE(f.state.quit_flag, int16_t(512));
        QVERIFY(!f.frame->isVisible());
    }
}

void file_commands_test::EveryOpeningStartsWithAnEmptyHeader_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("new mail") << QStringLiteral("new");
    QTest::newRow("open of a plain text") << QStringLiteral("open");
    QTest::newRow("text open") << QStringLiteral("text open");
}

void file_commands_test::EveryOpeningStartsWithAnEmptyHeader() {
    QFETCH(QString, how);
    frame_fixture f;
    f.start();
    // A closed mail leaves its header behind in the slot it freed.
    f.frame->commands().new_mail();
    // The values go into slot 1, which the next opening takes again. Unless that opening clears
    // them, the new mail would go out with the old mail's ID, title and sender.
    set_header(f, 1, u"ID1", u"s", u"f");
    f.frame->commands().close();
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));

    f.write_bytes(QStringLiteral("plain.txt"), "just text\r\n");
    // The row for New leaves this choice unused. The queue is cleared before Save, so it cannot be
    // taken for the path to save to.
    f.dialogs.files = {f.path(QStringLiteral("plain.txt"))};
    if (how == QLatin1String("new")) f.frame->commands().new_mail();
    if (how == QLatin1String("open")) f.frame->commands().open();
    if (how == QLatin1String("text open")) f.frame->commands().text_open();
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    QCOMPARE(f.state.doc_table.doc[1].doc_to, std::u16string());
    QCOMPARE(f.state.doc_table.doc[1].doc_sub, std::u16string());
    QCOMPARE(f.state.doc_table.doc[1].doc_from, std::u16string());
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(0));

    // So Save asks about every empty value again, and the file holds none of the old ones.
    f.dialogs.clear();
    f.dialogs.answers = {message_answer::yes, message_answer::yes, message_answer::yes};
    f.dialogs.files = {f.path(QStringLiteral("out.txt"))};
    QVERIFY(f.frame->commands().save());
    QCOMPARE(f.dialogs.message_texts(),
             (QStringList{QStringLiteral("ID is not inputed.OK?"), QStringLiteral("Your name is not inputed.OK?"),
                          QStringLiteral("Mail-Title is not inputed.OK?")}));
    // The start of the file is compared and not the whole, as the body is empty in one row and
    // "just text" in the other two.
    QVERIFY(f.read_bytes(QStringLiteral("out.txt")).starts_with("TO:\r\nSUB:\r\nFROM:\r\n"));
}

// With mails 1 and 2 open and the first closed, one is left, named "NewMail 2". Counting on from
// the number open would give 1 + 1 = 2 and a second "NewMail 2", so the free number 1 has to be
// used.
void file_commands_test::NoTwoOpenMailsShareAName() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    f.frame->commands().new_mail();
    f.frame->workspace()->setActiveSubWindow(f.frame->workspace()->subWindowList(QMdiArea::CreationOrder).at(0));
    f.frame->commands().close();
    f.frame->commands().new_mail();
    // The order is by creation, so the newer window comes last although it has the lower number.
    QCOMPARE(f.captions(), (QStringList{caption_of(QStringLiteral("NewMail 2")), caption_of(QStringLiteral("NewMail 1"))}));
    // Each window finds its own slot, so a title set in one never shows in the other.
    const QList<QMdiSubWindow*> windows = f.frame->workspace()->subWindowList(QMdiArea::CreationOrder);
    QSet<int> found;
    for (QMdiSubWindow* w : windows) {
        f.frame->workspace()->setActiveSubWindow(w);
        found << f.frame->current_doc();
    }
    // Both slots must turn up. If two windows led to the same slot, the set would hold one number
    // and the title test below would fail as well.
    QCOMPARE(found, (QSet<int>{1, 2}));
    // The loop ended with the second window active, so the title goes to its slot; the first
    // window's slot must stay empty.
    f.state.doc_table.doc[f.frame->current_doc()].doc_sub = u"only here";
    f.frame->workspace()->setActiveSubWindow(windows.at(0));
    QCOMPARE(f.state.doc_table.doc[f.frame->current_doc()].doc_sub, std::u16string());
}

void file_commands_test::OpeningAnOpenFileBringsItsWindowForward() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), sample_mail);
    const QString path = f.path(QStringLiteral("m.txt"));
    f.start(path);
    f.type(QStringLiteral("typed "));
    // Another mail is made active, so that coming back to slot 1 is the work of the open command.
    f.frame->commands().new_mail();
    // Open in the first round, Text Open in the second: both must find the window that has the
    // file and neither may read it again, which would lose the typed words or open a second copy.
    for (int round = 0; round < 2; ++round) {
        f.dialogs.files = {path};
        if (round == 0) f.frame->commands().open();
        else f.frame->commands().text_open();
        QCOMPARE(f.state.doc_table.doc_count, int16_t(2));
        QCOMPARE(f.frame->workspace()->subWindowList().size(), 2);
        QCOMPARE(f.frame->current_doc(), 1);
        QCOMPARE(f.current()->caption(), caption_of(path));
        // What was typed there is still there.
        QVERIFY(text_of(f).startsWith(QStringLiteral("typed First line")));
        // Goes back to the other of the two windows, so the second round also starts with the
        // file's mail in the background.
        f.frame->workspace()->activatePreviousSubWindow();
    }
}

void file_commands_test::SavingToThePathOfAnotherOpenMailIsRefused() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), sample_mail);
    const QString path = f.path(QStringLiteral("m.txt"));
    f.start(path);
    f.frame->commands().new_mail();
    set_header(f, 2, u"TO", u"SUB", u"FROM");
    f.type(QStringLiteral("other"));
    f.dialogs.files = {path};
    // A Yes is ready, but the refusal comes instead of the question about replacing, so it cannot
    // be answered away. Two windows on one file would overwrite each other's text.
    f.dialogs.answers = {message_answer::yes};
    QVERIFY(!f.frame->commands().save());
    QCOMPARE(f.dialogs.message_texts(), QStringList{QStringLiteral("This file is open in another mail window. Close it first.")});
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), sample_mail);
    QCOMPARE(f.state.doc_table.doc[2].doc_name, std::u16string(u"NewMail 2"));
    // The refused mail keeps its own name and its mark and can be saved to another path.
    QCOMPARE(f.state.doc_table.doc[2].doc_dirty, int16_t(1));
}

void file_commands_test::OverWriteAsksWhenTheFileAtThePathChanged() {
    frame_fixture f;
    QVERIFY(QDir(f.files.path()).mkdir(QStringLiteral("dir")));
    f.write_bytes(QStringLiteral("dir/m.txt"), sample_mail);
    f.start(f.path(QStringLiteral("dir/m.txt")));
    f.type(QStringLiteral("!"));

    // The folder is moved away and a link to another folder stands in its place, made by a
    // second user where the folder is shared.
    const std::string swap = "cd '" + f.files.path().toStdString() +
                             "' && mv dir dir.moved && mkdir other && printf theirs > other/m.txt && ln -s other dir";
    // The swap is made as a second user where the test runs with the rights for that, after the
    // folder is opened to others by mode 0777. Otherwise the same commands run as the current
    // user, and the expected questions are the same.
    if (qv::test::why_not_as_nobody().empty() && qv::test::as_second_user("true") == 0) {
        ::chmod(f.files.path().toLocal8Bit().constData(), 0777);
        QCOMPARE(qv::test::as_second_user(swap), 0);
    } else {
        QCOMPARE(std::system(swap.c_str()), 0);
    }
    // The plain question without a word about links: the link is a folder on the way to the mail,
    // and at the mail's own name stands an ordinary file.
    const QString changed = QStringLiteral("This file has changed on disk since it was read. Over Write it?");
    f.dialogs.answers = {message_answer::no};
    QVERIFY(!f.frame->commands().over_write());
    QCOMPARE(f.dialogs.message_texts(), QStringList{changed});
    QCOMPARE(f.dialogs.messages[0].icon, message_icon::question);
    QCOMPARE(f.read_bytes(QStringLiteral("other/m.txt")), std::string("theirs"));
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    // Either sign of a change will do, the control's or the slot's; what matters is that Close
    // would still ask.
    QVERIFY(f.current()->text_changed() || f.state.doc_table.doc[1].doc_dirty != 0);

    // Yes writes it; the next Over Write asks nothing, as the file is the one written last.
    f.dialogs.clear();
    f.dialogs.answers = {message_answer::yes};
    QVERIFY(f.frame->commands().over_write());
    // Yes follows the path as it leads now, so the mail lands in other/m.txt.
    const std::string written = mail_bytes({u"ID0001", u"Greetings", u"Sender"}, f.current()->text1()->text(), u"/POST");
    QCOMPARE(f.read_bytes(QStringLiteral("other/m.txt")), written);
    f.dialogs.clear();
    f.type(QStringLiteral("?"));
    QVERIFY(f.frame->commands().over_write());
    QVERIFY(f.dialogs.messages.isEmpty());

    // Another program writes the same file meanwhile: asked again, and No keeps its bytes.
    f.type(QStringLiteral("."));
    // Written through the link into the same file that Over Write made last. What was remembered
    // at that write no longer fits the file, so the question returns.
    f.write_bytes(QStringLiteral("dir/m.txt"), "written by another program, somewhat longer");
    f.dialogs.answers = {message_answer::no};
    QVERIFY(!f.frame->commands().over_write());
    QCOMPARE(f.dialogs.message_texts(), QStringList{changed});
    QCOMPARE(f.read_bytes(QStringLiteral("dir/m.txt")), std::string("written by another program, somewhat longer"));
}

// The mail was read from an ordinary file, and a link to a private file of the user's stands at
// its name by the time of Over Write. Following it would put the mail into that private file, so
// the question names the link's target and Yes replaces the link.
void file_commands_test::OverWriteReplacesALinkAGroupMemberSwappedIn() {
    // Acting as a second user takes root; the trial run of "true" shows whether it works here
    // before anything is set up.
    if (!qv::test::why_not_as_nobody().empty() || qv::test::as_second_user("true") != 0)
        QSKIP("needs root, to swap the link in as a second user");
    frame_fixture f;
    f.write_bytes(QStringLiteral("secret"), "the user's secret");
    const QString secret = f.path(QStringLiteral("secret"));
    ::chmod(secret.toLocal8Bit().constData(), 0600);
    // A team folder: the second user is of its group, and new files there take the group.
    QVERIFY(QDir(f.files.path()).mkdir(QStringLiteral("team")));
    const QByteArray team = f.path(QStringLiteral("team")).toLocal8Bit();
    QCOMPARE(::chown(team.constData(), ::geteuid(), qv::test::second_uid), 0);
    // 02775 lets the group make and remove entries and, by the set-group-ID bit, gives new files
    // the folder's group. The mail is written after this, so it gets that group too.
    QCOMPARE(::chmod(team.constData(), 02775), 0);
    ::chmod(f.files.path().toLocal8Bit().constData(), 0755);
    f.write_bytes(QStringLiteral("team/m.txt"), sample_mail);
    const QString mail = f.path(QStringLiteral("team/m.txt"));
    f.start(mail);
    f.type(QStringLiteral("!"));
    // Write permission on the folder is enough to remove the file and put a link in its place; the
    // file's own mode does not prevent it.
    QCOMPARE(qv::test::as_second_user("cd '" + team.toStdString() + "' && rm -f m.txt && ln -s '" +
                                      secret.toStdString() + "' m.txt"),
             0);

    // The reason is changed_why, since this mail was read from its file in this run and the entry
    // at its name is a different one now.
    const QString question = replace_link_question(changed_why, mail, secret);
    f.dialogs.answers = {message_answer::no};
    QVERIFY(!f.frame->commands().over_write());
    QCOMPARE(f.dialogs.message_texts(), QStringList{question});
    QVERIFY(std::filesystem::is_symlink(mail.toStdString()));

    // Yes: the link itself gives way to the mail, and the file it led to stays as it was.
    f.dialogs.clear();
    f.dialogs.answers = {message_answer::yes};
    QVERIFY(f.frame->commands().over_write());
    QCOMPARE(f.dialogs.message_texts(), QStringList{question});
    QCOMPARE(f.read_bytes(QStringLiteral("secret")), std::string("the user's secret"));
    // The name must now be an ordinary file holding the mail. A link still there would mean that
    // the write went through it.
    QVERIFY(!std::filesystem::is_symlink(mail.toStdString()));
    QCOMPARE(f.read_bytes(QStringLiteral("team/m.txt")),
             mail_bytes({u"ID0001", u"Greetings", u"Sender"}, f.current()->text1()->text(), u"/POST"));
    f.dialogs.clear();
    // What Over Write has just put there is the mail's own file, so a further write has nothing to
    // ask.
    f.type(QStringLiteral("?"));
    QVERIFY(f.frame->commands().over_write());
    QVERIFY(f.dialogs.messages.isEmpty());
}

void file_commands_test::OverWriteFollowsTheLinkTheMailWasReadThrough() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("real.txt"), sample_mail);
    const QString link = f.path(QStringLiteral("link.txt"));
    std::filesystem::create_symlink("real.txt", link.toStdString());
    // The mail is read through the link, and the link is the same at the time of writing. Over
    // Write may follow it without a question: the target gets the mail and the link stays a link.
    f.start(link);
    f.type(QStringLiteral("!"));
    QVERIFY(f.frame->commands().over_write());
    QVERIFY(f.dialogs.messages.isEmpty());
    QVERIFY(std::filesystem::is_symlink(link.toStdString()));
    QCOMPARE(f.read_bytes(QStringLiteral("real.txt")),
             mail_bytes({u"ID0001", u"Greetings", u"Sender"}, f.current()->text1()->text(), u"/POST"));
}

// On many file systems a link removed and made anew gets the inode the old one had: it is
// still not the link the mail was read through.
void file_commands_test::OverWriteTellsALinkMadeAnewFromTheOneReadThrough() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("real.txt"), sample_mail);
    f.write_bytes(QStringLiteral("secret"), "the user's secret");
    const QString link = f.path(QStringLiteral("link.txt"));
    std::filesystem::create_symlink("real.txt", link.toStdString());
    f.start(link);
    f.type(QStringLiteral("!"));
    // Removed and made again straight away, at the same name, so the inode may well be the same
    // one. The new link leads to another file, and it must be told from the old by something
    // besides its inode.
    std::filesystem::remove(link.toStdString());
    std::filesystem::create_symlink("secret", link.toStdString());

    f.dialogs.answers = {message_answer::yes};
    choose(f, "menu_overwrite");
    QCOMPARE(f.dialogs.message_texts(), QStringList{replace_link_question(changed_why, link, f.path(QStringLiteral("secret")))});
    QCOMPARE(f.read_bytes(QStringLiteral("secret")), std::string("the user's secret"));
    // The file read at first is not touched either: the mail goes to the link's place and to
    // neither of the two targets.
    QCOMPARE(f.read_bytes(QStringLiteral("real.txt")), sample_mail);
    QVERIFY(!std::filesystem::is_symlink(link.toStdString()));
    QCOMPARE(f.read_bytes(QStringLiteral("link.txt")),
             mail_bytes({u"ID0001", u"Greetings", u"Sender"}, f.current()->text1()->text(), u"/POST"));
}

// "nothing" makes no target at all. For a folder an ordinary write to the path could not work, so
// this row shows too that Yes acts on the link and not on what it leads to.
void file_commands_test::ARestoredMailBehindALinkIsAskedAboutTheLinkItself_data() {
    QTest::addColumn<QString>("leads_to");
    QTest::newRow("link to a file") << QStringLiteral("file");
    QTest::newRow("dangling link") << QStringLiteral("nothing");
    QTest::newRow("link to a folder") << QStringLiteral("folder");
}

// The copy was made in another run, so no link at the name was read through in this one: Over
// Write says so, names where the link leads and what Yes does to it. No leaves both alone; Yes
// puts the mail in the link's place and leaves the target as it was.
void file_commands_test::ARestoredMailBehindALinkIsAskedAboutTheLinkItself() {
    QFETCH(QString, leads_to);
    frame_fixture f;
    const QString target = f.path(QStringLiteral("target"));
    if (leads_to == QStringLiteral("file")) f.write_bytes(QStringLiteral("target"), sample_mail);
    if (leads_to == QStringLiteral("folder")) QVERIFY(QDir(f.files.path()).mkdir(QStringLiteral("target")));
    const QString link = f.path(QStringLiteral("m.txt"));
    std::filesystem::create_symlink("target", link.toStdString());
    // Tells whether the target is as the test made it. symlink_status() looks at the entry itself,
    // so for the dangling row anything that a write through the link had created would be seen.
    auto target_as_it_was = [&] {
        if (leads_to == QStringLiteral("file")) return f.read_bytes(QStringLiteral("target")) == sample_mail;
        if (leads_to == QStringLiteral("folder")) return QDir(target).isEmpty();
        return !std::filesystem::exists(std::filesystem::symlink_status(target.toStdString()));
    };
    // The link is in place before the start, so it is there when the copy is restored; even so the
    // mail was not read through it.
    start_with_restored(f, link);
    const QString question = replace_link_question(restored_why, link, target);

    f.dialogs.answers = {message_answer::no};
    choose(f, "menu_overwrite");
    QCOMPARE(f.dialogs.message_texts(), QStringList{question});
    QCOMPARE(f.dialogs.messages[0].buttons, message_buttons::yes_no);
    QCOMPARE(f.dialogs.messages[0].icon, message_icon::question);
    // The stored target is compared as text, "target" and not a full path, so a link made again in
    // another form would be noticed.
    QCOMPARE(std::filesystem::read_symlink(link.toStdString()), std::filesystem::path("target"));
    QVERIFY(target_as_it_was());
    // Still marked after No: a restored mail counts as unsaved until it has been written
    // somewhere.
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));

    f.dialogs.clear();
    f.dialogs.answers = {message_answer::yes};
    choose(f, "menu_overwrite");
    QCOMPARE(f.dialogs.message_texts(), QStringList{question});
    QVERIFY(!std::filesystem::is_symlink(link.toStdString()));
    // The link is gone and the name holds the restored mail in full, with its own header and not
    // the one of the file behind the link.
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), restored_bytes());
    QVERIFY(target_as_it_was());
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(0));

    // The mail's file is its own now: the next Over Write asks nothing.
    f.dialogs.clear();
    f.type(QStringLiteral("?"));
    choose(f, "menu_overwrite");
    QVERIFY(f.dialogs.messages.isEmpty());
    QVERIFY(target_as_it_was());
}

// Close and Quit write a restored mail by Over Write's rule and with its words; No to the
// question keeps the mail open and stops Quit.
void file_commands_test::ClosingAndQuittingARestoredMailBehindALinkAskTheSame() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("target"), sample_mail);
    const QString link = f.path(QStringLiteral("m.txt"));
    std::filesystem::create_symlink("target", link.toStdString());
    start_with_restored(f, link);
    const QString question = replace_link_question(restored_why, link, f.path(QStringLiteral("target")));

    // The first answer is for saving at all, the second for the link. The restored mail was not
    // typed in, yet Close asks, because it counts as changed from the start.
    f.dialogs.answers = {message_answer::yes, message_answer::no};
    choose(f, "menu_close");
    QCOMPARE(f.dialogs.message_texts(), (QStringList{save_this, question}));
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    QVERIFY(std::filesystem::is_symlink(link.toStdString()));

    // The same two answers through Quit: the frame must stay visible, and the No must not have
    // been remembered from Close, as both questions are asked again.
    f.dialogs.clear();
    f.dialogs.answers = {message_answer::yes, message_answer::no};
    choose(f, "menu_quit");
    QCOMPARE(f.dialogs.message_texts(), (QStringList{save_this, question}));
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    QVERIFY(f.frame->isVisible());
    QVERIFY(std::filesystem::is_symlink(link.toStdString()));

    f.dialogs.clear();
    f.dialogs.answers = {message_answer::yes, message_answer::yes};
    choose(f, "menu_quit");
    QCOMPARE(f.dialogs.message_texts(), (QStringList{save_this, question}));
    // Unlike a Save from Close, a successful overwrite lets the mail go, so with Yes twice Quit
    // runs to its end and the count drops to 0.
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), restored_bytes());
    QCOMPARE(f.read_bytes(QStringLiteral("target")), sample_mail);
}

// Save is the way to write through the link: its own question names where the link leads, and
// once written so, the link is the one the mail's file is reached through.
void file_commands_test::SavingARestoredMailOntoItsLinkWritesThroughIt() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("target"), sample_mail);
    const QString link = f.path(QStringLiteral("m.txt"));
    std::filesystem::create_symlink("target", link.toStdString());
    start_with_restored(f, link);

    // The user picks the link's own path in the dialog. Save's question names the target, and Yes
    // then writes into it, while the same Yes under Over Write would replace the link.
    f.dialogs.files = {link};
    f.dialogs.answers = {message_answer::yes};
    choose(f, "menu_save");
    QCOMPARE(f.dialogs.message_texts(),
             QStringList{QStringLiteral("This File Already Exist! Over Write?\n%1 is a link to\n%2")
                             .arg(link, f.path(QStringLiteral("target")))});
    QVERIFY(std::filesystem::is_symlink(link.toStdString()));
    QCOMPARE(f.read_bytes(QStringLiteral("target")), restored_bytes());

    f.dialogs.clear();
    // After that Save the link counts as the way to the mail's file, so Over Write follows it
    // without asking and the target holds the newer text.
    f.type(QStringLiteral("!"));
    choose(f, "menu_overwrite");
    QVERIFY(f.dialogs.messages.isEmpty());
    QVERIFY(std::filesystem::is_symlink(link.toStdString()));
    QCOMPARE(f.read_bytes(QStringLiteral("target")), mail_bytes(restored_header, f.current()->text1()->text(), u"/POST"));
}

// The chosen name is a link that a different user made in a folder open to everyone. Save neither
// follows it nor offers to replace it, so the file it leads to keeps its bytes and the mail keeps
// its name.
void file_commands_test::SaveOntoAnotherUsersLinkInASharedFolderIsRefused() {
    if (!qv::test::why_not_as_nobody().empty() || qv::test::as_second_user("true") != 0)
        QSKIP("needs root, to put a link there as a second user");
    frame_fixture f;
    f.start();
    f.write_bytes(QStringLiteral("mine.txt"), "the user's own");
    QVERIFY(QDir(f.files.path()).mkdir(QStringLiteral("shared")));
    ::chmod(f.files.path().toLocal8Bit().constData(), 0755);
    ::chmod(f.path(QStringLiteral("shared")).toLocal8Bit().constData(), 01777);
    const QString link = f.path(QStringLiteral("shared/planted.txt"));
    // Made by the second user, so the link's owner differs from the user who saves; 01777 on the
    // folder lets anyone add entries to it.
    QCOMPARE(qv::test::as_second_user("ln -s '" + f.path(QStringLiteral("mine.txt")).toStdString() + "' '" +
                                      link.toStdString() + "'"),
             0);
    f.frame->commands().new_mail();
    set_header(f, 1, u"a", u"b", u"c");
    f.dialogs.files = {link};
    // Ok answers the report of the refusal. A question with Yes and No would be a second message
    // and fail the count below.
    f.dialogs.answers = {message_answer::ok};
    QVERIFY(!f.frame->commands().save());
    // No question about replacing: the write is refused with the reason.
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY(f.dialogs.messages[0].text.startsWith(QStringLiteral("Cannot write this file!")));
    QVERIFY(f.dialogs.messages[0].text.contains(QStringLiteral("another user")));
    QCOMPARE(f.read_bytes(QStringLiteral("mine.txt")), std::string("the user's own"));
    QCOMPARE(f.captions(), QStringList{caption_of(QStringLiteral("NewMail 1"))});
}

QTEST_MAIN(file_commands_test)
#include "file_commands_test.moc"
