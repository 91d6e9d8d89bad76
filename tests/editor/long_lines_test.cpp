// Long lines held in pieces: whatever is typed, pasted, deleted, undone or redone, the control's
// text stays the text a plain model of the same edits holds, with no line end lost or added.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QClipboard>
#include <QLabel>
#include <QMdiSubWindow>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>

#include <random>
#include <string>
#include <vector>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "editor/width_guide.h"
#include "formats/mail_file.h"
#include "frame/status_bar.h"
#include "support/frame_fixture.h"
#include "text/reformat_width.h"

using namespace qv;

namespace {

constexpr QChar line_end = QChar::ParagraphSeparator;

struct probe : text_control {
    using text_control::insertFromMimeData;
    using text_control::move_selection;
};

// The text of random edits: letters, blanks, double-byte characters and surrogate pairs.
QString random_text(std::mt19937& random, int length, bool lines) {
    static const QString pieces[] = {QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral(" "),
                                     QStringLiteral("あ"), QStringLiteral("𠮷"), QStringLiteral("\n")};
    QString out;
    while (out.size() < length) {
        const QString& p = pieces[random() % (lines ? 6 : 5)];
        out += p;
    }
    return out;
}

// The position before or after a whole character of the model, never inside a surrogate pair.
int whole_position(const QString& model, int at) {
    if (at > 0 && at < model.size() && model[at].isLowSurrogate() && model[at - 1].isHighSurrogate()) --at;
    return at;
}

}  // namespace

class long_lines_test : public QObject {
    Q_OBJECT
private slots:
    void RandomEditsKeepTheMailsText_data();
    void RandomEditsKeepTheMailsText();
    void TheMenusCutAndDeleteKeepTheLines_data();
    void TheMenusCutAndDeleteKeepTheLines();
    void ADraggedSelectionMovesAsTheMailsText();
    void AMegabyteLineSavesAsItWasRead();
    void UnwritableCharactersAreFoundInLaterPieces();
    void CopyAndCaretSeeTheWholeLine();
    void WidthGivesTheTextsBreaksAndOneUndoTheLine();
    void ShadingGoesOnInTheLinesLaterPieces();
    void LineEndsAnInputMethodCommitsStayLineEnds_data();
    void LineEndsAnInputMethodCommitsStayLineEnds();
    void WidthKeepsTheCaretAfterALongQuoteLine();
    void APairAtAPiecesEndLeavesNoEmptyPiece();
    void TypingMakesTheSameUndoStepsWithALongLine_data();
    void TypingMakesTheSameUndoStepsWithALongLine();
};

void long_lines_test::RandomEditsKeepTheMailsText_data() {
    QTest::addColumn<unsigned>("seed");
    // Four seeds as a rule; QV_MORE_SEEDS=N adds N more, for a longer search by hand.
    const unsigned seeds = 4 + static_cast<unsigned>(qEnvironmentVariableIntValue("QV_MORE_SEEDS"));
    for (unsigned seed = 1; seed <= seeds; ++seed) QTest::newRow(QByteArray::number(seed).constData()) << seed;
}

void long_lines_test::RandomEditsKeepTheMailsText() {
    QFETCH(unsigned, seed);
    std::mt19937 random(seed);
    probe text1;
    text1.set_piece_length(8);
    text1.resize(300, 200);
    text1.show();

    // Several long lines, one with surrogate pairs where the pieces would be cut.
    QString model = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789\nshort\n") + QString(40, u'x') +
                    QStringLiteral("\n1234567𠮷89𠮷𠮷abcdefg𠮷\n\nend");
    text1.set_text(model.toStdU16String());
    model.replace(u'\n', line_end);
    std::vector<QString> history{model};
    size_t now = 0;
    int caret = 0, anchor = 0;  // in the mail

    auto read_caret = [&] {
        const QTextCursor c = text1.textCursor();
        caret = text1.mail_position(c.position());
        anchor = text1.mail_position(c.anchor());
    };
    auto select = [&](int a, int b) {
        QTextCursor c = text1.textCursor();
        c.setPosition(text1.document_position(a));
        c.setPosition(text1.document_position(b), QTextCursor::KeepAnchor);
        text1.setTextCursor(c);
        read_caret();
    };
    // The model's edit: the selection replaced by `with`.
    auto replace = [&](int from, int to, const QString& with) {
        model = model.left(from) + with + model.mid(to);
    };
    auto key = [&](int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QCoreApplication::sendEvent(&text1, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods, text);
        QCoreApplication::sendEvent(&text1, &release);
    };
    // An edit that leaves the text as it was (a character typed over the same one) is still a
    // step of Qt's history.
    int steps = 0;
    auto edited = [&] {
        const int new_steps = text1.document()->availableUndoSteps();
        const bool step_made = new_steps != steps;
        steps = new_steps;
        if (model == history[now] && !step_made) return;
        history.resize(now + 1);
        history.push_back(model);
        ++now;
    };

    QString done;  // the operations so far, for a failure's message
    auto blocks = [&] {
        QString out;
        for (QTextBlock b = text1.document()->begin(); b.isValid(); b = b.next())
            out += QStringLiteral("[") + (text_control::continues_line(b) ? QStringLiteral("*") : QString()) + b.text() + QStringLiteral("]");
        const QTextCursor c = text1.textCursor();
        return out + QStringLiteral(" pos %1 anchor %2 undo %3").arg(c.position()).arg(c.anchor()).arg(text1.document()->availableUndoSteps());
    };
    QString before;  // the blocks before the step
    for (int step = 0; step < 3000; ++step) {
        before = blocks();
        const int from = std::min(caret, anchor), to = std::max(caret, anchor);
        const unsigned op = random() % 100;
        if (op < 22) {
            static const QString typed[] = {QStringLiteral("q"), QStringLiteral("あ"), QStringLiteral("𠮷"), QStringLiteral(" ")};
            const QString& t = typed[random() % 4];
            done += QStringLiteral("type ");
            key(Qt::Key_A, Qt::NoModifier, t);
            replace(from, to, t);
            edited();
        } else if (op < 30) {
            done += QStringLiteral("enter ");
            key(Qt::Key_Return, random() % 4 == 0 ? Qt::ShiftModifier : Qt::NoModifier);
            replace(from, to, QString(line_end));
            edited();
        } else if (op < 40 || (op < 50 && op % 2 == 0)) {
            const bool forward = op >= 40 || op % 2;
            done += forward ? QStringLiteral("delete ") : QStringLiteral("backspace ");
            key(forward ? Qt::Key_Delete : Qt::Key_Backspace);
            if (from != to) {
                replace(from, to, {});
            } else if (forward && caret < model.size()) {
                const int n = model[caret].isHighSurrogate() ? 2 : 1;
                replace(caret, caret + n, {});
            } else if (!forward && caret > 0) {
                const int n = caret >= 2 && model[caret - 1].isLowSurrogate() && model[caret - 2].isHighSurrogate() ? 2 : 1;
                replace(caret - n, caret, {});
            }
            edited();
        } else if (op < 58) {
            done += QStringLiteral("place ");
            const int at = whole_position(model, static_cast<int>(random() % (model.size() + 1)));
            select(at, at);
        } else if (op < 66) {
            static const int moves[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
            const bool shift = random() % 3 == 0;
            done += shift ? QStringLiteral("shift-move ") : QStringLiteral("move ");
            key(moves[random() % 6], shift ? Qt::ShiftModifier : Qt::NoModifier);
            read_caret();
        } else if (op < 72) {
            done += QStringLiteral("select ");
            const int a = whole_position(model, static_cast<int>(random() % (model.size() + 1)));
            const int b = whole_position(model, static_cast<int>(random() % (model.size() + 1)));
            select(a, b);
            // What is copied or cut is the mail's text, the pieces joined.
            const bool cut = random() % 3 == 0;
            key(cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
            QString selected = model.mid(std::min(a, b), std::abs(a - b));
            selected.replace(line_end, u'\n');
            if (a != b) QCOMPARE(QGuiApplication::clipboard()->text(), selected);
            if (cut) {
                done += QStringLiteral("cut ");
                replace(std::min(a, b), std::max(a, b), {});
                edited();
                read_caret();
            }
        } else if (op < 80) {
            // Words and line ends Qt finds itself: whatever it takes, it is one stretch of the
            // mail at the caret, and nothing else changes.
            // The keys as the platform binds them; one it leaves unbound is skipped.
            static const QKeySequence::StandardKey keys[] = {QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
                                                             QKeySequence::DeleteEndOfLine};
            const QKeySequence::StandardKey k = keys[random() % 3];
            const QList<QKeySequence> bound = QKeySequence::keyBindings(k);
            if (bound.isEmpty()) continue;
            const bool forward = k != QKeySequence::DeleteStartOfWord;
            done += forward ? QStringLiteral("word-delete ") : QStringLiteral("word-backspace ");
            key(bound.front()[0].key(), bound.front()[0].keyboardModifiers());
            const QString t = text1.raw_text();
            if (from != to) {
                replace(from, to, {});
            } else {
                const int taken = static_cast<int>(model.size() - t.size());
                QVERIFY(taken >= 0);
                if (forward)
                    replace(caret, caret + taken, {});
                else
                    replace(caret - taken, caret, {});
            }
            edited();
        } else if (op < 82) {
            done += QStringLiteral("input-method ");
            QInputMethodEvent commit;
            commit.setCommitString(random() % 2 ? QStringLiteral("日本") : QStringLiteral("𠮷"));
            QCoreApplication::sendEvent(&text1, &commit);
            replace(from, to, commit.commitString());
            edited();
        } else if (op < 88) {
            const bool long_text = random() % 2;
            done += QStringLiteral("paste ");
            const QString pasted = random_text(random, long_text ? 10 + static_cast<int>(random() % 30) : 1 + static_cast<int>(random() % 5), true);
            QMimeData data;
            data.setText(pasted);
            text1.insertFromMimeData(&data);
            QString in = pasted;
            in.replace(u'\n', line_end);
            replace(from, to, in);
            edited();
        } else if (op < 94) {
            done += QStringLiteral("undo ");
            text1.undo();
            const QString t = text1.raw_text();
            size_t j = now;
            while (j > 0 && history[j - 1] != t) --j;
            if (now > 0) {
                QVERIFY2(j > 0 || history[0] == t, qPrintable(QStringLiteral("seed %1 step %2: undo gave no earlier text; %3\n before %4\n after %5\n now %6\n prev %7").arg(seed).arg(step).arg(done.right(300)).arg(before).arg(blocks()).arg(QString(history[now]).replace(line_end, u'|')).arg(now ? QString(history[now-1]).replace(line_end, u'|') : QString())));
                now = j > 0 ? j - 1 : 0;
            }
            model = history[now];
            steps = text1.document()->availableUndoSteps();
        } else {
            done += QStringLiteral("redo ");
            text1.redo();
            const QString t = text1.raw_text();
            size_t j = now + 1;
            while (j < history.size() && history[j] != t) ++j;
            if (now + 1 < history.size()) {
                QVERIFY2(j < history.size(), qPrintable(QStringLiteral("seed %1 step %2: redo gave no later text; %3").arg(seed).arg(step).arg(done.right(300))));
                now = j;
            }
            model = history[now];
            steps = text1.document()->availableUndoSteps();
        }
        if (op >= 88) read_caret();
        if (op < 50 || (op >= 72 && op < 88)) read_caret();

        const QString why = QStringLiteral("seed %1 step %2: %3").arg(seed).arg(step).arg(done.right(300));
        QVERIFY2(text1.raw_text() == model, qPrintable(why + QStringLiteral("\n before ") + before + QStringLiteral("\n after ") + blocks() + QStringLiteral("\n got  ") + text1.raw_text() + QStringLiteral("\n want ") + model));
        QVERIFY2(text1.line_breaks() == model.count(line_end), qPrintable(why));
        QString crlf = model;
        crlf.replace(line_end, QStringLiteral("\r\n"));
        QVERIFY2(QString::fromStdU16String(text1.text()) == crlf, qPrintable(why));
        const int m = whole_position(model, static_cast<int>(random() % (model.size() + 1)));
        QVERIFY2(text1.mail_position(text1.document_position(m)) == m, qPrintable(why));
    }

    // The whole history back, and forward again.
    while (text1.document()->isUndoAvailable()) text1.undo();
    QCOMPARE(text1.raw_text(), history.front());
    while (text1.document()->isRedoAvailable()) text1.redo();
    QCOMPARE(text1.raw_text(), history.back());
}

namespace {

void trigger(frame_fixture& f, const char* item) { f.frame->findChild<QAction*>(QLatin1String(item))->trigger(); }

int pieces(const text_control& text1) { return text1.document()->blockCount() - 1 - static_cast<int>(text1.line_breaks()); }

// A line of about `units` without spaces, a double-byte character now and then.
std::u16string long_line(size_t units) {
    std::u16string line;
    while (line.size() < units) line += u"QUJDREVGR0hJSktMTU5PUFFSU1RVあ";
    return line;
}

}  // namespace

void long_lines_test::TheMenusCutAndDeleteKeepTheLines_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("cut") << QStringLiteral("edit-cut");
    QTest::newRow("delete") << QStringLiteral("edit-delete");
}

// A selection from the start of a piece into the next line: Qt alone would leave a line end
// before what remains.
void long_lines_test::TheMenusCutAndDeleteKeepTheLines() {
    QFETCH(QString, item);
    text_control text1;
    text1.set_piece_length(8);
    text1.resize(300, 200);
    text1.show();
    text1.set_text(u"abcdefghijkl\r\nmnop");
    QTextCursor cursor = text1.textCursor();
    cursor.setPosition(text1.document_position(8));
    QVERIFY(cursor.atBlockStart());
    cursor.setPosition(text1.document_position(15), QTextCursor::KeepAnchor);
    text1.setTextCursor(cursor);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), text1.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(text1.viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction* action = menu->findChild<QAction*>(item);
    QVERIFY(action);
    action->trigger();
    menu->close();
    QCOMPARE(QString::fromStdU16String(text1.text()), QStringLiteral("abcdefghop"));
    text1.undo();
    QCOMPARE(QString::fromStdU16String(text1.text()), QStringLiteral("abcdefghijkl\r\nmnop"));
}

// From the start of a piece into the next line, dropped in the line after: the text moves as
// the mail holds it, and one Undo puts it back.
void long_lines_test::ADraggedSelectionMovesAsTheMailsText() {
    probe text1;
    text1.set_piece_length(8);
    text1.set_text(u"abcdefghijkl\r\nmnop\r\nqrstuvwxyz");
    QTextCursor cursor = text1.textCursor();
    cursor.setPosition(text1.document_position(8));
    cursor.setPosition(text1.document_position(15), QTextCursor::KeepAnchor);
    text1.setTextCursor(cursor);
    text1.move_selection(text1.document_position(20));
    QCOMPARE(QString::fromStdU16String(text1.text()), QStringLiteral("abcdefghop\r\nqrijkl\r\nmnstuvwxyz"));
    QCOMPARE(text1.line_breaks(), 2L);
    text1.undo();
    QCOMPARE(QString::fromStdU16String(text1.text()), QStringLiteral("abcdefghijkl\r\nmnop\r\nqrstuvwxyz"));
}

void long_lines_test::AMegabyteLineSavesAsItWasRead() {
    frame_fixture f;
    f.start();
    const std::u16string body = u"first\r\n" + long_line(1'000'000) + u"\r\nlast";
    const std::string bytes = mail_bytes({u"ID0001", u"長い行", u"Sender"}, body, u"/POST");
    f.write_bytes(QStringLiteral("line.txt"), bytes);
    f.dialogs.files = {f.path(QStringLiteral("line.txt"))};
    f.frame->commands().open();
    text_control* text1 = f.current()->text1();
    QVERIFY(pieces(*text1) >= 99);
    QCOMPARE(text1->line_breaks(), 2L);
    QVERIFY(text1->text() == body);

    QVERIFY(f.frame->commands().over_write());
    QVERIFY(f.read_bytes(QStringLiteral("line.txt")) == bytes);
}

// Over Write answered No puts the caret on the first character code page 932 lacks, answered
// Yes shows each such character as the "?" it was written as, both deep in a long line.
void long_lines_test::UnwritableCharactersAreFoundInLaterPieces() {
    frame_fixture f;
    f.start();
    const std::string bytes = mail_bytes({u"ID0001", u"長い行", u"Sender"}, u"top", u"/POST");
    f.write_bytes(QStringLiteral("m.txt"), bytes);
    f.dialogs.files = {f.path(QStringLiteral("m.txt"))};
    f.frame->commands().open();
    f.dialogs.clear();
    text_control* text1 = f.current()->text1();
    const std::u16string line = long_line(25'000);
    text1->set_text(u"top\r\n" + line + u"é" + line + u"😀\r\nend");
    QVERIFY(pieces(*text1) >= 4);

    f.dialogs.answers.push_back(message_answer::no);
    QVERIFY(!f.frame->commands().over_write());
    QCOMPARE(text1->mail_position(text1->textCursor().position()), static_cast<int>(4 + line.size()));
    QCOMPARE(text1->document()->characterAt(text1->textCursor().position()), QChar(u'é'));

    f.dialogs.answers.push_back(message_answer::yes);
    QVERIFY(f.frame->commands().over_write());
    QVERIFY(text1->text() == u"top\r\n" + line + u"?" + line + u"?\r\nend");
}

void long_lines_test::CopyAndCaretSeeTheWholeLine() {
    frame_fixture f;
    f.start();
    f.frame->commands().new_mail();
    text_control* text1 = f.current()->text1();
    // 6,000 double-byte characters, then ASCII: three pieces at least.
    const std::u16string line = std::u16string(6'000, u'あ') + std::u16string(20'000, u'a');
    text1->set_text(u"top\r\n" + line + u"\r\nend");
    QVERIFY(pieces(*text1) >= 2);

    // A selection from the first piece into the third copies the line's text, no break in it.
    const int line_start = 4;
    QTextCursor cursor = text1->textCursor();
    cursor.setPosition(text1->document_position(line_start + 5'000));
    cursor.setPosition(text1->document_position(line_start + 22'000), QTextCursor::KeepAnchor);
    text1->setTextCursor(cursor);
    const QString expected = QString::fromStdU16String(line.substr(5'000, 17'000));
    trigger(f, "menu_copy");
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(text1, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);

    // The caret panel counts the mail's line and the columns from the line's start.
    cursor.setPosition(text1->document_position(line_start + 21'000));
    text1->setTextCursor(cursor);
    QVERIFY(cursor.block().blockNumber() >= 3);
    QCOMPARE(f.frame->status()->caret_panel()->text(), QStringLiteral("2:%1").arg(12'000 + 15'000 + 1));
    // A character typed in an earlier piece counts there.
    cursor.setPosition(text1->document_position(line_start + 100));
    text1->setTextCursor(cursor);
    QTest::keyClicks(text1, QStringLiteral("b"));
    cursor.setPosition(text1->document_position(line_start + 21'001));
    text1->setTextCursor(cursor);
    QCOMPARE(f.frame->status()->caret_panel()->text(), QStringLiteral("2:%1").arg(12'000 + 15'000 + 2));
}

// Width turns the piece breaks of the lines it breaks away in its one step: the text is what the
// rule gives the mail's text, and one Undo brings back the text and its pieces.
void long_lines_test::WidthGivesTheTextsBreaksAndOneUndoTheLine() {
    frame_fixture f;
    f.start();
    f.state.settings.line_width = 60;
    f.frame->commands().new_mail();
    text_control* text1 = f.current()->text1();
    std::u16string text = u"a short line\r\n";
    for (int i = 0; i < 2'500; ++i) text += u"日本語の文 and words ";
    text += u"\r\n>" + long_line(25'000) + u"\r\nend";
    text1->set_text(text);
    const int before = pieces(*text1);
    QVERIFY(before >= 5);
    QTextCursor cursor = text1->textCursor();
    cursor.setPosition(text1->document_position(30'000));
    text1->setTextCursor(cursor);
    const QChar after_caret = text1->document()->characterAt(cursor.position());

    trigger(f, "menu_width");
    const std::u16string reformatted = reformat_width(text, 60);
    QVERIFY(text1->text() == reformatted);
    // The quote line stays whole, and in pieces still.
    QCOMPARE(pieces(*text1), 2);
    QCOMPARE(text1->document()->characterAt(text1->textCursor().position()), after_caret);

    text1->undo();
    QVERIFY(text1->text() == text);
    QCOMPARE(pieces(*text1), before);
    QVERIFY(!text1->document()->isUndoAvailable());
    text1->redo();
    QVERIFY(text1->text() == reformatted);
}

// A piece that continues a line is shaded as that line would be: from Width's first break on.
void long_lines_test::ShadingGoesOnInTheLinesLaterPieces() {
    frame_fixture f;
    f.start();
    f.frame->resize(1400, 1000);
    f.frame->commands().new_mail();
    f.current()->sub_window()->showMaximized();
    text_control* text1 = f.current()->text1();
    text1->set_piece_length(50);
    text1->set_text(std::u16string(130, u'x') + u"\r\n>" + std::u16string(120, u'q'));
    QCoreApplication::processEvents();
    QCOMPARE(pieces(*text1), 4);
    // Width breaks the first line at 60: in its second piece, and all of its third is moved.
    const std::vector<width_guide::mark> marks = f.current()->guide()->marks_in(text1->viewport()->rect());
    QCOMPARE(marks, (std::vector<width_guide::mark>{{1, 10}, {2, 0}}));
}

void long_lines_test::LineEndsAnInputMethodCommitsStayLineEnds_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    // In the line's second piece, at a caret and over a selection.
    QTest::newRow("caret") << 10 << 10 << QStringLiteral("abcdefghijX\r\nY\r\nZkl\r\nmn");
    QTest::newRow("selection") << 9 << 11 << QStringLiteral("abcdefghiX\r\nY\r\nZl\r\nmn");
}

// An input method may commit several lines at once (a clipboard history's entry, say): each of
// its line ends is one in the mail, wherever in a long line it goes, and one Undo takes it away.
void long_lines_test::LineEndsAnInputMethodCommitsStayLineEnds() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    text_control text1;
    text1.set_piece_length(8);
    text1.set_text(u"abcdefghijkl\r\nmn");
    QTextCursor cursor = text1.textCursor();
    cursor.setPosition(text1.document_position(from));
    cursor.setPosition(text1.document_position(to), QTextCursor::KeepAnchor);
    text1.setTextCursor(cursor);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("X\nY\r\nZ"));
    QCoreApplication::sendEvent(&text1, &commit);
    QCOMPARE(QString::fromStdU16String(text1.text()), expected);
    QCOMPARE(text1.line_breaks(), 3L);
    text1.undo();
    QCOMPARE(QString::fromStdU16String(text1.text()), QStringLiteral("abcdefghijkl\r\nmn"));
}

// The quote line stays long and is cut into pieces again: the caret below it stays before the
// same character.
void long_lines_test::WidthKeepsTheCaretAfterALongQuoteLine() {
    frame_fixture f;
    f.start();
    f.state.settings.line_width = 60;
    f.frame->commands().new_mail();
    text_control* text1 = f.current()->text1();
    const std::u16string quote = u">" + long_line(25'000);
    text1->set_text(quote + u"\r\nsome words\r\nend");
    QVERIFY(pieces(*text1) >= 2);
    const int n_in_end = static_cast<int>(quote.size()) + 1 + 10 + 1 + 1;
    QTextCursor cursor = text1->textCursor();
    cursor.setPosition(text1->document_position(n_in_end));
    text1->setTextCursor(cursor);
    QCOMPARE(text1->document()->characterAt(cursor.position()), QChar(u'n'));

    trigger(f, "menu_width");
    QVERIFY(pieces(*text1) >= 2);
    QCOMPARE(text1->mail_position(text1->textCursor().position()), n_in_end);
    QCOMPARE(text1->document()->characterAt(text1->textCursor().position()), QChar(u'n'));
}

// A line one unit longer than a piece, because a surrogate pair stands at the piece's end, is
// one piece: an empty one after it would show a line end the mail does not have.
void long_lines_test::APairAtAPiecesEndLeavesNoEmptyPiece() {
    probe text1;
    text1.set_piece_length(8);
    text1.set_text(u"ab");
    text1.moveCursor(QTextCursor::End);
    QMimeData data;
    data.setText(QStringLiteral("cdefg𠮷"));
    text1.insertFromMimeData(&data);
    QCOMPARE(QString::fromStdU16String(text1.text()), QStringLiteral("abcdefg𠮷"));
    QCOMPARE(text1.document()->blockCount(), 1);
}

void long_lines_test::TypingMakesTheSameUndoStepsWithALongLine_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("from_end");
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << QString() << true;
    QTest::newRow("delete") << int(Qt::Key_Delete) << QString() << false;
    QTest::newRow("typed") << int(Qt::Key_A) << QStringLiteral("a") << true;
}

// Four keys and one Undo, in a short mail and in one that holds a long line far from the caret:
// Undo takes back the same keys in both, as Qt merges them.
void long_lines_test::TypingMakesTheSameUndoStepsWithALongLine() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, from_end);
    const std::u16string start = u"some words here\r\nand more";
    const QString start_raw = QString::fromStdU16String(start).replace(QStringLiteral("\r\n"), QString(line_end));
    std::vector<QString> after_undo;
    for (const std::u16string& rest : {std::u16string(), u"\r\n" + long_line(30'000)}) {
        text_control text1;
        text1.set_text(start + rest);
        QCOMPARE(pieces(text1) > 0, !rest.empty());
        QTextCursor cursor = text1.textCursor();
        cursor.setPosition(from_end ? 15 : 4);
        text1.setTextCursor(cursor);
        for (int i = 0; i < 4; ++i) QTest::keyClick(&text1, static_cast<Qt::Key>(key), Qt::NoModifier);
        if (!text.isEmpty()) QCOMPARE(text1.raw_text().left(19), QStringLiteral("some words hereaaaa"));
        text1.undo();
        after_undo.push_back(text1.raw_text().left(start_raw.size()));
    }
    QCOMPARE(after_undo[0], start_raw);
    QCOMPARE(after_undo[1], after_undo[0]);
}

QTEST_MAIN(long_lines_test)
#include "long_lines_test.moc"
