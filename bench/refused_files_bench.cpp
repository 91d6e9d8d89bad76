// What it costs to refuse what is no mail: /dev/zero, a FIFO, and a sparse file over the size
// limit, each refused before anything is read. Beside them, for scale, replacing a 100 MB mail
// by a rename and writing it in place (a file with a second hard link). Counters: the largest
// resident size of the process so far (peak_rss_MB) and the bytes the read left held (held_B).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"

namespace {

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A temporary folder, removed again when the program ends.
struct scratch_folder {
    std::filesystem::path path;
    scratch_folder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path = tmpl;
    }
    ~scratch_folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& scratch() {
    static scratch_folder folder;
    return folder.path;
}

void refuse(benchmark::State& state, const std::filesystem::path& path) {
    std::string bytes;
    for (auto _ : state) {
        qv::io_status s = qv::read_file(path, bytes);
        if (s) state.SkipWithError("the file was read");
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["peak_rss_MB"] = peak_rss_mb();
    state.counters["held_B"] = static_cast<double>(bytes.capacity());
}

void BM_RefuseDevZero(benchmark::State& state) { refuse(state, "/dev/zero"); }
BENCHMARK(BM_RefuseDevZero);

void BM_RefuseFifo(benchmark::State& state) {
    const auto fifo = scratch() / "fifo";
    std::filesystem::remove(fifo);
    mkfifo(fifo.c_str(), 0600);
    refuse(state, fifo);
}
BENCHMARK(BM_RefuseFifo);

void BM_RefuseSparseFileOverTheLimit(benchmark::State& state) {
    const auto huge = scratch() / "huge.txt";
    { qv::write_file_atomic(huge, "TO:x\r\n"); }
    std::filesystem::resize_file(huge, qv::max_file_bytes + 1);
    refuse(state, huge);
}
BENCHMARK(BM_RefuseSparseFileOverTheLimit);

// Arg 0: a plain file, replaced by a rename; arg 1: a file with a second hard link, written in
// place after its old bytes are copied aside.
void BM_Save100MB(benchmark::State& state) {
    const auto mail = scratch() / "mail.txt";
    const auto link = scratch() / "link.txt";
    const std::string body(100u << 20, 'm');
    std::filesystem::remove(link);
    qv::write_file_atomic(mail, body);
    if (state.range(0) == 1) std::filesystem::create_hard_link(mail, link);
    for (auto _ : state)
        if (!qv::write_file_atomic(mail, body)) state.SkipWithError("the save failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
    std::filesystem::remove(link);
}
BENCHMARK(BM_Save100MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
