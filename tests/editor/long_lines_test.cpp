// Long lines held in pieces: whatever is typed, pasted, deleted, undone or redone, the control's
// text stays the text a plain model of the same edits holds, with no line end lost or added.
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>

#include <random>
#include <string>
#include <vector>

#include "editor/text_control.h"

using namespace qv;

namespace {

constexpr QChar line_end = QChar::ParagraphSeparator;

struct probe : text_control {
    using text_control::insertFromMimeData;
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
};

void long_lines_test::RandomEditsKeepTheMailsText_data() {
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed = 1; seed <= qEnvironmentVariableIntValue("SEEDS") + 4; ++seed) QTest::newRow(QByteArray::number(seed).constData()) << seed;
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
    QString before, before2, before3;
    for (int step = 0; step < 3000; ++step) {
        before3 = before2;
        before2 = before;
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
        } else if (op < 82) {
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
        } else if (op < 92) {
            done += QStringLiteral("undo ");
            text1.undo();
            const QString t = text1.raw_text();
            size_t j = now;
            while (j > 0 && history[j - 1] != t) --j;
            if (now > 0) {
                QVERIFY2(j > 0 || history[0] == t, qPrintable(QStringLiteral("seed %1 step %2: undo gave no earlier text; %3\n before %4\n after %5\n now %6\n prev %7").arg(seed).arg(step).arg(done.right(300)).arg(before3 + "\n" + before2 + "\n" + before).arg(blocks()).arg(QString(history[now]).replace(line_end, u'|')).arg(now ? QString(history[now-1]).replace(line_end, u'|') : QString())));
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
        if (op >= 82) read_caret();
        if (op < 50 || (op >= 72 && op < 82)) read_caret();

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

QTEST_MAIN(long_lines_test)
#include "long_lines_test.moc"
