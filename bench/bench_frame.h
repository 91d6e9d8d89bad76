#pragma once
// For the benchmarks that drive windows: a started frame whose support files live in a
// temporary folder of its own, answering every question No, and the offscreen main.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

#include "frame/mdi_main.h"
#include "state/app_state.h"
#include "support/private_home.h"
#include "support/scripted_dialogs.h"

namespace qv::bench {

struct bench_frame {
    private_home home;
    app_state app;
    scripted_dialogs dialogs;  // answers No, cancels every file dialog
    std::unique_ptr<MDImain> frame;

    bench_frame() {
        frame = std::make_unique<MDImain>(app, dialogs);
        frame->start_up(QString());
    }
    ~bench_frame() {
        // Let the frame go without its close guard asking.
        app.quit_flag = 512;
        frame.reset();
    }
};

// Offscreen unless QT_QPA_PLATFORM says otherwise (xcb, to measure under X).
inline int run_offscreen_benchmarks(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace qv::bench
