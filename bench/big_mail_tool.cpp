// big_mail_tool MODE ...: one measurement of a big mail per process, so that its peak memory is
// its own; bench/compare_big_mails.sh runs ours and the bare control side by side and gives
// the ratios. Each measuring mode prints one line "ms=<time> peak_mb=<peak RSS> ...".
//   make-mail FILE MB             a realistic mail of about MB megabytes (code page 932)
//   make-line FILE KB spaces|none a mail whose body is one line of about KB kilobytes
//   make-limit FILE MB            a mail of 57-byte lines, as at the size limit
//   ours FILE [KEYS]              Open in the program's frame, up to a window that answers;
//                                 then KEYS keystrokes in the middle of its longest line
//   bare FILE [KEYS]              the same text in a bare QPlainTextEdit of the mail window's size
//   start-ours [FILE]             the program's start (its support folder's switches) to an
//                                 answering frame, the mail on the command line open
//   start-bare [FILE]             a bare QPlainTextEdit showing the file, to answering
//   copy-ours FILE                Open as ours does, one keystroke, and its recovery copy written
//                                 (the copy stays in XDG_STATE_HOME for offer-ours)
//   offer-ours                    a start that offers the copy left there, Yes, to answering
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "editor/editor_window.h"
#include "editor/recovery_keeper.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "encoding/cp932.h"
#include "formats/mail_file.h"
#include "frame/mdi_main.h"
#include "frame/start_frame.h"
#include "platform/files.h"
#include "state/app_state.h"
#include "keystroke.h"
#include "support/scripted_dialogs.h"
#include "widgets/geometry.h"
#include "widgets/qt_text.h"
#include "widgets/qt_user_dialogs.h"

namespace {

double peak_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void write_mail(const char* path, const std::u16string& body) {
    std::ofstream out(path, std::ios::binary);
    out << qv::mail_bytes({u"ID0001", u"長いメール", u"Tester"}, body, u"/POST");
}

// 68 % kanji and kana, 5 % half-width katakana, 26 % ASCII by bytes, one line in ten a quote,
// lines of 20 to 221 columns.
std::u16string realistic_body(size_t bytes) {
    const std::u16string kanji = u"日本語の文章を書いています今日は先日お送りいただいた資料を拝見しましたとても分かりやすく";
    const std::u16string kana = u"ｶﾀｶﾅﾓｱﾘﾏｽｺﾝﾆﾁﾊ";
    const std::u16string ascii = u"the quick brown fox jumps over the lazy dog 0123456789 ";
    std::mt19937 random(23);
    std::u16string body;
    size_t used = 0;
    for (size_t line = 0; used < bytes; ++line) {
        const int columns = 20 + static_cast<int>(random() % 202);
        std::u16string l = line % 10 == 0 ? u">" : u"";
        int w = static_cast<int>(l.size());
        while (w < columns) {
            const unsigned pick = random() % 100;
            if (pick < 68) {
                l += kanji[random() % kanji.size()];
                w += 2;
            } else if (pick < 73) {
                l += kana[random() % kana.size()];
                ++w;
            } else {
                l += ascii[random() % ascii.size()];
                ++w;
            }
        }
        used += static_cast<size_t>(w) + 2;
        body += l;
        body += u"\r\n";
    }
    return body;
}

std::u16string one_line(size_t bytes, bool spaces) {
    std::u16string body;
    body.reserve(bytes);
    const std::u16string_view word = u"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo";  // base64-like
    while (body.size() < bytes) {
        body += word;
        if (spaces) body += u' ';
    }
    body.resize(bytes);
    return body;
}

std::u16string limit_body(size_t bytes) {
    const std::u16string line = u"0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQ\r\n";  // 57 bytes
    std::u16string body;
    body.reserve(bytes + line.size());
    while (body.size() < bytes) body += line;
    return body;
}

// The window answers: everything posted is handled, then one more key goes in and is painted.
void until_answering(QWidget* control) {
    QCoreApplication::processEvents();
    qv::bench::send_keystroke(control, Qt::Key_Shift);
    QCoreApplication::processEvents();
}

// KEYS letters typed in the middle of the longest line (the longest block, in a bare control),
// each up to the painted window; gives the median and the slowest in milliseconds.
std::pair<double, double> type_keys(QPlainTextEdit* edit, int keys) {
    if (keys <= 0) return {0, 0};
    QTextBlock longest = edit->document()->begin();
    for (QTextBlock b = longest; b.isValid(); b = b.next())
        if (b.length() > longest.length()) longest = b;
    // Our control holds a long line as pieces: the caret goes to the middle of the whole line.
    QTextBlock first = longest, last = longest;
    if (qobject_cast<qv::text_control*>(edit)) {
        while (qv::text_control::continues_line(first)) first = first.previous();
        while (qv::text_control::continues_line(last.next())) last = last.next();
    }
    QTextCursor cursor(longest);
    cursor.setPosition((first.position() + last.position() + last.length()) / 2);
    edit->setTextCursor(cursor);
    QCoreApplication::processEvents();
    std::vector<double> ms;
    for (int i = 0; i < keys; ++i) {
        QElapsedTimer t;
        t.start();
        qv::bench::send_keystroke(edit, Qt::Key_A, QStringLiteral("a"));
        edit->viewport()->repaint();
        QCoreApplication::processEvents();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void report(double ms, QPlainTextEdit* edit, std::pair<double, double> keys) {
    std::printf("ms=%.1f peak_mb=%.1f key_median_ms=%.2f key_max_ms=%.2f width=%d blocks=%d\n", ms, peak_mb(),
                keys.first, keys.second, edit->width(), edit->document()->blockCount());
}

// Opens the mail with Open in a started frame, up to a window that answers; its text control,
// or null when the mail did not open.
qv::text_control* open_in(qv::MDImain& frame, qv::scripted_dialogs& dialogs, const char* path) {
    dialogs.files.push_back(QString::fromLocal8Bit(path));
    frame.commands().open();
    if (!frame.current_editor()) {
        std::fprintf(stderr, "big_mail_tool: the mail did not open\n");
        return nullptr;
    }
    qv::text_control* text1 = frame.current_editor()->text1();
    until_answering(text1);
    return text1;
}

int ours(const char* path, int keys) {
    qv::app_state app;
    qv::scripted_dialogs dialogs;
    qv::MDImain frame(app, dialogs);
    frame.start_up(QString());
    (void)QTest::qWaitForWindowExposed(&frame);
    QElapsedTimer t;
    t.start();
    qv::text_control* text1 = open_in(frame, dialogs, path);
    if (!text1) return 1;
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    report(ms, text1, type_keys(text1, keys));
    app.quit_flag = 512;
    std::fflush(stdout);
    std::_Exit(0);  // the text's teardown is no part of the measurement
}

// The copy of a changed mail: one key at the text's start, then the copy written at once.
int copy_ours(const char* path) {
    qv::app_state app;
    qv::scripted_dialogs dialogs;
    qv::MDImain frame(app, dialogs);
    frame.start_up(QString());
    (void)QTest::qWaitForWindowExposed(&frame);
    qv::text_control* text1 = open_in(frame, dialogs, path);
    if (!text1) return 1;
    QElapsedTimer t;
    t.start();
    qv::bench::send_keystroke(text1, Qt::Key_A, QStringLiteral("a"));
    frame.recovery().write_pending();
    frame.recovery().wait_for_writes();
    if (frame.recovery().copy_of(frame.current_editor()).empty()) {
        std::fprintf(stderr, "big_mail_tool: no copy was written\n");
        return 1;
    }
    report(static_cast<double>(t.nsecsElapsed()) / 1e6, text1, {0, 0});
    std::fflush(stdout);
    std::_Exit(0);  // the copy stays for the next start to offer
}

int offer_ours() {
    qv::app_state app;
    qv::scripted_dialogs dialogs;
    dialogs.answers.push_back(qv::message_answer::yes);
    qv::MDImain frame(app, dialogs);
    QElapsedTimer t;
    t.start();
    frame.start_up(QString());
    frame.offer_left_mails();
    if (!frame.current_editor()) {
        std::fprintf(stderr, "big_mail_tool: no copy was offered\n");
        return 1;
    }
    qv::text_control* text1 = frame.current_editor()->text1();
    until_answering(text1);
    report(static_cast<double>(t.nsecsElapsed()) / 1e6, text1, {0, 0});
    std::fflush(stdout);
    std::_Exit(0);  // the copy is left again, for the next round
}

// What a bare control needs to show the file: its bytes decoded, line ends as the control
// takes them.
QString bare_text(const char* path) {
    std::string bytes;
    if (!qv::read_file(path, bytes)) return {};
    std::u16string text = qv::decode_cp932(bytes);
    std::string().swap(bytes);
    QString q = qv::to_qstring(text);
    std::u16string().swap(text);
    q.remove(u'\r');  // one pass; replace() of CR LF moves the rest of the text for each line
    return q;
}

int bare(const char* path, int keys) {
    QPlainTextEdit edit;
    edit.resize(qv::twips(4440, 2385));
    edit.show();
    (void)QTest::qWaitForWindowExposed(&edit);
    QElapsedTimer t;
    t.start();
    edit.setPlainText(bare_text(path));
    until_answering(&edit);
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    report(ms, &edit, type_keys(&edit, keys));
    std::fflush(stdout);
    std::_Exit(0);
}

// Started as the program starts; the process ends once the frame answers, so the script's
// wall time of the whole process is the figure.
int start_ours(const char* path) {
    qv::app_state app;
    qv::qt_user_dialogs dialogs;
    const QStringList mails = path ? QStringList{QString::fromLocal8Bit(path)} : QStringList();
    std::future<qv::mail_read> ahead = qv::read_ahead(mails);  // as the program starts
    qv::MDImain frame(app, dialogs);
    qv::start_frame(app, frame, mails, {}, std::move(ahead));
    while (!frame.isVisible() || (path && !frame.current_editor())) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    (void)QTest::qWaitForWindowExposed(&frame);
    until_answering(frame.current_editor() ? static_cast<QWidget*>(frame.current_editor()->text1()) : &frame);
    std::printf("peak_mb=%.1f\n", peak_mb());
    std::fflush(stdout);
    std::_Exit(0);
}

int start_bare(const char* path) {
    QPlainTextEdit edit;
    edit.resize(qv::twips(4440, 2385));
    if (path) edit.setPlainText(bare_text(path));
    edit.show();
    (void)QTest::qWaitForWindowExposed(&edit);
    until_answering(&edit);
    std::printf("peak_mb=%.1f\n", peak_mb());
    std::fflush(stdout);
    std::_Exit(0);
}

int usage() {
    std::fprintf(stderr, "usage: big_mail_tool make-mail|make-line|make-limit|ours|bare|copy-ours|offer-ours|start-ours|start-bare ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    if (mode == "make-mail" && argc == 4) {
        write_mail(argv[2], realistic_body(std::stoul(argv[3]) * 1'000'000));
        return 0;
    }
    if (mode == "make-line" && argc == 5) {
        write_mail(argv[2], one_line(std::stoul(argv[3]) * 1000, std::string(argv[4]) == "spaces"));
        return 0;
    }
    if (mode == "make-limit" && argc == 4) {
        write_mail(argv[2], limit_body(std::stoul(argv[3]) * 1'000'000));
        return 0;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int keys = argc >= 4 ? std::atoi(argv[3]) : 0;
    if (mode == "ours" && argc >= 3) return ours(argv[2], keys);
    if (mode == "bare" && argc >= 3) return bare(argv[2], keys);
    if (mode == "copy-ours" && argc >= 3) return copy_ours(argv[2]);
    if (mode == "offer-ours") return offer_ours();
    if (mode == "start-ours") return start_ours(argc >= 3 ? argv[2] : nullptr);
    if (mode == "start-bare") return start_bare(argc >= 3 ? argv[2] : nullptr);
    return usage();
}
