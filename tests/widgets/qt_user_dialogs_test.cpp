// The program's real dialogs: message boxes in plain text with their buttons, and file dialogs
// whose filter labels stay as given while "all files" lists every file.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "editor/file_commands.h"
#include "state/app_state.h"
#include "support/when_modal.h"
#include "widgets/qt_user_dialogs.h"

using namespace qv;

namespace {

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

class qt_user_dialogs_test : public QObject {
    Q_OBJECT
private slots:
    void MessageBoxShowsPlainTextWithItsButtons();
    void FileDialogShowsTheLabelsAndAllFilesListsEveryFile();
};

void qt_user_dialogs_test::MessageBoxShowsPlainTextWithItsButtons() {
    qt_user_dialogs dialogs;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    when_modal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        icon = box->icon();
        buttons = box->standardButtons();
        box->button(QMessageBox::No)->click();
    });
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
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(combo);
        for (int i = 0; i < combo->count(); ++i) labels << combo->itemText(i);
        chosen_at_start = combo->currentText();
        start_folder = dialog->directory().absolutePath();
        txt_hides_nodot = QTest::qWaitFor([&] { return lists(dialog, QStringLiteral("mail.txt")); }, 5000) &&
                          !lists(dialog, QStringLiteral("NODOT"));
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        all_lists_nodot = QTest::qWaitFor([&] { return lists(dialog, QStringLiteral("NODOT")); }, 5000);
        all_lists_txt = lists(dialog, QStringLiteral("mail.txt"));
        dialog->reject();
    });
    QCOMPARE(dialogs.open_file_name(mail_file_request(settings)), std::optional<QString>());
    QCOMPARE(labels, (QStringList{QStringLiteral("すべてのﾌｧｲﾙ (*.*)"), QStringLiteral("ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)"),
                                  QStringLiteral("ﾊﾞｯﾁ ﾌｧｲﾙ (*.bat)")}));
    QCOMPARE(chosen_at_start, QStringLiteral("ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)"));
    QCOMPARE(start_folder, QDir(folder.path()).absolutePath());
    QVERIFY(txt_hides_nodot);
    QVERIFY(all_lists_nodot);
    QVERIFY(all_lists_txt);
}

QTEST_MAIN(qt_user_dialogs_test)
#include "qt_user_dialogs_test.moc"
