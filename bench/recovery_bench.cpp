// What a recovery copy of a 5 MB mail costs off the user-interface thread: building its bytes,
// the whole atomic write (temporary file, fsync, rename), and reading it back at a start.
// "5 MB" is the mail file's size in code page 932: Japanese and ASCII lines mixed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "recovery/recovery_file.h"
#include "encoding/cp932.h"
#include "recovery/recovery_dir.h"
#include "recovery/recovery_schedule.h"

namespace {

constexpr size_t mail_file_bytes = 5 * 1000 * 1000;

qv::RecoveryCopy five_mb_copy() {
    const std::u16string line = u"日本語のメールの本文です。This is a line of a long mail body.\r\n";
    const size_t line_bytes = qv::encode_cp932(line).size();
    qv::RecoveryCopy copy{u"/home/user/mail/long.txt", {u"ID0001", u"Long", u"Taro"}, {}};
    for (size_t bytes = 0; bytes < mail_file_bytes; bytes += line_bytes) copy.text += line;
    return copy;
}

struct temp_folder {
    std::filesystem::path path;
    temp_folder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~temp_folder() { std::filesystem::remove_all(path); }
};

void BM_RecoveryBytes(benchmark::State& state) {
    const qv::RecoveryCopy copy = five_mb_copy();
    for (auto _ : state) benchmark::DoNotOptimize(qv::recovery_bytes(copy));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mail_file_bytes));
}
BENCHMARK(BM_RecoveryBytes)->Unit(benchmark::kMillisecond);

// What the writer's thread does for one copy: the bytes, then the durable replacing write.
void BM_RecoveryWrite(benchmark::State& state) {
    const qv::RecoveryCopy copy = five_mb_copy();
    temp_folder dir;
    const std::filesystem::path file = dir.path / "1-1.1.qvr";
    for (auto _ : state) {
        if (!qv::write_private_file(file, qv::recovery_bytes(copy))) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mail_file_bytes));
}
BENCHMARK(BM_RecoveryWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseRecovery(benchmark::State& state) {
    const std::string bytes = qv::recovery_bytes(five_mb_copy());
    for (auto _ : state) benchmark::DoNotOptimize(qv::parse_recovery(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mail_file_bytes));
}
BENCHMARK(BM_ParseRecovery)->Unit(benchmark::kMillisecond);

// A typist's five minutes: bursts of keys 120 to 250 ms apart, a word to a sentence long, and
// pauses between them, mostly short (0.4 to 1.5 s), now and then to think (3 to 12 s). The same
// every run.
std::vector<std::chrono::milliseconds> typing_session() {
    std::vector<std::chrono::milliseconds> keys;
    std::uint32_t seed = 12345;
    auto next = [&seed](int from, int to) {
        seed = seed * 1664525u + 1013904223u;
        return from + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(to - from + 1));
    };
    std::chrono::milliseconds now{0};
    while (now < std::chrono::minutes(5)) {
        for (int k = next(5, 40); k > 0; --k) keys.push_back(now += std::chrono::milliseconds(next(120, 250)));
        now += std::chrono::milliseconds(next(0, 9) == 0 ? next(3000, 12000) : next(400, 1500));
    }
    return keys;
}

// The copies a session costs the writer's thread: the schedule run on the session's times, and
// each copy that falls due built and written for real. Arg 0: the timings (0 the usual ones,
// 1 the quick ones of Wayland); arg 1: the mail's size in kB.
void BM_TypingSessionCopies(benchmark::State& state) {
    const qv::recovery_schedule::timings timings =
        state.range(0) == 0 ? qv::recovery_schedule::timings{} : qv::recovery_schedule::quick;
    const std::u16string line = u"日本語のメールの本文です。This is a line of a long mail body.\r\n";
    qv::RecoveryCopy copy{u"/home/user/mail/m.txt", {u"ID0001", u"Title", u"Taro"}, {}};
    while (qv::encode_cp932(copy.text).size() < static_cast<size_t>(state.range(1)) * 1000) copy.text += line;
    const std::vector<std::chrono::milliseconds> keys = typing_session();
    temp_folder dir;
    const std::filesystem::path file = dir.path / "1-1.1.qvr";
    int64_t copies = 0;
    for (auto _ : state) {
        using clock = qv::recovery_schedule::clock;
        qv::recovery_schedule schedule(timings);
        const clock::time_point start{};
        auto write_due = [&](clock::time_point until) {
            while (schedule.is_due(until)) {
                schedule.taken();
                if (!qv::write_private_file(file, qv::recovery_bytes(copy))) state.SkipWithError("write failed");
                ++copies;
            }
        };
        for (std::chrono::milliseconds key : keys) {
            write_due(start + key);
            schedule.changed(start + key);
        }
        write_due(start + keys.back() + std::chrono::minutes(1));
    }
    state.counters["copies"] = benchmark::Counter(static_cast<double>(copies) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TypingSessionCopies)
    ->ArgsProduct({{0, 1}, {20, 1000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

// A start after many programs ended without saving: N instances with one copy each. What it
// costs to find the ones that fit (orphaned_copies, twelve taken), beside one plain listing of
// the same folder; linear when the ratio stays the same as N grows.
struct left_instances {
    temp_folder dir;
    explicit left_instances(int n) {
        const std::string bytes = qv::recovery_bytes({u"NewMail 1", {}, u"mail"});
        for (int i = 1; i <= n; ++i) {
            const std::string instance = "100-" + std::to_string(i);
            // Plain writes: thousands of durable ones would cost minutes before the first figure.
            std::ofstream(dir.path / (instance + ".1.qvr"), std::ios::binary) << bytes;
            std::ofstream(dir.path / (instance + ".lock"), std::ios::binary);
        }
    }
};

void BM_FindLeftCopies(benchmark::State& state) {
    left_instances left(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        qv::orphaned_copies copies(left.dir.path, "", 12);
        if (copies.copies().size() != 12) state.SkipWithError("not twelve copies");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindLeftCopies)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_ListFolderBaseline(benchmark::State& state) {
    left_instances left(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(left.dir.path)) n += e.is_regular_file();
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListFolderBaseline)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
