// A file manager's drag onto the frame or a mail window opens its files as Open does; text
// dragged from another program still goes into the mail.
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "support/frame_fixture.h"

using namespace qv;

namespace {

// Builds the whole caption a mail opened from a file must show: the program name, an ideographic
// space, and the path between two fullwidth tildes.
QString caption_of(const QString& name) { return QStringLiteral("Quondelvane\u3000\uFF5E") + name + u'\uFF5E'; }
QString text_of(editor_window* editor) { return QString::fromStdU16String(editor->text1()->text()); }

// Three header lines, one line of text and the end mark. The TO line is the one checked later, in
// the document table.
const std::string sample_mail = "TO:ID0001\r\nSUB:Greetings\r\nFROM:Sender\r\nFirst line\r\n/POST\r\n";

// What a file manager offers: the list, and the paths as text beside it.
std::unique_ptr<QMimeData> files_drag(const QStringList& paths) {
    // setUrls() fills the text/uri-list format and setText() the plain text. A target that took
    // the text first would put the paths into the mail instead of opening the files.
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    data->setText(paths.join(u'\n'));
    return data;
}

// The action is IgnoreAction when the drop was not accepted, so a refusal and an accepted copy can
// be told apart.
struct drop_result {
    bool entered;
    Qt::DropAction action;
};

// Enter, move and drop, as the desktop sends them to the widget under the pointer.
drop_result drop_on(QWidget* target, const QMimeData& data, Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction) {
    // The point is in the target's own coordinates. sendEvent() delivers at once, so the handlers
    // have run when it returns.
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, possible, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), possible, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // Qt creates drop events as ignored, with a default action already filled in. The action
    // therefore counts only if the target accepted the drop.
    return {enter.isAccepted(), drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction};
}

}  // namespace

class FileDropsTest : public QObject {
    Q_OBJECT

private slots:
    void FilesDroppedOntoAMailOpenAndTheMailStaysAsItWas() {
        frame_fixture f;
        f.start();
        f.frame->commands().new_mail();
        editor_window* under = f.current();
        f.type(QStringLiteral("typed"));
        f.write_bytes(QStringLiteral("m.txt"), sample_mail);
        f.write_bytes(QStringLiteral("plain.txt"), "just text\n");
        const auto data = files_drag({f.path(QStringLiteral("m.txt")), f.path(QStringLiteral("plain.txt"))});

        // The text control is a scroll area, whose drag events arrive at its viewport and not at
        // the control itself.
        const drop_result r = drop_on(under->text1()->viewport(), *data);
        QVERIFY(r.entered);
        // The drag offers both copy and move, so this shows which one the target picked.
        QCOMPARE(r.action, Qt::CopyAction);  // never a move: the file stays where it is
        // Three captions are the typed mail and the two files. The check runs the event loop until
        // they are there, as the files may open after the drop has returned.
        QTRY_COMPARE(f.captions().size(), 3);
        QCOMPARE(f.captions()[1], caption_of(f.path(QStringLiteral("m.txt"))));
        QCOMPARE(f.captions()[2], caption_of(f.path(QStringLiteral("plain.txt"))));
        // Read as Open reads: the mail's header into its slot, the text file whole.
        QCOMPARE(f.state.doc_table.doc[2].doc_to, std::u16string(u"ID0001"));
        // The file was written with a bare LF, and the editor holds the line end as CR LF.
        QCOMPARE(text_of(f.current()), QStringLiteral("just text\r\n"));
        // Neither the paths nor the text of a dropped file may have landed in the mail under the
        // pointer.
        QCOMPARE(text_of(under), QStringLiteral("typed"));
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void AFileDroppedOntoTheFrameOpens() {
        frame_fixture f;
        f.start();
        f.write_bytes(QStringLiteral("m.txt"), sample_mail);
        // A list alone, without the path as text.
        QMimeData data;
        // The list is written by hand as an encoded file URL ending in CR LF, the form in which
        // the format travels between programs.
        data.setData(QStringLiteral("text/uri-list"), QUrl::fromLocalFile(f.path(QStringLiteral("m.txt"))).toEncoded() + "\r\n");
        QVERIFY(f.frame->acceptDrops());
        QVERIFY(drop_on(f.frame.get(), data).entered);
        QTRY_COMPARE(f.captions(), QStringList{caption_of(f.path(QStringLiteral("m.txt")))});
        QVERIFY(f.frame->findChild<QAction*>(QStringLiteral("menu_close"))->isEnabled());

        // An open mail dropped again comes to the front, as Open brings it.
        f.frame->commands().new_mail();
        // The new mail is in front at this point, so the caption can only change if the drop
        // brings the earlier mail forward. The count stays at two: no second copy is opened.
        drop_on(f.frame.get(), data);
        QTRY_COMPARE(f.current()->caption(), caption_of(f.path(QStringLiteral("m.txt"))));
        QCOMPARE(f.captions().size(), 2);
    }

    void DroppedFilesBeyondTwelveMailsAreRefusedOnce() {
        frame_fixture f;
        f.start();
        // Eleven mails leave one place free. Of the three files the first takes it and the other
        // two are refused, with a single message between them.
        for (int i = 0; i < 11; ++i) f.frame->commands().new_mail();
        QStringList paths;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            f.write_bytes(QString::fromLatin1(name), sample_mail);
            paths << f.path(QString::fromLatin1(name));
        }
        drop_on(f.current()->text1()->viewport(), *files_drag(paths));
        QTRY_COMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Cannot open more than 12 mails! Please close one first."));
        QCOMPARE(f.captions().size(), 12);
        // The place goes to the first file of the list.
        QCOMPARE(f.captions().last(), caption_of(paths[0]));
    }

    // An empty uri_list means the drag carries no list at all. In the other rows the list names no
    // file of this machine, so the text has to go in instead.
    void TextFromAnotherProgramStillGoesIn_data() {
        QTest::addColumn<QString>("uri_list");
        QTest::addColumn<QString>("text");
        QTest::newRow("text alone") << QString() << QStringLiteral("dragged words");
        QTest::newRow("a web link") << QStringLiteral("https://example.org/a.txt\r\n") << QStringLiteral("https://example.org/a.txt");
        QTest::newRow("another machine's file") << QStringLiteral("file://elsewhere/a.txt\r\n") << QStringLiteral("/a.txt");
    }

    void TextFromAnotherProgramStillGoesIn() {
        QFETCH(QString, uri_list);
        QFETCH(QString, text);
        frame_fixture f;
        f.start();
        f.frame->commands().new_mail();
        QMimeData data;
        if (!uri_list.isEmpty()) data.setData(QStringLiteral("text/uri-list"), uri_list.toUtf8());
        data.setText(text);
        const drop_result r = drop_on(f.current()->text1()->viewport(), data);
        QVERIFY(r.entered);
        QCOMPARE(text_of(f.current()), text);
        // Runs whatever the drop may have queued, so that a file opened late would still show up
        // in the count below.
        QCoreApplication::processEvents();
        QCOMPARE(f.captions().size(), 1);
        // The frame itself takes no text.
        QVERIFY(!drop_on(f.frame.get(), data).entered);
    }

    // The source allows only a move, while files are taken as copies, so the frame already refuses
    // the drag on entering.
    void AMoveOnlyDragOpensNothing() {
        frame_fixture f;
        f.start();
        f.write_bytes(QStringLiteral("m.txt"), sample_mail);
        const drop_result r = drop_on(f.frame.get(), *files_drag({f.path(QStringLiteral("m.txt"))}), Qt::MoveAction);
        QVERIFY(!r.entered);
        QCOMPARE(r.action, Qt::IgnoreAction);
        // Gives a queued opening the chance to happen before the list of captions is found empty.
        QCoreApplication::processEvents();
        QVERIFY(f.captions().isEmpty());
    }
};

QTEST_MAIN(FileDropsTest)
#include "file_drops_test.moc"
