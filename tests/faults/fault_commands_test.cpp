// Faults met through the real commands: a full or read-only disk, broken support files,
// mails that cannot be read or vanish while open, and very large files. Whatever happens the
// program keeps running, tells the user what they must know, and no file that held their data
// is emptied or cut.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <utility>

#include "dialogs/common_dialog.h"
#include "dialogs/custom_dialog.h"
#include "dialogs/list_combo.h"
#include "dialogs/sign_idf_dialog.h"
#include "dialogs/strings_dialog.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "formats/addr_book_file.h"
#include "formats/hot_strings_file.h"
#include "formats/settings_file.h"
#include "platform/files.h"
#include "platform/support_dir.h"
#include "widgets/qt_text.h"
#include "support/dialog_driving.h"
#include "support/frame_fixture.h"
#include "support/small_disk.h"

using namespace qv;
using qv_test::click;
using qv_test::pick;
namespace fs = std::filesystem;

namespace {

// Two header-bearing tests type straight after opening this mail and then expect "kept First line"
// or "more First line", so the caret must start at the first body line and not at the headers.
const std::string sample_mail = "TO:ID0001\r\nSUB:Greetings\r\nFROM:Sender\r\nFirst line\r\nSecond line\r\n/POST\r\n";
const QString save_this = QStringLiteral("Do you save this mail?");

// A failed read gives a marker text rather than an empty string, so a comparison with the expected
// bytes fails and its report tells an unreadable file from an emptied one.
std::string bytes_of(const fs::path& path) {
    std::string bytes;
    if (!read_file(path, bytes)) return "<unreadable>";
    return bytes;
}

// QVERIFY returns only from this helper. After a failed write the test is marked as failed, but
// the calling test goes on to its next line.
void put_bytes(const fs::path& path, const std::string& bytes) { QVERIFY(write_file_atomic(path, bytes).ok); }

// What stands in a folder besides the names given: a temporary file left behind shows here.
QStringList other_entries(const fs::path& folder, const QStringList& expected) {
    QStringList out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const QString name = QString::fromStdString(entry.path().filename().string());
        if (!expected.contains(name)) out << name;
    }
    // A directory iterator gives its entries in no fixed order. Sorting lets callers compare with
    // a literal list, which must itself be written in sorted order.
    out.sort();
    return out;
}

// Compares only the beginning, because the messages go on with details such as the path and the
// reason, which differ from run to run.
bool any_message_starts(const frame_fixture& f, const QString& start) {
    for (const QString& text : f.dialogs.message_texts())
        if (text.startsWith(start)) return true;
    return false;
}


// Writes to a support file through its dialog, as the user does: registers an ID, signs up a
// fixed string, or presses OK in Customize. Gives the dialog, and the start of the message
// that a failed write must give.
std::pair<QWidget*, QString> write_through_dialog(frame_fixture& f, std::u16string_view file) {
    // The three branches are chosen by file name, and any name other than the address book or the
    // fixed strings ends in Customize. The message start returned is the one for that branch, so
    // callers can check one failure rule for all three files.
    if (file == addr_book_file_name) {
        // Registration works on a mail, so one is made when none is open. A caller that has
        // already made its mail keeps a document count of 1.
        if (f.state.doc_table.doc_count == 0) f.frame->commands().new_mail();
        // Written straight into the table slot of the current mail, and before the dialog is
        // shown, because the dialog is given nothing but the frame to find the ID from.
        f.state.doc_table.doc[f.frame->current_doc()].doc_to = u"NEW";
        SignIdDialog* sign = show_sign_idf(*f.frame);
        sign->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("colleague"));
        click(sign, "Command1");
        return {sign, QStringLiteral("I cannot Sign Up This ID.\n")};
    }
    if (file == hot_strings_file_name) {
        StringsDialog* strings = show_option(*f.frame);
        strings->findChild<list_combo*>(QStringLiteral("Combo1"))->set_text(QStringLiteral("new string"));
        click(strings, "Command1");
        return {strings, QStringLiteral("I cannot Sign Up This String.\n")};
    }
    // No value is changed before OK is pressed: OK alone has to lead to a write of the settings
    // file.
    CustomizeDialog* custom = show_custom(*f.frame);
    click(custom, "Command1");
    return {custom, QStringLiteral("Cannot write the settings file!")};
}

// The support folder on the small disk, for the frame that starts next.
fs::path support_on(const test::SmallDisk& disk) {
    // Must come before windows_dir() is asked, and before the frame starts, so that both see the
    // folder on the small disk. The variable is set for the whole process and not put back here.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(disk.root().string()));
    return fs::path(to_path(windows_dir()));
}

// Fourteen settings lines that read as settings, with the given text as data folder and font.
std::string settings_with(const std::string& text) {
    // The count is five lines here, four times False, and five numbers below, which makes
    // fourteen. The given text fills the third and fourth lines and goes in as it is, so a line
    // break in it would shift all that follow.
    std::string s = " 60\r\n/POST\r\n" + text + "\r\n" + text + "\r\n 9 \r\n";
    for (int i = 0; i < 4; ++i) s += "False\r\n";
    s += " 0 \r\n 16777215 \r\n 1 \r\n 16777215 \r\n 0 \r\n";
    return s;
}

// The IDs count from zero: two records of "x" give "ID0,x" and "ID1,x". The text is not quoted or
// escaped, so commas and quotes in it make extra or odd fields, which some rows rely on.
std::string records(int count, const std::string& text) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "ID" + std::to_string(i) + "," + text + "\r\n";
    return s;
}

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Every test builds its own frame_fixture as a local, so each row starts with a new
// frame and no mail from the row before. Q_OBJECT in a .cpp file is why the .moc file is included
// at the end.
class fault_commands_test : public QObject {
    Q_OBJECT
private slots:
    void FullDiskDuringAMailWriteKeepsTheOldFile_data();
    void FullDiskDuringAMailWriteKeepsTheOldFile();
    void FullDiskDuringASupportWriteKeepsTheOldFile_data();
    void FullDiskDuringASupportWriteKeepsTheOldFile();
    void MailFileDeletedWhileOpenIsNeverLost();
    void BrokenSupportFilesAreReadAndLeftAsTheyWere_data();
    void BrokenSupportFilesAreReadAndLeftAsTheyWere();
    void LinesItCannotReadSurviveARewrite_data();
    void LinesItCannotReadSurviveARewrite();
    void UnwritableSupportFolderStartsWithDefaults_data();
    void UnwritableSupportFolderStartsWithDefaults();
    void SupportFileThatIsAFolderStartsWithDefaults_data();
    void SupportFileThatIsAFolderStartsWithDefaults();
    void UnreadableMailMakesNoWindow_data();
    void UnreadableMailMakesNoWindow();
    void TwentyMegabyteTextOpensWholeAndCloses();
    void SpecialAndHugeFilesAreRefusedWithTheReason_data();
    void SpecialAndHugeFilesAreRefusedWithTheReason();
    void SaveOntoAFifoIsRefusedAndKeepsTheMail();
    void OverWriteOfAReadOnlyMailIsRefusedAndKeepsItChanged();
    void APathThatIsNoUtf8IsOpenedAndWrittenUnderItsOwnName();
};

void fault_commands_test::FullDiskDuringAMailWriteKeepsTheOldFile_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("Save") << QStringLiteral("save");
    QTest::newRow("Save to a new name") << QStringLiteral("save_new");
    QTest::newRow("Over Write") << QStringLiteral("over_write");
    // Shares the over_write branch of the test through its common prefix. Only the step that
    // spoils the disk tells the two rows apart.
    QTest::newRow("Over Write, read-only disk") << QStringLiteral("over_write_read_only");
    QTest::newRow("Close") << QStringLiteral("close");
    QTest::newRow("Quit") << QStringLiteral("quit");
}

// Opens and changes a mail on a small disk, spoils the disk, runs one command and then checks the
// same things for every row: the failure is told, the old bytes stand, nothing is left beside
// them, and the mail is still open and changed.
void fault_commands_test::FullDiskDuringAMailWriteKeepsTheOldFile() {
    QFETCH(QString, command);
    // Declared before the fixture so that it is destroyed after it: the frame is gone before the
    // disk goes away. The other tests with a small disk keep the same order.
    test::SmallDisk disk;
    // Where the disk cannot be mounted the row is skipped with the reason, and does not count as a
    // failure.
    if (!disk.mounted()) QSKIP(disk.why_not().c_str());
    const fs::path mail = disk.root() / "m.txt";
    put_bytes(mail, sample_mail);
    frame_fixture f;
    f.start(QString::fromStdString(mail.string()));
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    f.type(QStringLiteral("changed "));
    // Comes only after the mail has been written, opened and changed, since those steps need a
    // working disk. The command below is then the first thing to meet the fault.
    command == u"over_write_read_only" ? disk.make_read_only() : disk.fill();

    file_commands& commands = f.frame->commands();
    if (command == u"save") {
        f.dialogs.files = {QString::fromStdString(mail.string())};
        f.dialogs.answers = {message_answer::yes};  // replace the file that stands there
        QVERIFY(!commands.save());
    } else if (command == u"save_new") {
        f.dialogs.files = {QString::fromStdString((disk.root() / "new.txt").string())};
        QVERIFY(!commands.save());
        // A failed Save to a new name must not rename the mail. If the slot took the new name, a
        // later Over Write would go to a file that was never written.
        QCOMPARE(f.state.doc_table.doc[1].doc_name, mail.u16string());
    } else if (command.startsWith(u"over_write")) {
        QVERIFY(!commands.over_write());
    } else {
        // Yes to saving: Over Write fails, and the Save offered instead is cancelled.
        f.dialogs.answers = {message_answer::yes};
        f.dialogs.files = {std::nullopt};
        command == u"close" ? commands.close() : commands.quit();
        // Zero means that the Quit was called off. One that goes through leaves another value, as
        // the test with the deleted mail file shows at its end.
        QCOMPARE(f.state.quit_flag, int16_t(0));
    }

    QVERIFY(any_message_starts(f, QStringLiteral("Cannot write this file!")));
    QCOMPARE(bytes_of(mail), sample_mail);
    // The names given are ignored if present but not required, so the read-only row passes without
    // a .filler. What this catches is a temporary file, or a new.txt cut short by the full disk.
    QCOMPARE(other_entries(disk.root(), {QStringLiteral("m.txt"), QStringLiteral(".filler")}), QStringList{});
    // The message has to name the file that could not be written. Save to a new name is let off
    // because its target is new.txt and not the mail's own path.
    QVERIFY2(f.dialogs.messages.last().text.contains(QString::fromStdString(mail.string())) ||
                 command == u"save_new",
             qPrintable(f.dialogs.messages.last().text));
    QVERIFY(f.frame->isVisible());
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    // Mails are counted from slot 1, so the first mail opened stands in doc[1]. The dirty mark
    // must outlive the failed write, or the next Close would drop the text without asking.
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));

    // Still changed: the next Close asks again, and No lets the mail go.
    f.dialogs.clear();
    f.dialogs.answers = {message_answer::no};
    commands.close();
    QCOMPARE(f.dialogs.message_texts(), QStringList{save_this});
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    QCOMPARE(bytes_of(mail), sample_mail);
}

void fault_commands_test::FullDiskDuringASupportWriteKeepsTheOldFile_data() {
    QTest::addColumn<bool>("registration");  // else Customize OK
    QTest::newRow("registration") << true;
    QTest::newRow("settings") << false;
}

// Unlike the mail test, this one fills the disk under the support folder, and the write comes from
// a dialog. The file must keep its bytes, and the address book in memory must not run ahead of the
// one on disk.
void fault_commands_test::FullDiskDuringASupportWriteKeepsTheOldFile() {
    QFETCH(bool, registration);
    test::SmallDisk disk;
    if (!disk.mounted()) QSKIP(disk.why_not().c_str());
    frame_fixture f;
    const fs::path folder = support_on(disk);
    // A book of whole pages: an append then needs a page of its own, which a full disk lacks.
    std::string book = "OLD,friend\r\n";
    // The first record has 12 bytes. The 6 taken off are "PAD," and the line end, so the padding
    // is 4096 - 12 - 6 = 4078 letters and the book comes to exactly 4096 bytes.
    book += "PAD," + std::string(4096 - book.size() - 6, 'p') + "\r\n";
    put_bytes(folder / to_path(addr_book_file_name), book);
    f.start();
    QCOMPARE(f.state.addr_book.addr_count, int16_t(2));
    const fs::path file = folder / to_path(registration ? addr_book_file_name : settings_file_name);
    // Read after the start and before the disk is filled, because the settings row has no text of
    // its own in this test to compare with.
    const std::string before = bytes_of(file);
    QVERIFY(!before.empty());
    // Made while the disk still has room. The dialog helper then finds a mail open and makes no
    // second one, which is why the count at the end is 1.
    f.frame->commands().new_mail();
    disk.fill();

    const auto [dialog, expected] = write_through_dialog(f, registration ? addr_book_file_name : settings_file_name);

    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].text.startsWith(expected), qPrintable(f.dialogs.messages[0].text));
    QCOMPARE(f.dialogs.messages[0].icon, message_icon::exclamation);
    QCOMPARE(bytes_of(file), before);
    if (registration) {
        // Still the two records read at the start: a registration that could not be written must
        // not show up in memory either.
        QCOMPARE(f.state.addr_book.addr_count, int16_t(2));
        QVERIFY(dialog->isVisible());  // what was typed stays, to be tried again
    }
    QVERIFY(f.frame->isVisible());
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
}

// The file vanishes behind the program's back while the mail has unsaved text. The typed text is
// then the only copy, so neither Close nor Quit may drop it when the user cancels the Save.
void fault_commands_test::MailFileDeletedWhileOpenIsNeverLost() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), sample_mail);
    f.start(f.path(QStringLiteral("m.txt")));
    f.type(QStringLiteral("kept "));
    // fs::remove gives false when there was nothing to remove, so this also proves that the file
    // was there up to now.
    QVERIFY(fs::remove(f.path(QStringLiteral("m.txt")).toStdString()));

    // Close and then Quit, each offering Save, cancelled: the mail stays open and changed, and
    // no file springs up at the old name.
    f.dialogs.answers = {message_answer::yes};
    f.dialogs.files = {std::nullopt};
    f.frame->commands().close();
    f.dialogs.files = {std::nullopt};
    f.frame->commands().quit();
    // One Save dialog for Close and one for Quit: each time the user is asked for a place, and the
    // old name is not quietly written again.
    QCOMPARE(f.dialogs.file_dialogs.size(), 2);
    QVERIFY(f.dialogs.file_dialogs[0].save && f.dialogs.file_dialogs[1].save);
    QCOMPARE(f.state.quit_flag, int16_t(0));
    QVERIFY(f.frame->isVisible());
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));
    QVERIFY(!fs::exists(f.path(QStringLiteral("m.txt")).toStdString()));
    QVERIFY(QString::fromStdU16String(f.current()->text1()->text()).startsWith(QStringLiteral("kept First line")));

    // Saved elsewhere at the next Quit, the mail is on disk, and the Quit after that ends.
    f.dialogs.clear();
    f.dialogs.files = {f.path(QStringLiteral("rescued.txt"))};
    f.frame->commands().quit();
    QVERIFY(f.read_bytes(QStringLiteral("rescued.txt")).find("kept First line") != std::string::npos);
    // A second Quit is needed because the one before was spent on saving the mail. With nothing
    // left to save, this one goes through.
    f.frame->commands().quit();
    // The cancelled Quits above left 0 here, so this value is what tells a finished Quit from one
    // called off.
    QCOMPARE(f.state.quit_flag, int16_t(512));
}

void fault_commands_test::BrokenSupportFilesAreReadAndLeftAsTheyWere_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    // Apart from the space, these bytes are stray continuation bytes or values that UTF-8 does not
    // use, so no run of them forms a character.
    const std::string invalid = "\x81\x20\xff\xfe\x80\xa0\xfd\x82";
    // The length has to be given: built from the bare literal, the string would end at the first
    // NUL and hold only "a".
    const std::string nul("a\0b\0\0c", 6);
    const std::string long_line(10 * 1024 * 1024, 'L');
    // Five lines in one: a quote opened and closed in odd places, a lone comma, a lone quote, two
    // spaces, and empty quoted fields with a comma at the end.
    const std::string odd_record = "\"open quote,,, ,\"x\"y\"z,\r\n,\r\n\"\r\n  \r\n\"\",\"\",\r\n";
    const struct {
        const char* name;
        std::string records;
        std::string settings;
    } kinds[] = {
        {"invalid bytes", records(3, invalid), settings_with(invalid)},
        {"NUL bytes", records(3, nul), settings_with(nul)},
        {"10 MB line", records(2, long_line), settings_with(long_line)},
        {"1000 records", records(1000, "rel"), settings_with("x") + records(1000, "after")},
        {"odd fields", odd_record + records(2, "\"q\",r,,s"), settings_with("\"quoted, comma\",more")},
    };
    for (const auto& kind : kinds) {
        // Five kinds times three files make fifteen rows. The address book and the fixed strings
        // share the same record text, while the settings file gets its own layout with the odd
        // text inside it.
        for (std::u16string_view name : {addr_book_file_name, hot_strings_file_name, settings_file_name}) {
            const QString file = QString::fromStdU16String(std::u16string(name));
            const std::string& bytes = name == settings_file_name ? kind.settings : kind.records;
            QTest::addRow("%s, %s", qPrintable(file), kind.name) << file << QByteArray::fromStdString(bytes);
        }
    }
}

// The broken file is put in place before the frame starts, so the start has to read it. The bytes
// are compared twice, after the start and after the dialog has been shown and closed, since
// neither may rewrite what the user did not change.
void fault_commands_test::BrokenSupportFilesAreReadAndLeftAsTheyWere() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    frame_fixture f;
    const fs::path path = support_file(file.toStdU16String());
    put_bytes(path, bytes.toStdString());
    f.start();
    QVERIFY(f.frame->isVisible());
    // QVERIFY reports the expression and not the values, which matters here because some rows hold
    // 10 MB and more.
    QVERIFY(bytes_of(path) == bytes.toStdString());
    // And the program works: a mail can be made and typed into, and the dialog that lists
    // what the file holds opens.
    f.frame->commands().new_mail();
    f.type(QStringLiteral("ok"));
    QCOMPARE(f.state.doc_table.doc[1].doc_dirty, int16_t(1));
    // The three functions return pointers to different dialog classes. The conditional operator
    // needs one common type, hence the casts to QWidget.
    QWidget* dialog = file.toStdU16String() == addr_book_file_name   ? static_cast<QWidget*>(show_common(*f.frame))
                      : file.toStdU16String() == hot_strings_file_name ? static_cast<QWidget*>(show_option(*f.frame))
                                                                       : static_cast<QWidget*>(show_custom(*f.frame));
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->close();
    QVERIFY(bytes_of(path) == bytes.toStdString());
}

void fault_commands_test::LinesItCannotReadSurviveARewrite_data() {
    QTest::addColumn<bool>("book");  // else the fixed strings
    QTest::newRow("address book") << true;
    QTest::newRow("fixed strings") << false;
}

// Here a rewrite is forced, by deleting the first of two good entries. The deleted entry must be
// gone, the other must stay, and each line that could not be read must come back byte for byte.
void fault_commands_test::LinesItCannotReadSurviveARewrite() {
    QFETCH(bool, book);
    frame_fixture f;
    const fs::path path = support_file(book ? addr_book_file_name : hot_strings_file_name);
    // The first literal is split because a hex escape takes every hex digit that follows: unsplit,
    // the b of "bytes" would be read as part of \x20. The last entry depends on the file, as three
    // fields are wrong for a book but not for a plain string.
    const std::string broken[] = {"bad\x81\x20" "bytes", std::string(10 * 1024 * 1024, 'L') + "\xff",
                                  book ? "three,fields,here" : "\x80"};
    std::string bytes = book ? "ID0,first\r\nID1,second\r\n" : "first\r\nsecond\r\n";
    for (const std::string& line : broken) bytes += line + "\r\n";
    put_bytes(path, bytes);
    f.start();

    // Deleting the first entry rewrites the file from what was read.
    if (book) {
        f.frame->commands().new_mail();
        QWidget* header = show_common(*f.frame);
        pick(header->findChild<list_combo*>(QStringLiteral("Combo1")), 0);
        f.dialogs.answers = {message_answer::ok};
        click(header, "Command3");
    } else {
        QWidget* strings = show_option(*f.frame);
        pick(strings->findChild<list_combo*>(QStringLiteral("Combo1")), 0);
        click(strings, "Command4");
    }
    QCOMPARE(f.dialogs.message_texts().filter(QStringLiteral("cannot")), QStringList{});
    const std::string after = bytes_of(path);
    // None of the broken lines contains the word "first", so finding it could only mean that the
    // entry was not deleted.
    QVERIFY(after.find("first") == std::string::npos);
    QVERIFY(after.find("second") != std::string::npos);
    // The line end is part of the search, so a long line cut short at its end would not be found.
    for (const std::string& line : broken) QVERIFY(after.find(line + "\r\n") != std::string::npos);
}

void fault_commands_test::UnwritableSupportFolderStartsWithDefaults_data() {
    QTest::addColumn<bool>("read_only");  // else full
    QTest::addColumn<QStringList>("files");  // what the start leaves in the folder
    // On a read-only disk nothing can be created. On the full one the two list files may stand
    // there by name, in the sorted order that other_entries gives, but the settings file may not.
    QTest::newRow("read-only") << true << QStringList{};
    QTest::newRow("full") << false
                          << QStringList{QString::fromStdU16String(std::u16string(addr_book_file_name)),
                                         QString::fromStdU16String(std::u16string(hot_strings_file_name))};
}

void fault_commands_test::UnwritableSupportFolderStartsWithDefaults() {
    QFETCH(bool, read_only);
    QFETCH(QStringList, files);
    test::SmallDisk disk;
    if (!disk.mounted()) QSKIP(disk.why_not().c_str());
    frame_fixture f;
    const fs::path folder = support_on(disk);
    // Done before the start, so the very first write of the program meets the fault. The .filler
    // lies in the root of the disk and not in the support folder, so it does not show in the
    // listing below.
    read_only ? disk.make_read_only() : disk.fill();
    f.start();
    QVERIFY(f.frame->isVisible());
    QCOMPARE(f.state.settings.line_width, int16_t(60));
    QCOMPARE(f.state.settings.data_folder, documents_dir());
    QCOMPARE(f.state.addr_book.addr_count, int16_t(0));
    QCOMPARE(other_entries(folder, {}), files);  // no half-written settings file

    // Saving a setting there is told, not silently lost.
    click(show_custom(*f.frame), "Command1");
    QVERIFY(any_message_starts(f, QStringLiteral("Cannot write the settings file!")));
    f.frame->commands().new_mail();
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
}

void fault_commands_test::SupportFileThatIsAFolderStartsWithDefaults_data() {
    QTest::addColumn<QString>("file");
    for (std::u16string_view name : {addr_book_file_name, hot_strings_file_name, settings_file_name}) {
        const QString file = QString::fromStdU16String(std::u16string(name));
        QTest::newRow(qPrintable(file)) << file;
    }
}

// A folder stands where a support file is expected, so the name exists but can be neither read nor
// written as a file. The program must start with defaults and must not clear the folder away to
// make room.
void fault_commands_test::SupportFileThatIsAFolderStartsWithDefaults() {
    QFETCH(QString, file);
    frame_fixture f;
    const fs::path path = support_file(file.toStdU16String());
    QVERIFY(fs::create_directory(path));
    // Makes the folder non-empty and gives the checks below something to find again, both after
    // the start and after the refused write.
    put_bytes(path / "inside", "kept");
    f.start();
    QVERIFY(f.frame->isVisible());
    QVERIFY(fs::is_directory(path));
    QCOMPARE(bytes_of(path / "inside"), std::string("kept"));
    QCOMPARE(f.state.addr_book.addr_count, int16_t(0));
    if (file.toStdU16String() == settings_file_name) QCOMPARE(f.state.settings.line_width, int16_t(60));

    // A write to it is refused and told; the folder and what it holds stay.
    const QString expected = write_through_dialog(f, file.toStdU16String()).second;
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].text.startsWith(expected), qPrintable(f.dialogs.messages[0].text));
    QVERIFY(fs::is_directory(path));
    QCOMPARE(bytes_of(path / "inside"), std::string("kept"));
    QVERIFY(f.frame->isVisible());
}

void fault_commands_test::UnreadableMailMakesNoWindow_data() {
    QTest::addColumn<bool>("folder");  // else a missing path
    QTest::addColumn<QString>("command");
    for (bool folder : {true, false})
        for (const char* command : {"Open", "Text Open", "command line"})
            QTest::addRow("%s, %s", folder ? "folder" : "missing", command) << folder << QString::fromLatin1(command);
}

// The same path is tried through the two open commands and the command line. A failed open must
// leave no window and no used slot.
void fault_commands_test::UnreadableMailMakesNoWindow() {
    QFETCH(bool, folder);
    QFETCH(QString, command);
    frame_fixture f;
    const QString path = f.path(QStringLiteral("m.txt"));
    if (folder) QVERIFY(fs::create_directory(path.toStdString()));
    if (command == u"command line") {
        f.start(path);
    } else {
        f.start();
        f.dialogs.files = {path};
        command == u"Open" ? f.frame->commands().open() : f.frame->commands().text_open();
        // Exactly one dialog: a path that cannot be read ends the command and does not bring the
        // dialog up again.
        QCOMPARE(f.dialogs.file_dialogs.size(), 1);
    }
    QVERIFY(f.frame->isVisible());
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    QCOMPARE(f.captions(), QStringList{});
    QCOMPARE(fs::is_directory(path.toStdString()), folder);
    // For the missing path this says that the attempt to open it did not create it. For the folder
    // it says that it is still there.
    QCOMPARE(fs::exists(path.toStdString()), folder);
}

void fault_commands_test::TwentyMegabyteTextOpensWholeAndCloses() {
    frame_fixture f;
    // Each line has 100 bytes with its end. The loop stops at the first whole line that reaches 20
    // * 1024 * 1024 = 20971520 bytes, so it adds 209716 lines, 20971600 bytes in all.
    const std::string line = std::string(98, 'T') + "\r\n";
    std::string bytes;
    bytes.reserve(20 * 1024 * 1024 + line.size());
    while (bytes.size() < 20 * 1024 * 1024) bytes += line;
    f.write_bytes(QStringLiteral("big.txt"), bytes);
    f.start();
    f.dialogs.files = {f.path(QStringLiteral("big.txt"))};
    f.frame->commands().text_open();
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    // The text is plain ASCII, so one byte makes one UTF-16 unit and the sizes agree only if
    // nothing was cut and both characters of each line end were kept.
    QCOMPARE(f.current()->text1()->text().size(), bytes.size());
    QCoreApplication::processEvents();
    f.frame->commands().close();
    QCOMPARE(f.dialogs.messages.size(), 0);  // unchanged: nothing to ask
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    // The slot is free at once, but the window may go only when events are handled, so the
    // captions are tried again until they are empty or the time runs out.
    QTRY_COMPARE(f.captions(), QStringList{});
    QCOMPARE(f.read_bytes(QStringLiteral("big.txt")).size(), bytes.size());
}

// Needs only the class definition above it. The tests defined below belong to the same class and
// run like the others.
QTEST_MAIN(fault_commands_test)
void fault_commands_test::SpecialAndHugeFilesAreRefusedWithTheReason_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("command");
    for (const char* kind : {"fifo", "/dev/zero", "over 512 MB"})
        for (const char* command : {"Open", "Text Open", "command line"})
            QTest::addRow("%s, %s", kind, command) << QString::fromLatin1(kind) << QString::fromLatin1(command);
}

// A FIFO froze the window, /dev/zero read without end, a huge file filled the memory: each is
// refused before it is read, the user is told why, and no window or slot is left.
void fault_commands_test::SpecialAndHugeFilesAreRefusedWithTheReason() {
    QFETCH(QString, kind);
    QFETCH(QString, command);
    frame_fixture f;
    // Used as it stands only for /dev/zero, where the name of the row is also the path. The other
    // two kinds replace it with a file in the test folder.
    QString path = kind;
    QString reason = QStringLiteral("not a regular file");
    if (kind == u"fifo") {
        path = f.path(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    } else if (kind == u"over 512 MB") {
        path = f.path(QStringLiteral("huge.txt"));
        f.write_bytes(QStringLiteral("huge.txt"), sample_mail);
        // Grows the small mail to one byte past the limit without writing the bytes between, so
        // the test needs neither the disk space nor the time for 512 MB.
        fs::resize_file(path.toStdString(), max_file_bytes + 1);  // sparse
        reason = QStringLiteral("larger than 512 MB");
    }
    if (command == u"command line") {
        f.start(path);
    } else {
        f.start();
        f.dialogs.files = {path};
        command == u"Open" ? f.frame->commands().open() : f.frame->commands().text_open();
    }
    QVERIFY(f.frame->isVisible());
    QCOMPARE(f.state.doc_table.doc_count, int16_t(0));
    QCOMPARE(f.captions(), QStringList{});
    QCOMPARE(f.dialogs.messages.size(), 1);
    const QString told = f.dialogs.messages[0].text;
    QVERIFY2(told.startsWith(QStringLiteral("Cannot read this file!\n") + path) && told.contains(reason), qPrintable(told));
    // The refused FIFO is left in place and not removed or replaced.
    if (kind == u"fifo") QVERIFY(fs::is_fifo(path.toStdString()));
}

void fault_commands_test::SaveOntoAFifoIsRefusedAndKeepsTheMail() {
    frame_fixture f;
    f.start();
    const QString fifo = f.path(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    f.frame->commands().new_mail();
    f.type(QStringLiteral("unsaved"));
    f.dialogs.files = {fifo};
    // Yes to the three empty header values, and to replacing what stands there.
    f.dialogs.answers = {message_answer::yes, message_answer::yes, message_answer::yes, message_answer::yes};
    QVERIFY(!f.frame->commands().save());
    QVERIFY(any_message_starts(f, QStringLiteral("Cannot write this file!")));
    QVERIFY(f.dialogs.messages.last().text.contains(QStringLiteral("not a regular file")));
    // A write that goes through a temporary file and a rename would put a regular file in place of
    // the FIFO. The type is checked to show that this did not happen.
    QVERIFY(fs::is_fifo(fifo.toStdString()));
    QCOMPARE(QString::fromStdU16String(f.current()->text1()->text()), QStringLiteral("unsaved"));
    QVERIFY(f.current()->text_changed());
}

// Ctrl+S replaced a read-only file through its folder without a word.
void fault_commands_test::OverWriteOfAReadOnlyMailIsRefusedAndKeepsItChanged() {
    frame_fixture f;
    f.write_bytes(QStringLiteral("m.txt"), sample_mail);
    const QString path = f.path(QStringLiteral("m.txt"));
    // Taking away the write permission does not protect a file against a rename over it, since
    // that needs rights to the folder only. The program has to look at the file's own mode to
    // refuse.
    QCOMPARE(::chmod(path.toLocal8Bit().constData(), 0444), 0);
    f.start(path);
    f.type(QStringLiteral("changed "));
    QVERIFY(!f.frame->commands().over_write());
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].text.startsWith(QStringLiteral("Cannot write this file!")) &&
                 f.dialogs.messages[0].text.contains(QStringLiteral("read-only")),
             qPrintable(f.dialogs.messages[0].text));
    QCOMPARE(f.read_bytes(QStringLiteral("m.txt")), sample_mail);
    QVERIFY(f.current()->text_changed());
    QCOMPARE(other_entries(f.files.path().toStdString(), {QStringLiteral("m.txt")}), QStringList{});
}

// File names are bytes: a name in Latin-1 opens, shows U+FFFD in the caption and is written
// back under the very same bytes.
void fault_commands_test::APathThatIsNoUtf8IsOpenedAndWrittenUnderItsOwnName() {
    frame_fixture f;
    const fs::path mail = fs::path(f.files.path().toStdString()) / "caf\xE9.txt";
    put_bytes(mail, sample_mail);
    // The path goes through to_text and to_qstring because QString::fromStdString would turn the
    // byte 0xE9 into U+FFFD, and the file could then no longer be found under its name.
    f.start(to_qstring(to_text(mail)));
    QCOMPARE(f.state.doc_table.doc_count, int16_t(1));
    QCOMPARE(f.captions(), QStringList{QStringLiteral("Quondelvane\u3000\uFF5E") + f.files.path() +
                                       QStringLiteral("/caf\uFFFD.txt\uFF5E")});
    QCOMPARE(f.frame->current_doc(), 1);
    f.type(QStringLiteral("more "));
    QVERIFY(f.frame->commands().over_write());
    QVERIFY(bytes_of(mail).find("more First line") != std::string::npos);
    // Still a single entry: the write went to the same bytes and did not make a second file under
    // the name shown in the caption.
    QCOMPARE(std::distance(fs::directory_iterator(mail.parent_path()), fs::directory_iterator()), 1);
}

#include "fault_commands_test.moc"
