// What the marks on characters code page 932 cannot carry cost in a 5 MB mail: a keystroke and
// taking the whole text, each with the marks (first arg 1) and with the same text control
// without them (0). The ratio of the two is the marks' share. With the second arg 1 the mail
// has marked characters on every line, so every block the marks look at holds some; with 0 it
// has none.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextDocument>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/misfit_marks.h"
#include "editor/text_control.h"
#include "frame/mdi_main.h"
#include "encoding/cp932.h"
#include "bench_frame.h"
#include "keystroke.h"

namespace {

const std::u16string marked_line = u"日本語のメールの本文です。Café, 5 € — this is a line of a long mail body.\r\n";
const std::u16string plain_line = u"日本語のメールの本文です。Cafe, 5 yen - this is a line of a long mail body.\r\n";

constexpr size_t five_mb = 5'000'000;

std::u16string mail_body_of_size(size_t bytes, bool marked) {
    const std::u16string& line = marked ? marked_line : plain_line;
    const size_t line_bytes = qv::encode_cp932(line).size();
    std::u16string text;
    for (size_t used = 0; used < bytes; used += line_bytes) text += line;
    return text;
}

qv::text_control* new_long_mail(qv::MDImain& frame, const benchmark::State& state) {
    frame.commands().new_mail();
    qv::text_control* text1 = frame.current_editor()->text1();
    if (state.range(0) == 0) text1->document()->findChild<qv::misfit_marks*>()->stop();
    text1->set_text(mail_body_of_size(five_mb, state.range(1) != 0));
    QApplication::processEvents();
    return text1;
}

// Each step types a key and takes it back with Backspace, so that the line stays as long as it
// was: a line that grew with every step would measure its own length.

// A plain letter at the end of the last line.
void BM_KeystrokeInA5MBMail(benchmark::State& state) {
    qv::bench::bench_frame b;
    qv::text_control* text1 = new_long_mail(*b.frame, state);
    text1->moveCursor(QTextCursor::End);
    text1->moveCursor(QTextCursor::Up);
    text1->moveCursor(QTextCursor::EndOfLine);
    for (auto _ : state) {
        qv::bench::send_keystroke(text1, Qt::Key_A, QStringLiteral("a"));
        qv::bench::send_keystroke(text1, Qt::Key_Backspace, QString(u'\b'));
    }
}
BENCHMARK(BM_KeystrokeInA5MBMail)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// A character that is marked itself, in the middle of the text.
void BM_MarkedKeystrokeInA5MBMail(benchmark::State& state) {
    qv::bench::bench_frame b;
    qv::text_control* text1 = new_long_mail(*b.frame, state);
    QTextCursor middle = text1->textCursor();
    middle.setPosition(text1->document()->characterCount() / 2);
    text1->setTextCursor(middle);
    for (auto _ : state) {
        qv::bench::send_keystroke(text1, Qt::Key_Eacute, QStringLiteral("é"));
        qv::bench::send_keystroke(text1, Qt::Key_Backspace, QString(u'\b'));
    }
}
BENCHMARK(BM_MarkedKeystrokeInA5MBMail)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The whole text at once, as Open and Width put it: every line is looked at.
void BM_SetTextOfA5MBMail(benchmark::State& state) {
    qv::bench::bench_frame b;
    qv::text_control* text1 = new_long_mail(*b.frame, state);
    const std::u16string body = mail_body_of_size(five_mb, state.range(1) != 0);
    for (auto _ : state) {
        text1->set_text(body);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SetTextOfA5MBMail)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qv::bench::run_offscreen_benchmarks(argc, argv); }
