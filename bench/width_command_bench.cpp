// What the Width command costs on a 10 MB mail, beside its two yardsticks in the same run: the
// rule itself (reformat_width over the text) and a bare QPlainTextEdit of the mail window's size
// given the result with setPlainText. The command inserts only its breaks; its figures are the
// ratios of the three (run with --benchmark_repetitions=3 for min/median/max).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>

#include "editor/edit_commands.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "frame/mdi_main.h"
#include "encoding/cp932.h"
#include "state/app_state.h"
#include "bench_frame.h"
#include "text/reformat_width.h"

namespace {

constexpr size_t mail_bytes = 10 * 1000 * 1000;

// Lines of 64 columns, Japanese and ASCII, with a quote line now and then: about 10 MB as a file.
const std::u16string& ten_megabyte_mail() {
    static const std::u16string text = [] {
        const std::u16string lines[] = {u"日本語のメールの本文です。This is a line of a long mail body..\r\n",
                                        u"ｶﾀｶﾅﾓｱﾘﾏｽ｡ the quick brown fox jumps over the lazy dog, again\r\n",
                                        u">引用された行はそのまま残ります。quoted lines are kept as they are\r\n"};
        std::u16string t;
        size_t bytes = 0;
        for (size_t i = 0; bytes < mail_bytes; ++i) {
            t += lines[i % 3];
            bytes += qv::encode_cp932(lines[i % 3]).size();
        }
        return t;
    }();
    return text;
}

struct frame_with_mail : qv::bench::bench_frame {
    qv::text_control* text1 = nullptr;

    frame_with_mail() {
        frame->commands().new_mail();
        text1 = frame->current_editor()->text1();
        app.settings.line_width = 60;
    }

    // The mail as loaded, the caret in the middle.
    void reset() {
        text1->set_text(ten_megabyte_mail());
        QTextCursor middle(text1->document());
        middle.setPosition(text1->document()->characterCount() / 2);
        text1->setTextCursor(middle);
        QApplication::processEvents();
    }
};

void set_counters(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(mail_bytes));
}

void BM_WidthCommandWhole(benchmark::State& state) {
    frame_with_mail f;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
        qv::edit_commands(*f.frame).reformat_width();
        QApplication::processEvents();
    }
    set_counters(state);
}

void BM_WidthRule(benchmark::State& state) {
    const std::u16string& text = ten_megabyte_mail();
    for (auto _ : state) benchmark::DoNotOptimize(qv::reformat_width(text, 60).data());
    set_counters(state);
}

// The yardstick: the reflowed text handed whole to a bare control as large as the mail window.
void BM_BareSetPlainTextOfResult(benchmark::State& state) {
    frame_with_mail f;
    QPlainTextEdit bare;
    bare.resize(f.text1->size());
    bare.show();
    QString after = QString::fromStdU16String(qv::reformat_width(ten_megabyte_mail(), 60));
    after.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (auto _ : state) {
        state.PauseTiming();
        bare.clear();
        QApplication::processEvents();
        state.ResumeTiming();
        bare.setPlainText(after);
        QApplication::processEvents();
    }
    set_counters(state);
}

}  // namespace

BENCHMARK(BM_WidthCommandWhole)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WidthRule)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareSetPlainTextOfResult)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) { return qv::bench::run_offscreen_benchmarks(argc, argv); }
