// What one keystroke costs in a long mail: the key goes into the text control, and its release
// marks the mail changed and refreshes the line count.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "frame/mdi_main.h"
#include "state/app_state.h"
#include "support/scripted_dialogs.h"

namespace {

std::u16string long_mail(size_t chars) {
    std::u16string text;
    const std::u16string line = u"日本語のメールの本文です。This is a line of a long mail body.\r\n";
    while (text.size() < chars) text += line;
    return text;
}

void BM_KeystrokeInLongMail(benchmark::State& state) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qv::app_state app;
    qv::scripted_dialogs dialogs;  // answers No, cancels every file dialog
    qv::MDImain frame(app, dialogs);
    frame.start_up(QString());
    frame.commands().new_mail();
    qv::text_control* text1 = frame.current_editor()->text1();
    text1->set_text(long_mail(static_cast<size_t>(state.range(0))));
    text1->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(text1, &press);
        QCoreApplication::sendEvent(text1, &release);
    }
    app.quit_flag = 512;
}
BENCHMARK(BM_KeystrokeInLongMail)->Arg(50'000)->Arg(5'000'000)->Unit(benchmark::kMicrosecond);

// Each activation applies the font and colours again; in a long mail that must not lay the
// whole text out anew.
void BM_ActivatingALongMail(benchmark::State& state) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qv::app_state app;
    qv::scripted_dialogs dialogs;  // answers No, cancels every file dialog
    qv::MDImain frame(app, dialogs);
    frame.start_up(QString());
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
    app.quit_flag = 512;
}
BENCHMARK(BM_ActivatingALongMail)->Arg(5'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
