// Soak: twelve mails opened, typed into, saved and closed, round after round in one process.
// Reports the resident memory after the first round and after the last, and their ratio.
// SOAK_ROUNDS overrides the 500 rounds for a quick look.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>
#include <unistd.h>

#include <fstream>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "frame/mdi_main.h"
#include "state/app_state.h"
#include "bench_frame.h"
#include "support/scripted_dialogs.h"

namespace {

// The heap in use, which is what a leak grows.
double heap_in_use_kb() { return static_cast<double>(mallinfo2().uordblks) / 1024.0; }

// Resident memory once the allocator has given its free pages back.
double resident_kb() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

void one_round(qv::MDImain& frame, qv::scripted_dialogs& dialogs, const QTemporaryDir& files, int round) {
    qv::app_state& state = frame.state();
    for (int i = 1; i <= qv::max_docs; ++i) {
        frame.commands().new_mail();
        int k = frame.current_doc();
        state.doc_table.doc[k].doc_to = u"ID0001";
        state.doc_table.doc[k].doc_sub = u"Soak";
        state.doc_table.doc[k].doc_from = u"Tester";
        qv::text_control* text1 = frame.current_editor()->text1();
        text1->insertPlainText(QStringLiteral("本文です、ｶﾀｶﾅも。\n"));
        QTest::keyClicks(text1, QStringLiteral("line %1 of round %2").arg(i).arg(round));
    }
    for (int i = 1; i <= qv::max_docs; ++i) {
        dialogs.files.push_back(files.filePath(QStringLiteral("mail%1.txt").arg(i)));
        dialogs.answers.push_back(qv::message_answer::yes);  // replace the file of the last round
        frame.commands().save();
        frame.commands().close();
        QCoreApplication::processEvents();
    }
    dialogs.clear();
    // Closed windows are deleted later, by the event loop the program runs and this soak does not.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_SoakTwelveMails(benchmark::State& st) {
    // Qt's pixmap cache keeps every title-bar icon it draws until it reaches its limit (10 MB by
    // default), which would read as growth here; without it what stays is what the program holds.
    QPixmapCache::setCacheLimit(0);
    QTemporaryDir files;
    qv::bench::bench_frame b;
    qv::MDImain& frame = *b.frame;
    const int rounds = qEnvironmentVariableIntValue("SOAK_ROUNDS") > 0 ? qEnvironmentVariableIntValue("SOAK_ROUNDS")
                                                                        : static_cast<int>(st.range(0));
    double first = 0, last = 0, heap_first = 0, heap_last = 0;
    for (auto _ : st) {
        for (int round = 1; round <= rounds; ++round) {
            one_round(frame, b.dialogs, files, round);
            if (round == 1) {
                heap_first = heap_in_use_kb();
                first = resident_kb();
            }
        }
        heap_last = heap_in_use_kb();
        last = resident_kb();
    }
    st.counters["rss_after_round_1_kb"] = first;
    st.counters["rss_after_last_round_kb"] = last;
    st.counters["rss_growth_percent"] = first > 0 ? (last - first) * 100.0 / first : 0;
    st.counters["heap_after_round_1_kb"] = heap_first;
    st.counters["heap_after_last_round_kb"] = heap_last;
    st.counters["heap_growth_percent"] = heap_first > 0 ? (heap_last - heap_first) * 100.0 / heap_first : 0;
    st.counters["mails_left_open"] = b.app.doc_table.doc_count;
}
BENCHMARK(BM_SoakTwelveMails)->Arg(500)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return qv::bench::run_offscreen_benchmarks(argc, argv); }
