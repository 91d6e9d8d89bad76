// The Strings dialog over a store that holds one line of 200 MB: opening the dialog and its
// list, which shows only the start of each long entry. The store itself keeps the whole text.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>

#include "bench_frame.h"
#include "dialogs/strings_dialog.h"
#include "formats/hot_strings_file.h"
#include "platform/files.h"
#include "platform/support_dir.h"

namespace {

void BM_OpenStringsWithA200MBLine(benchmark::State& state) {
    qv::bench::bench_frame f;
    std::string bytes = "short\r\n" + std::string(200u << 20, 'x') + "\r\n";
    qv::write_file_atomic(qv::support_file(qv::hot_strings_file_name), bytes);
    bytes = {};
    qv::load_hot_strings(f.app);
    if (f.app.hot_strings.hot_count != 2) state.SkipWithError("the store did not load");
    for (auto _ : state) {
        qv::StringsDialog* dialog = qv::show_option(*f.frame);
        auto* list = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
        list->showPopup();
        QCoreApplication::processEvents();
        list->hidePopup();
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_OpenStringsWithA200MBLine)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qv::bench::run_offscreen_benchmarks(argc, argv); }
