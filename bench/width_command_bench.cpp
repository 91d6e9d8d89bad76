// What the Width command costs on a 1 MB and a 10 MB mail, beside its yardsticks measured in the same
// round: the rule itself (reformat_width over the text) and a bare QPlainTextEdit of the mail
// window's size given the result with setPlainText. The command inserts only its breaks; a
// breakdown line sets it beside the same breaks inserted, in one edit block, into a bare
// control holding the mail, which is what the document and its layout cost on their own.
// Each round measures all of them once, side by side; the ratios are given as min/median/max
// over the rounds (--rounds=N, at least 3, 5 unless told; --mb=N for one size alone).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "editor/edit_commands.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "frame/mdi_main.h"
#include "encoding/cp932.h"
#include "bench_frame.h"
#include "side_by_side.h"
#include "text/reformat_width.h"

namespace {

constexpr int width = 60;

std::u16string the_mail;  // of the size being measured

// The text as a QPlainTextEdit holds it: one LF between lines.
QString lf_lines(std::u16string_view text) {
    QString out = QString::fromStdU16String(std::u16string(text));
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

// Where the rule breaks the mail, as positions in a document holding it, in order; the line end
// after the last line comes last.
std::vector<int> break_positions(const QString& lines) {
    const std::u16string_view text(reinterpret_cast<const char16_t*>(lines.utf16()), static_cast<size_t>(lines.size()));
    const std::vector<size_t> at = qv::width_breaks(text, u'\n', width);
    std::vector<int> breaks(at.begin(), at.end());
    breaks.push_back(static_cast<int>(text.size()));
    return breaks;
}

double ms_since(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

struct frame_with_mail : qv::bench::bench_frame {
    qv::text_control* text1 = nullptr;

    frame_with_mail() {
        frame->commands().new_mail();
        text1 = frame->current_editor()->text1();
        app.settings.line_width = width;
    }

    // The mail as loaded, the caret in the middle.
    void reset() {
        text1->set_text(the_mail);
        QTextCursor middle(text1->document());
        middle.setPosition(text1->document()->characterCount() / 2);
        text1->setTextCursor(middle);
        QApplication::processEvents();
    }

    // The whole command, and the part of it before the window's events (layout and painting).
    std::pair<double, double> width_command() {
        reset();
        QElapsedTimer timer;
        timer.start();
        qv::edit_commands(*frame).reformat_width();
        const double edit = ms_since(timer);
        QApplication::processEvents();
        return {ms_since(timer), edit};
    }
};

// The rule alone, the fastest of a few runs: it takes a few milliseconds, the others hundreds.
double rule() {
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(qv::reformat_width(the_mail, width).data());
        best = std::min(best, ms_since(timer));
    }
    return best;
}

struct bare_control {
    QPlainTextEdit edit;
    explicit bare_control(QSize size) {
        edit.resize(size);
        edit.show();
    }

    double set_plain_text(const QString& text) {
        edit.clear();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        edit.setPlainText(text);
        QApplication::processEvents();
        return ms_since(timer);
    }

    // The breaks go in as the command puts them, the last first, in one edit block.
    std::pair<double, double> insert_breaks(const QString& mail, const std::vector<int>& breaks) {
        edit.setPlainText(mail);
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        QTextCursor cursor(edit.document());
        cursor.beginEditBlock();
        for (auto at = breaks.rbegin(); at != breaks.rend(); ++at) {
            cursor.setPosition(*at);
            cursor.insertBlock();
        }
        cursor.endEditBlock();
        const double edit = ms_since(timer);
        QApplication::processEvents();
        return {ms_since(timer), edit};
    }
};

void print_line(const char* what, const std::vector<double>& values, const char* unit) {
    const qv::bench::spread s = qv::bench::spread_of(values);
    std::printf("%-58s min %7.2f%s  median %7.2f%s  max %7.2f%s\n", what, s.min, unit, s.median, unit, s.max, unit);
}

int run(int rounds, int mb) {
    the_mail = qv::bench::three_line_mail(static_cast<size_t>(mb) * 1000 * 1000,
                                          u">引用された行はそのまま残ります。quoted lines are kept as they are\r\n");
    frame_with_mail f;
    const QString mail = lf_lines(the_mail);
    const QString after = lf_lines(qv::reformat_width(the_mail, width));
    const std::vector<int> breaks = break_positions(mail);
    bare_control bare(f.text1->size());

    std::vector<double> to_rule, to_set, to_bare_breaks, bare_breaks_to_rule, rule_ms, command_ms, set_ms, bare_breaks_ms;
    std::vector<double> command_edit_ms, bare_edit_ms;
    for (int r = 0; r < rounds; ++r) {
        const double rule_time = rule();
        const auto [command, command_edit] = f.width_command();
        const double set = bare.set_plain_text(after);
        const auto [inserted, inserted_edit] = bare.insert_breaks(mail, breaks);
        command_edit_ms.push_back(command_edit);
        bare_edit_ms.push_back(inserted_edit);
        rule_ms.push_back(rule_time);
        command_ms.push_back(command);
        set_ms.push_back(set);
        bare_breaks_ms.push_back(inserted);
        to_rule.push_back(command / rule_time);
        to_set.push_back(command / set);
        to_bare_breaks.push_back(command / inserted);
        bare_breaks_to_rule.push_back(inserted / rule_time);
    }
    std::printf("%d MB, %d rounds, %zu breaks\n", mb, rounds, breaks.size());
    print_line("Width / the rule itself", to_rule, "x");
    print_line("Width / bare setPlainText of the result", to_set, "x");
    print_line("Width / the same breaks into a bare control", to_bare_breaks, "x");
    print_line("the same breaks into a bare control / the rule itself", bare_breaks_to_rule, "x");
    print_line("breakdown: the rule", rule_ms, "ms");
    print_line("breakdown: Width in the window", command_ms, "ms");
    print_line("breakdown: the same breaks into a bare control", bare_breaks_ms, "ms");
    print_line("breakdown: Width's edit, before the window's events", command_edit_ms, "ms");
    print_line("breakdown: the bare control's edit, before its events", bare_edit_ms, "ms");
    print_line("breakdown: bare setPlainText of the result", set_ms, "ms");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    std::vector<int> sizes{1, 10};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(3, std::atoi(argv[i] + 9));
        if (std::strncmp(argv[i], "--mb=", 5) == 0) sizes = {std::max(1, std::atoi(argv[i] + 5))};
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    for (const int mb : sizes)
        if (const int failed = run(rounds, mb)) return failed;
    return 0;
}
