// What one keystroke costs in a long mail: the key goes into the text control, and its release
// marks the mail changed and refreshes the line count; with the window painted, what the width
// guide and its marks add; what the mail's recovery copy costs. Also what opening a long mail
// costs beside the text control's own share of it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <vector>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/recovery_keeper.h"
#include "editor/text_control.h"
#include "editor/width_guide.h"
#include "formats/mail_file.h"
#include "frame/mdi_main.h"
#include "frame/status_bar.h"
#include "encoding/cp932.h"
#include "state/app_state.h"
#include "widgets/geometry.h"
#include "widgets/qt_text.h"
#include "bench_frame.h"
#include "keystroke.h"

namespace {

const std::u16string mail_line = u"日本語のメールの本文です。This is a line of a long mail body.\r\n";

std::u16string long_mail(size_t chars) {
    std::u16string text;
    while (text.size() < chars) text += mail_line;
    return text;
}

void BM_KeystrokeInLongMail(benchmark::State& state) {
    qv::bench::bench_frame b;
    qv::MDImain& frame = *b.frame;
    frame.commands().new_mail();
    qv::text_control* text1 = frame.current_editor()->text1();
    text1->set_text(long_mail(static_cast<size_t>(state.range(0))));
    text1->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    for (auto _ : state) {
        qv::bench::send_keystroke(text1, Qt::Key_A, QStringLiteral("a"));
    }
}
BENCHMARK(BM_KeystrokeInLongMail)->Arg(50'000)->Arg(5'000'000)->Unit(benchmark::kMicrosecond);

// Each activation applies the font and colours again; in a long mail that must not lay the
// whole text out anew.
void BM_ActivatingALongMail(benchmark::State& state) {
    qv::bench::bench_frame b;
    qv::MDImain& frame = *b.frame;
    frame.commands().new_mail();
    qv::editor_window* long_one = frame.current_editor();
    long_one->text1()->set_text(long_mail(static_cast<size_t>(state.range(0))));
    frame.commands().new_mail();
    qv::editor_window* short_one = frame.current_editor();
    QApplication::processEvents();
    for (auto _ : state) {
        frame.workspace()->setActiveSubWindow(long_one->sub_window());
        frame.workspace()->setActiveSubWindow(short_one->sub_window());
    }
}
BENCHMARK(BM_ActivatingALongMail)->Arg(5'000'000)->Unit(benchmark::kMicrosecond);

// A body of about `bytes` bytes in code page 932, the size of its mail file.
std::u16string mail_body_of_size(size_t bytes) {
    const size_t line_bytes = qv::encode_cp932(mail_line).size();
    std::u16string text;
    for (size_t used = 0; used < bytes; used += line_bytes) text += mail_line;
    return text;
}

constexpr size_t five_mb = 5'000'000;

// The release alone, after the text control has taken the key: what the editor window adds to
// every keystroke (the changed mark and the line count), beside a bare control's own release.
void BM_KeyReleaseInA5MBMail(benchmark::State& state) {
    qv::bench::bench_frame b;
    qv::app_state& app = b.app;
    qv::MDImain& frame = *b.frame;
    app.settings.line_count_on = 1;
    frame.commands().new_mail();
    qv::text_control* text1 = frame.current_editor()->text1();
    text1->set_text(mail_body_of_size(five_mb));
    text1->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(text1, &release);
    }
    state.counters["dirty"] = app.doc_table.doc[frame.current_doc()].doc_dirty;
    state.counters["line_count"] = frame.status()->panel_text(2).remove(QStringLiteral("lines")).toDouble();
}
BENCHMARK(BM_KeyReleaseInA5MBMail)->Unit(benchmark::kMicrosecond);

void BM_KeyReleaseInABareTextControl(benchmark::State& state) {
    QPlainTextEdit edit;
    edit.resize(qv::twips(4440, 2385));
    edit.show();
    edit.setPlainText(qv::to_qstring(mail_body_of_size(five_mb)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    edit.moveCursor(QTextCursor::End);
    QApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&edit, &release);
    }
}
BENCHMARK(BM_KeyReleaseInABareTextControl)->Unit(benchmark::kMicrosecond);

// One key typed and the window painted again, as the event loop does it between two keys.
void type_and_paint(QWidget* control, Qt::Key key, const QString& text) {
    qv::bench::send_keystroke(control, key, text);
    QCoreApplication::processEvents();
}

// Two keystrokes, a letter and Backspace, so that the line stays as long as it was.
void type_and_take_back(QWidget* control) {
    type_and_paint(control, Qt::Key_A, QStringLiteral("a"));
    type_and_paint(control, Qt::Key_Backspace, QString());
}

// Every line of the mail is 62 columns, so at 60 Width breaks each one and every line on
// screen is marked: the guide's worst case, beside the same window with the guide off (0) and
// a bare text control of the same size below. Each iteration is two keystrokes.
constexpr QSize painted_size(1000, 700);

// A new mail, maximised in a frame sized so that its text control is painted_size.
qv::editor_window* painted_mail(qv::bench::bench_frame& b) {
    qv::MDImain& frame = *b.frame;
    frame.commands().new_mail();
    qv::editor_window* editor = frame.current_editor();
    editor->sub_window()->showMaximized();
    frame.resize(frame.size() - editor->text1()->size() + painted_size);
    return editor;
}

void BM_KeystrokePaintedInA5MBMail(benchmark::State& state) {
    qv::bench::bench_frame b;
    qv::editor_window* editor = painted_mail(b);
    b.app.conf.width_guide = state.range(0) != 0;
    editor->apply_width_guide();
    qv::text_control* text1 = editor->text1();
    text1->set_text(mail_body_of_size(five_mb));
    text1->moveCursor(QTextCursor::End);
    text1->moveCursor(QTextCursor::Up);  // the caret in a full line near the end
    QApplication::processEvents();
    for (auto _ : state) type_and_take_back(text1);
    const std::vector<qv::width_guide::mark> marks = editor->guide()->marks_in(text1->viewport()->rect());
    state.counters["marked_lines"] = static_cast<double>(marks.size());
    state.counters["width"] = text1->width();
    state.counters["height"] = text1->height();
}
BENCHMARK(BM_KeystrokePaintedInA5MBMail)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The window's keystroke (the line count shown, the guide on) beside the bare control's, side by
// side: each iteration is one round of keystrokes (a letter and Backspace) in each, the caret at
// the mail's very end (1) or start (0) in both; the counters give min/median/max of the rounds'
// ratios, ours / bare. QT_QPA_PLATFORM=xcb measures it under X.
void BM_KeystrokeBesideABareControlIn5MBMail(benchmark::State& state) {
    const bool at_end = state.range(0) != 0;
    qv::bench::bench_frame b;
    b.app.settings.line_count_on = 1;
    qv::editor_window* editor = painted_mail(b);
    qv::text_control* text1 = editor->text1();
    text1->set_text(mail_body_of_size(five_mb));
    QPlainTextEdit bare;
    bare.resize(text1->size());
    bare.show();
    bare.setPlainText(qv::to_qstring(mail_body_of_size(five_mb)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    for (QPlainTextEdit* edit : {static_cast<QPlainTextEdit*>(text1), &bare})
        edit->moveCursor(at_end ? QTextCursor::End : QTextCursor::Start);
    QApplication::processEvents();
    // A round long enough that the clock's grain and a stray interruption weigh little.
    const int keys_a_round = at_end ? 200 : 10;
    auto keys = [keys_a_round](QWidget* control) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < keys_a_round; ++i) type_and_take_back(control);
        return static_cast<double>(timer.nsecsElapsed());
    };
    std::vector<double> ratios;
    for (auto _ : state) {
        const double ours = keys(text1);
        ratios.push_back(ours / keys(&bare));
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ratio_max"] = ratios.back();
}
BENCHMARK(BM_KeystrokeBesideABareControlIn5MBMail)->Arg(1)->Arg(0)->Iterations(11)->Unit(benchmark::kMillisecond);

// What the guide measures for one paint of the whole view: every line on screen, each up to its
// first break.
void BM_MarksOfAFullViewInA5MBMail(benchmark::State& state) {
    qv::bench::bench_frame b;
    qv::editor_window* editor = painted_mail(b);
    qv::text_control* text1 = editor->text1();
    text1->set_text(mail_body_of_size(five_mb));
    text1->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    size_t marked = 0;
    for (auto _ : state) {
        marked = editor->guide()->marks_in(text1->viewport()->rect()).size();
        benchmark::DoNotOptimize(marked);
    }
    state.counters["marked_lines"] = static_cast<double>(marked);
}
BENCHMARK(BM_MarksOfAFullViewInA5MBMail)->Unit(benchmark::kMicrosecond);

void BM_KeystrokePaintedInABareTextControl(benchmark::State& state) {
    QPlainTextEdit edit;
    edit.resize(painted_size);
    edit.show();
    edit.setPlainText(qv::to_qstring(mail_body_of_size(five_mb)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    edit.moveCursor(QTextCursor::End);
    edit.moveCursor(QTextCursor::Up);
    QApplication::processEvents();
    for (auto _ : state) type_and_take_back(&edit);
    state.counters["width"] = edit.width();
    state.counters["height"] = edit.height();
}
BENCHMARK(BM_KeystrokePaintedInABareTextControl)->Unit(benchmark::kMicrosecond);

// A keystroke in a 5 MB mail as the program runs it, its recovery copy kept: the key only
// moves the copy's timer on.
void BM_KeystrokeInA5MBMail(benchmark::State& state) {
    qv::bench::bench_frame b;
    qv::MDImain& frame = *b.frame;
    frame.commands().new_mail();
    qv::text_control* text1 = frame.current_editor()->text1();
    text1->set_text(mail_body_of_size(five_mb));
    text1->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    for (auto _ : state) {
        qv::bench::send_keystroke(text1, Qt::Key_A, QStringLiteral("a"));
    }
}
BENCHMARK(BM_KeystrokeInA5MBMail)->Unit(benchmark::kMicrosecond);

// When a 5 MB mail's copy falls due: the share of the user-interface thread (taking the text
// and header), and the whole, until the writer's thread has the copy on disk.
void recovery_copy_of_a_5mb_mail(benchmark::State& state, bool whole) {
    qv::bench::bench_frame b;
    qv::MDImain& frame = *b.frame;
    frame.commands().new_mail();
    qv::text_control* text1 = frame.current_editor()->text1();
    text1->set_text(mail_body_of_size(five_mb));
    text1->moveCursor(QTextCursor::End);
    qv::recovery_keeper& keeper = frame.recovery();
    for (auto _ : state) {
        state.PauseTiming();
        QTest::keyClick(text1, Qt::Key_A);
        state.ResumeTiming();
        keeper.write_pending();
        if (!whole) state.PauseTiming();
        keeper.wait_for_writes();
        if (!whole) state.ResumeTiming();
    }
    if (keeper.copy_of(frame.current_editor()).empty()) state.SkipWithError("no copy was written");
}
void BM_RecoverySnapshotOfA5MBMail(benchmark::State& state) { recovery_copy_of_a_5mb_mail(state, false); }
void BM_RecoveryCopyOfA5MBMail(benchmark::State& state) { recovery_copy_of_a_5mb_mail(state, true); }
BENCHMARK(BM_RecoverySnapshotOfA5MBMail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecoveryCopyOfA5MBMail)->Unit(benchmark::kMillisecond)->UseRealTime();

// What an ending by a signal or a logout costs before the program may go: every differing
// mail's copy written and synced on the spot. Beside the copy above, it is the same work.
void BM_KeepAllNowOfA5MBMail(benchmark::State& state) {
    qv::bench::bench_frame b;
    qv::MDImain& frame = *b.frame;
    frame.commands().new_mail();
    qv::text_control* text1 = frame.current_editor()->text1();
    text1->set_text(mail_body_of_size(five_mb));
    text1->moveCursor(QTextCursor::End);
    qv::recovery_keeper& keeper = frame.recovery();
    for (auto _ : state) {
        state.PauseTiming();
        QTest::keyClick(text1, Qt::Key_A);
        state.ResumeTiming();
        keeper.keep_all_now();
    }
    if (keeper.copy_of(frame.current_editor()).empty()) state.SkipWithError("no copy was written");
}
BENCHMARK(BM_KeepAllNowOfA5MBMail)->Unit(benchmark::kMillisecond)->UseRealTime();

// Open on a 5 MB mail file, up to the shown window, beside a bare text control taking the same
// body with setPlainText: the gap is what reading, converting and parsing the file cost.
void BM_OpenA5MBMail(benchmark::State& state) {
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("long.txt"));
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        out << qv::mail_bytes({u"ID0001", u"長いメール", u"Tester"}, mail_body_of_size(five_mb), u"/POST");
    }
    qv::bench::bench_frame b;
    qv::MDImain& frame = *b.frame;
    QApplication::processEvents();
    double lines = 0;
    for (auto _ : state) {
        b.dialogs.files.push_back(path);
        frame.commands().open();
        QApplication::processEvents();
        state.PauseTiming();
        lines = static_cast<double>(frame.current_editor()->text1()->line_breaks());
        frame.commands().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["line_breaks"] = lines;
    state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_OpenA5MBMail)->Unit(benchmark::kMillisecond);

void BM_SetPlainTextOfA5MBMail(benchmark::State& state) {
    const QString body =
        qv::to_qstring(mail_body_of_size(five_mb)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (auto _ : state) {
        state.PauseTiming();
        auto* edit = new QPlainTextEdit;
        edit->resize(qv::twips(4440, 2385));  // the editor window's size
        edit->show();
        QApplication::processEvents();
        state.ResumeTiming();
        edit->setPlainText(body);
        QApplication::processEvents();
        state.PauseTiming();
        delete edit;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SetPlainTextOfA5MBMail)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qv::bench::run_offscreen_benchmarks(argc, argv); }
