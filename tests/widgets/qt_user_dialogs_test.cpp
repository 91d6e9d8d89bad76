// The program's real dialogs: message boxes in plain text with their buttons, and file dialogs
// whose filter labels stay as given while "all files" lists every file.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/file_commands.h"
#include "state/app_state.h"
#include "support/when_modal.h"
#include "widgets/gothic_font.h"
#include "widgets/qt_user_dialogs.h"

using namespace qv;

namespace {

// Opens the program's message, file and font dialogs for real and checks what the user would see
// and get back. The dialog calls block, so a test first hands when_modal a lambda, then makes the
// call; the lambda reads the open dialog into locals and closes it, and the checks on those locals
// follow once the call has returned. The helper here tells whether a visible view lists a name in
// its current folder, and is polled with qWaitFor because Qt fills the listing in the background.
// The environment and the installed translations outlive a single test, so the order of steps
// matters there.
bool lists(QFileDialog* dialog, const QString& name) {
    for (auto* view : dialog->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || !view->model()) continue;
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            if (view->model()->index(r, 0, root).data().toString() == name) return true;
    }
    return false;
}

}  // namespace

// QTest runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for its namesake, which then runs once for every row.
class qt_user_dialogs_test : public QObject {
    Q_OBJECT
private slots:
    void MessageBoxShowsPlainTextWithItsButtons();
    void FileDialogShowsTheLabelsAndAllFilesListsEveryFile();
    void FileDialogOpensNoFileToListIt();
    void FileDialogHasATitleStartsInTheFolderAndLeavesReplacingToTheProgram_data();
    void FileDialogHasATitleStartsInTheFolderAndLeavesReplacingToTheProgram();
    void FontDialogTakesATypedFractionAndOffersNoEffects_data();
    void FontDialogTakesATypedFractionAndOffersNoEffects();
    void FontDialogShowsTheChosenFaceInItsSample();
    void MessageBoxLeavesRoomForItsTitle();
    // Last: the translations stay installed.
    void QtsOwnWordsComeInTheUsersLanguage();
};

void qt_user_dialogs_test::MessageBoxShowsPlainTextWithItsButtons() {
    qt_user_dialogs dialogs;
    QString title, text;
    // Format and icon start at values other than the expected ones, so a lambda that did not run
    // cannot pass the comparisons.
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // This has to come before message(), which returns only after a button is pressed.
    when_modal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        icon = box->icon();
        buttons = box->standardButtons();
        // The click both ends the modal call and sets its answer, compared below with
        // message_answer::no.
        box->button(QMessageBox::No)->click();
    });
    // Under Qt::AutoText this string would be taken for rich text and its tags would vanish into
    // formatting. With Qt::PlainText the user sees the tags and the ampersand as written.
    const QString markup = QStringLiteral("<img src=\"x.png\"> & <b>b</b>");
    QCOMPARE(dialogs.message(markup, message_buttons::yes_no, message_icon::question), message_answer::no);
    QCOMPARE(title, QStringLiteral("Quondelvane"));
    QCOMPARE(text, markup);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
}

void qt_user_dialogs_test::FileDialogShowsTheLabelsAndAllFilesListsEveryFile() {
    QTemporaryDir folder;
    // NODOT has no dot, so a literal "*.*" pattern would miss it in Qt. That makes it the file
    // that shows whether the "all files" label really lists everything.
    for (const char* name : {"NODOT", "mail.txt", "run.bat"}) {
        QFile f(folder.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Settings settings;
    settings.data_folder = folder.path().toStdU16String();
    qt_user_dialogs dialogs;
    QStringList labels;
    QString chosen_at_start, start_folder;
    bool txt_hides_nodot = false, all_lists_nodot = false, all_lists_txt = false;
    when_modal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        // This is the object name inside Qt's own file dialog. A native dialog would have no such
        // child to find or drive.
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(combo);
        for (int i = 0; i < combo->count(); ++i) labels << combo->itemText(i);
        chosen_at_start = combo->currentText();
        start_folder = dialog->directory().absolutePath();
        // The wait for mail.txt comes first: until the folder has been read, a missing NODOT would
        // prove nothing about the filter.
        txt_hides_nodot = QTest::qWaitFor([&] { return lists(dialog, QStringLiteral("mail.txt")); }, 5000) &&
                          !lists(dialog, QStringLiteral("NODOT"));
        combo->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated(), the signal of a choice made by the user,
        // and Qt's dialog changes its filter on that one. It is therefore emitted by hand.
        emit combo->activated(0);
        all_lists_nodot = QTest::qWaitFor([&] { return lists(dialog, QStringLiteral("NODOT")); }, 5000);
        all_lists_txt = lists(dialog, QStringLiteral("mail.txt"));
        dialog->reject();
    });
    // The lambda rejected the dialog, and a cancelled dialog yields an empty optional, not an
    // empty name.
    QCOMPARE(dialogs.open_file_name(mail_file_request(settings)), std::optional<QString>());
    QCOMPARE(labels, (QStringList{QStringLiteral("すべてのﾌｧｲﾙ (*.*)"), QStringLiteral("ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)"),
                                  QStringLiteral("ﾊﾞｯﾁ ﾌｧｲﾙ (*.bat)")}));
    // The text filter is the second entry, so the request has to preselect it; the first entry
    // would be chosen otherwise.
    QCOMPARE(chosen_at_start, QStringLiteral("ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)"));
    QCOMPARE(start_folder, QDir(folder.path()).absolutePath());
    QVERIFY(txt_hides_nodot);
    QVERIFY(all_lists_nodot);
    QVERIFY(all_lists_txt);
}

// Each row gives the kind of dialog, the value of QT_QPA_PLATFORMTHEME, and whether Qt's own
// dialog must then take the place of the native one.
void qt_user_dialogs_test::FileDialogHasATitleStartsInTheFolderAndLeavesReplacingToTheProgram_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("own_dialog");
    QTest::newRow("open") << false << QString() << false;
    QTest::newRow("save") << true << QString() << false;
    // The portal neither starts where it is told nor leaves the question to the program.
    QTest::newRow("open, portal") << false << QStringLiteral("xdgdesktopportal") << true;
    QTest::newRow("save, portal") << true << QStringLiteral("xdgdesktopportal") << true;
}

void qt_user_dialogs_test::FileDialogHasATitleStartsInTheFolderAndLeavesReplacingToTheProgram() {
    QFETCH(bool, save);
    QFETCH(QString, theme);
    QFETCH(bool, own_dialog);
    // qgetenv() gives a null array for an unset variable and an empty one for a variable set to
    // nothing. The restore below relies on that difference.
    const QByteArray was = qgetenv("QT_QPA_PLATFORMTHEME");
    // Qt chooses its platform theme when the application starts, so a change made here reaches
    // only code that reads the variable afterwards.
    qputenv("QT_QPA_PLATFORMTHEME", theme.toLatin1());
    QTemporaryDir folder;
    Settings settings;
    settings.data_folder = folder.path().toStdU16String();
    qt_user_dialogs dialogs;
    QString title, start;
    QFileDialog::Options options;
    when_modal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        start = dialog->directory().absolutePath();
        options = dialog->options();
        dialog->reject();
    });
    const file_request request = mail_file_request(settings);
    QVERIFY(!(save ? dialogs.save_file_name(request) : dialogs.open_file_name(request)));
    // Put back ahead of the comparisons, since a failed QCOMPARE leaves the function at once and
    // the next row would start with this row's theme.
    if (was.isNull())
        qunsetenv("QT_QPA_PLATFORMTHEME");
    else
        qputenv("QT_QPA_PLATFORMTHEME", was);
    QCOMPARE(title, save ? QStringLiteral("Save As") : QStringLiteral("Open"));
    QCOMPARE(start, QDir(folder.path()).absolutePath());
    // Checked for the open rows as well as the save rows: the option is expected in both kinds of
    // dialog.
    QVERIFY(options.testFlag(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(options.testFlag(QFileDialog::DontUseNativeDialog), own_dialog);
}

// Guards against a listing that looks into files to learn their type. Such a look would hang on
// the FIFO, show up as an open event, or change the type shown for "data".
void qt_user_dialogs_test::FileDialogOpensNoFileToListIt() {
    QTemporaryDir folder;
    // A file whose name says nothing of its type, a FIFO that no one writes to (a read would
    // wait for good), and an ordinary text.
    for (const char* name : {"data", "mail.txt"}) {
        QFile f(folder.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The content begins as a PDF does while the name "data" has no suffix, so a type taken
        // from the content would differ from the plain "File" expected below.
        f.write("%PDF-1.4\n");
    }
    QVERIFY(mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe"))).constData(), 0600) == 0);
    // Non-blocking, so that the read at the end returns at once even when no event is waiting.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    // The watch starts after the files are written. Set up earlier, it would also report the opens
    // made by this test itself.
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_OPEN) >= 0);
    Settings settings;
    settings.data_folder = folder.path().toStdU16String();
    qt_user_dialogs dialogs;
    bool listed = false;
    QString data_type;
    when_modal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        // The dialog starts on the text filter, which hides "data" and "pipe"; the first entry
        // lists both.
        dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->setCurrentIndex(0);
        emit dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->activated(0);
        auto* model = dialog->findChild<QFileSystemModel*>();
        QVERIFY(model);
        listed = QTest::qWaitFor([&] { return lists(dialog, QStringLiteral("pipe")) && lists(dialog, QStringLiteral("data")); }, 5000);
        // The type column is filled in when the file's icon is; both come from the name alone.
        const QModelIndex data = model->index(folder.filePath(QStringLiteral("data")));
        // The type arrives later than the name, so being listed is not enough and the model is
        // polled until the column has text.
        QVERIFY(QTest::qWaitFor([&] { return !model->type(data).isEmpty(); }, 5000));
        data_type = model->type(data);
        dialog->reject();
    });
    QCOMPARE(dialogs.open_file_name(mail_file_request(settings)), std::optional<QString>());
    QVERIFY(listed);
    QCOMPARE(data_type, QStringLiteral("File"));
    // Only the folder itself was opened, never a file in it.
    char events[4096];
    // With nothing queued, read() gives -1 and the loop below makes no pass.
    const ssize_t n = read(watch, events, sizeof events);
    // Events vary in length: a fixed header, then len bytes of name with its padding. With a
    // header of 16 and a name field of 16, the next event starts 32 bytes on.
    for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        // An event for the watched folder itself carries no name, so its len is 0. A named event
        // is accepted only for a subfolder; for a file, its name becomes the failure message.
        QVERIFY2(event->len == 0 || (event->mask & IN_ISDIR), event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    close(watch);
}

void qt_user_dialogs_test::FontDialogTakesATypedFractionAndOffersNoEffects_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("size");
    QTest::newRow("10.5") << QStringLiteral("10.5") << 10.5;
    // These are full-width digits and a full-width point. The box must keep them as typed, and the
    // choice must still come back as the number 12.5.
    QTest::newRow("full-width, as an input method types") << QStringLiteral("１２．５") << 12.5;
    QTest::newRow("blanks around") << QStringLiteral(" 12 ") << 12.0;
}

void qt_user_dialogs_test::FontDialogTakesATypedFractionAndOffersNoEffects() {
    QFETCH(QString, typed);
    QFETCH(double, size);
    qt_user_dialogs dialogs;
    bool effects_shown = true;
    when_modal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFontDialog*>(w);
        QVERIFY(dialog);
        // Starts true and is cleared only here, so the check that no effects are shown also proves
        // that the lambda got this far.
        effects_shown = false;
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) effects_shown |= box->isVisible();
        // The size box has no object name to find it by. It is told apart as the editable,
        // nameless line edit: the family and style boxes are read-only, and the sample has a name.
        QLineEdit* size_box = nullptr;
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            if (!edit->isReadOnly() && edit->objectName().isEmpty()) size_box = edit;
        QVERIFY(size_box);
        size_box->selectAll();
        QTest::keyClick(size_box, Qt::Key_Backspace);
        for (QChar c : typed) {
            // QTest's key clicks handle ASCII characters only. Others go in as the commit string
            // of an input method event, the way a Japanese input method delivers them.
            if (c.unicode() < 0x80) {
                QTest::keyClicks(size_box, QString(c));
                continue;
            }
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(size_box, &commit);
        }
        // A box that accepts whole numbers only would drop the point of "10.5", so the text is
        // checked before the dialog is accepted.
        QCOMPARE(size_box->text(), typed);
        dialog->accept();
    });
    // The seed's size of 9 matches no row, so the size compared below must come from the typed
    // text.
    const font_choice seed{QStringLiteral("IPAGothic"), 9, false, false, true, true, 0x123456};
    const std::optional<font_choice> chosen = dialogs.choose_font(seed);
    QVERIFY(chosen);
    QVERIFY(!effects_shown);
    QCOMPARE(chosen->size, size);
    // Underline and strikethrough, not offered, come back as they went in.
    QVERIFY(chosen->underline);
    QVERIFY(chosen->strikethru);
    QCOMPARE(chosen->color, colour(0x123456));
}

void qt_user_dialogs_test::FontDialogShowsTheChosenFaceInItsSample() {
    qt_user_dialogs dialogs;
    QString text, family;
    bool shown = false, tall_enough = false;
    when_modal([&](QWidget* w) {
        auto* sample = w->findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
        QVERIFY(sample);
        text = sample->text();
        // QFontInfo names the font the system actually matched, whereas the font's own family()
        // would repeat the name asked for, substituted or not.
        family = QFontInfo(sample->font()).family();
        shown = sample->isVisible();
        // The sample must hold a full line of its font, or the glyphs would be cut at top or
        // bottom.
        tall_enough = sample->contentsRect().height() >= QFontMetrics(sample->font()).height();
        qobject_cast<QDialog*>(w)->reject();
    });
    // "System", the fresh settings' name, stands for the fixed-pitch Gothic.
    register_gothic_substitutes();
    QVERIFY(!dialogs.choose_font(font_choice{QStringLiteral("System"), 14, false, false, false, false, 0}));
    QVERIFY(shown);
    QVERIFY(!text.isEmpty());
    QCOMPARE(family, QStringLiteral("IPAGothic"));
    QVERIFY(tall_enough);
}

void qt_user_dialogs_test::MessageBoxLeavesRoomForItsTitle() {
    qt_user_dialogs dialogs;
    int width = 0, title = 0;
    when_modal([&](QWidget* w) {
        width = w->width();
        // Measured in the box's own font, as an estimate of what the title bar needs.
        title = w->fontMetrics().horizontalAdvance(QStringLiteral("Quondelvane"));
        static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    // The text is as short as can be, so it does not widen the box by itself and the width must
    // allow for the title.
    dialogs.message(QStringLiteral("OK"), message_buttons::ok, message_icon::none);
    // The title, and the title bar's icon and buttons beside it.
    QVERIFY2(width >= title + 4 * 16, qPrintable(QStringLiteral("%1 for a title of %2").arg(width).arg(title)));
}

void qt_user_dialogs_test::QtsOwnWordsComeInTheUsersLanguage() {
    install_qt_translations(QLocale(QLocale::Japanese, QLocale::Japan));
    qt_user_dialogs dialogs;
    QString yes, title;
    when_modal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        // A translated button may carry a shortcut letter beside the word, which is why the check
        // below looks for the word within the text.
        yes = box->button(QMessageBox::Yes)->text();
        title = box->windowTitle();
        box->button(QMessageBox::No)->click();
    });
    dialogs.message(QStringLiteral("Do you save this mail?"), message_buttons::yes_no, message_icon::none);
    QVERIFY2(yes.contains(QStringLiteral("はい")), qPrintable(yes));
    QCOMPARE(title, QStringLiteral("Quondelvane"));  // the program's own words stay
    // The file dialog in Japanese, its size and date columns as wide as what they show.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("mail.txt")));
    // The file gives the size and date columns something to show; the widths are measured against
    // its row.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("1234") == 4);
    file.close();
    QString cancel;
    QStringList cut_columns;
    when_modal([&](QWidget* w) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text().contains(QStringLiteral("キャンセル"))) cancel = b->text();
        auto* details = w->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(details);
        // Without a row there would be nothing to measure, and every column would pass as wide
        // enough.
        QVERIFY(QTest::qWaitFor([&] { return details->model()->rowCount(details->rootIndex()) > 0; }, 5000));
        // Lets column resizing that is still queued take effect before the widths are read.
        QCoreApplication::processEvents();
        // In Qt's file model, column 0 is the name and 1 to 3 are size, type and date. The cast is
        // needed because sizeHintForColumn() is public in QAbstractItemView but protected in
        // QTreeView.
        for (int column = 1; column <= 3; ++column)
            if (details->header()->sectionSize(column) < static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column))
                cut_columns << details->model()->headerData(column, Qt::Horizontal).toString();
        static_cast<QDialog*>(w)->reject();
    });
    file_request request;
    request.folder = folder.path();
    request.filters = {{QStringLiteral("All (*.*)"), QStringLiteral("*")}};
    dialogs.open_file_name(request);
    QVERIFY(!cancel.isEmpty());
    // Comparing the header names, not a count, makes a failure say which columns are too narrow.
    QCOMPARE(cut_columns, QStringList());
}

QTEST_MAIN(qt_user_dialogs_test)
#include "qt_user_dialogs_test.moc"
