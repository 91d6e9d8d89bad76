// reformat_width and Centering's count on generated mail texts. Bytes per second are counted
// in the text's code page 932 size, the size of the mail file, so the figures compare with
// tools that work on the file. The conversions that reflow_file adds are measured beside them.
#include "formats/plain_text.h"
#include "encoding/cp932.h"
#include "text/centering.h"
#include "text/reformat_width.h"
#include "text/reformat_width_stream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds mail-like texts from small word lists and times the library's reflow, counting,
// conversion and streaming calls on them. Each text is generated once, on first use, measured in
// code page 932 bytes and kept in a static that every benchmark of that text shares. Benchmarks
// fetch their text before the timed loop, so generation never counts, and multiply its measured
// size by the iterations to get bytes per second. Fixed random seeds make every run measure the
// same texts.
constexpr size_t file_bytes = 20 * 1000 * 1000;  // each generated text is about this big as a file

const std::vector<std::u16string> ascii_words = {u"the ", u"mail ", u"arrives ", u"at ", u"noon", u", ", u"and ",
                                                 u"a ", u"reply ", u"follows. ", u"OK ", u"1998/03/14 "};
const std::vector<std::u16string> japanese_words = {u"今日は", u"メールを", u"書きます", u"。", u"、", u"漢字",
                                                    u"ありがとう", u"ございました", u"「返事」", u"東京"};
// Half-width katakana take one byte each in code page 932, against two for the characters of the
// Japanese list.
const std::vector<std::u16string> katakana_words = {u"ｶﾀｶﾅ", u"ﾒｰﾙ", u"ﾃｽﾄ "};

enum class kind { ascii, japanese, mixed };

// Words of the kind until the line holds about `columns` columns.
std::u16string make_line(std::mt19937& rng, kind k, int columns) {
    std::u16string line;
    int used = 0;
    while (used < columns) {
        const std::vector<std::u16string>* words = &ascii_words;
        if (k == kind::japanese) {
            words = &japanese_words;
        } else if (k == kind::mixed) {
            int r = static_cast<int>(rng() % 10);
            // Per word, 0 to 4 picks Japanese (half), 5 katakana (a tenth) and 6 to 9 ASCII (four
            // tenths).
            words = r < 5 ? &japanese_words : r < 6 ? &katakana_words : &ascii_words;
        }
        const std::u16string& w = (*words)[rng() % words->size()];
        line += w;
        used += static_cast<int>(qv::encode_cp932(w).size());
    }
    return line;
}

// Lines of min_columns..max_columns columns; `quote_percent` of them start with ">" or "＞".
std::u16string make_text(kind k, int min_columns, int max_columns, int quote_percent) {
    std::mt19937 rng(1998);
    std::vector<std::u16string> lines;  // a pool, repeated: building 20 MB word by word is slow
    for (int i = 0; i < 2000; ++i) {
        std::u16string line;
        if (static_cast<int>(rng() % 100) < quote_percent) line = rng() % 2 ? u">" : u"＞";
        // The + 1 makes max_columns reachable: for 20 and 200 the remainder runs from 0 to 180. A
        // quote mark comes on top of this width.
        line += make_line(rng, k, min_columns + static_cast<int>(rng() % (max_columns - min_columns + 1)));
        lines.push_back(line + u"\r\n");
    }
    std::u16string text;
    size_t bytes = 0;
    for (size_t i = 0; bytes < file_bytes; i = (i + 1) % lines.size()) {
        text += lines[i];
        // One and a half bytes per character is low for pure Japanese: 38 full-width characters
        // and the line end count as 60 bytes but encode to 78, so that text comes out well over
        // file_bytes.
        bytes += lines[i].size() + (k == kind::ascii ? 0 : lines[i].size() / 2);  // near enough; make_sample measures
    }
    return text;
}

// One line with no line end anywhere: a pool of about 100000 columns, repeated whole until the
// measured bytes reach file_bytes.
std::u16string make_huge_line() {
    std::mt19937 rng(2000);
    std::u16string pool = make_line(rng, kind::mixed, 100000);
    const size_t pool_bytes = qv::encode_cp932(pool).size();
    std::u16string text;
    for (size_t bytes = 0; bytes < file_bytes; bytes += pool_bytes) text += pool;
    return text;
}

struct sample {
    std::u16string text;
    int64_t file_size;
};

sample make_sample(std::u16string text) {
    // The size has to be taken before the text is moved into the result.
    int64_t size = static_cast<int64_t>(qv::encode_cp932(text).size());
    return {std::move(text), size};
}

const sample& ascii_lines() {
    static const sample s = make_sample(make_text(kind::ascii, 20, 200, 0));
    return s;
}
const sample& japanese_lines() {
    static const sample s = make_sample(make_text(kind::japanese, 20, 200, 0));
    return s;
}
const sample& mixed_lines() {
    static const sample s = make_sample(make_text(kind::mixed, 20, 200, 12));
    return s;
}
// The widest line possible here is 19 columns (7 used, then a word of 12), so none reaches the
// width of 60 this text is run with.
const sample& short_lines() {
    static const sample s = make_sample(make_text(kind::mixed, 1, 8, 0));
    return s;
}
const sample& huge_line() {
    static const sample s = make_sample(make_huge_line());
    return s;
}

void run_reformat(benchmark::State& state, const sample& s) {
    // The width comes from the Arg of the registration, so each benchmark that runs through here
    // needs one.
    const int W = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::u16string out = qv::reformat_width(s.text, W);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * s.file_size);
    state.counters["file_MB"] = static_cast<double>(s.file_size) / 1e6;
}

void BM_reformat_width_ascii_lines(benchmark::State& state) { run_reformat(state, ascii_lines()); }
void BM_reformat_width_japanese_lines(benchmark::State& state) { run_reformat(state, japanese_lines()); }
void BM_reformat_width_mixed_lines(benchmark::State& state) { run_reformat(state, mixed_lines()); }
void BM_reformat_width_short_lines(benchmark::State& state) { run_reformat(state, short_lines()); }
void BM_reformat_width_huge_line(benchmark::State& state) { run_reformat(state, huge_line()); }

void BM_centering_width_mixed(benchmark::State& state) {
    const sample& s = mixed_lines();
    for (auto _ : state) benchmark::DoNotOptimize(qv::centering_width(s.text));
    state.SetBytesProcessed(state.iterations() * s.file_size);
}

// What reflow_file does around reformat_width, on the same mixed text.
void BM_decode_cp932_mixed(benchmark::State& state) {
    const sample& s = mixed_lines();
    // Static because the library may call this function several times while it settles the
    // iteration count; the text is encoded only once.
    static const std::string bytes = qv::encode_cp932(s.text);
    for (auto _ : state) {
        std::u16string text = qv::decode_cp932(bytes);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * s.file_size);
}

void BM_plain_text_mixed(benchmark::State& state) {
    const sample& s = mixed_lines();
    for (auto _ : state) {
        std::u16string text = qv::plain_text(s.text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * s.file_size);
}

void BM_encode_cp932_mixed(benchmark::State& state) {
    const sample& s = mixed_lines();
    for (auto _ : state) {
        std::string bytes = qv::encode_cp932(s.text);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * s.file_size);
}

// What reflow_file does with the file's bytes, minus reading and writing: parts of 256 KiB
// through reformat_width_stream.
void BM_reformat_width_stream_mixed(benchmark::State& state) {
    const sample& s = mixed_lines();
    static const std::string bytes = qv::encode_cp932(s.text);
    for (auto _ : state) {
        // A fresh stream and read position for each iteration, so every pass covers the whole
        // file.
        qv::reformat_width_stream stream(60);
        size_t pos = 0, written = 0;
        stream.run(
            256 * 1024,
            [&](char* buffer, size_t size) {
                // At the end of the bytes this gives 0, which run takes as the end of the input.
                size_t n = std::min(size, bytes.size() - pos);
                std::memcpy(buffer, bytes.data() + pos, n);
                pos += n;
                return n;
            },
            [&](std::string_view out) {
                written += out.size();
                // Returning false would make run stop early.
                return true;
            });
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(state.iterations() * s.file_size);
}

}  // namespace

BENCHMARK(BM_reformat_width_stream_mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reformat_width_ascii_lines)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reformat_width_japanese_lines)->Arg(60)->Unit(benchmark::kMillisecond);
// Width 10 forces breaks in most lines, while 32767 lies beyond them all: 199 columns, a last word
// of 12 and a full-width quote mark make 213 at most.
BENCHMARK(BM_reformat_width_mixed_lines)->Arg(10)->Arg(60)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reformat_width_short_lines)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reformat_width_huge_line)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_centering_width_mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_decode_cp932_mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_text_mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_encode_cp932_mixed)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
