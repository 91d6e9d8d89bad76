// The file formats on generated texts: code page 932 through our tables beside iconv on the
// same bytes, the mail parser and builder, and the three support-file readers. Bytes per
// second are counted in the file's code page 932 size, so every figure compares with iconv's.
// Arguments pick the text: 0 Japanese, 1 half-width katakana, 2 ASCII mixed with Japanese.
#include "formats/addr_book_file.h"
#include "formats/hot_strings_file.h"
#include "formats/mail_file.h"
#include "formats/settings_file.h"
#include "encoding/cp932.h"
#include "encoding/text_encoding.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t mail_file_bytes = 50 * 1000 * 1000;
constexpr size_t worst_file_bytes = 10 * 1000 * 1000;

// Only characters that iconv's CP932 maps the same way as ours, so both decode to equal texts.
const std::vector<std::u16string> japanese_words = {u"今日は", u"メールを", u"書きます", u"。", u"、", u"漢字",
                                                    u"ありがとう", u"ございました", u"「返事」", u"東京", u"　"};
const std::vector<std::u16string> katakana_words = {u"ｶﾀｶﾅ", u"ﾒｰﾙ", u"ﾃｽﾄ", u"ｱﾘｶﾞﾄｳ", u"｡", u"､", u" "};
const std::vector<std::u16string> ascii_words = {u"the ", u"mail ", u"arrives ", u"at ", u"noon", u", ", u"and ",
                                                 u"a ", u"reply ", u"follows. ", u"OK ", u"1998/03/14 "};

enum class kind { japanese, katakana, mixed };

const char* kind_name(kind k) {
    switch (k) {
    case kind::japanese: return "japanese";
    case kind::katakana: return "katakana";
    case kind::mixed: return "ascii_mixed";
    }
    return "";
}

std::u16string make_line(std::mt19937& rng, kind k, size_t bytes) {
    std::u16string line;
    size_t used = 0;
    while (used < bytes) {
        const std::vector<std::u16string>* words = &japanese_words;
        if (k == kind::katakana) words = &katakana_words;
        else if (k == kind::mixed) words = rng() % 5 == 0 ? &japanese_words : &ascii_words;
        const std::u16string& w = (*words)[rng() % words->size()];
        line += w;
        used += qv::encode_cp932(w).size();
    }
    return line;
}

// Lines of 20 to 200 bytes, CR LF after each, from a pool repeated until the text holds about
// `bytes` bytes in code page 932.
std::u16string make_text(kind k, size_t bytes, unsigned seed = 1998) {
    std::mt19937 rng(seed);
    std::vector<std::u16string> pool;
    std::vector<size_t> pool_bytes;
    for (int i = 0; i < 2000; ++i) {
        pool.push_back(make_line(rng, k, 20 + rng() % 181) + u"\r\n");
        pool_bytes.push_back(qv::encode_cp932(pool.back()).size());
    }
    std::u16string text;
    for (size_t used = 0, i = 0; used < bytes; i = (i + 1) % pool.size()) {
        text += pool[i];
        used += pool_bytes[i];
    }
    return text;
}

struct sample {
    std::u16string text;
    std::string bytes;  // the text in code page 932
};

sample make_sample(std::u16string text) {
    std::string bytes = qv::encode_cp932(text);
    return {std::move(text), std::move(bytes)};
}

const sample& text_of(kind k) {
    static const sample samples[] = {make_sample(make_text(kind::japanese, mail_file_bytes)),
                                     make_sample(make_text(kind::katakana, mail_file_bytes)),
                                     make_sample(make_text(kind::mixed, mail_file_bytes))};
    return samples[static_cast<int>(k)];
}

kind kind_arg(benchmark::State& state) {
    kind k = static_cast<kind>(state.range(0));
    state.SetLabel(kind_name(k));
    return k;
}

void count_bytes(benchmark::State& state, size_t file_bytes) {
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file_bytes));
    state.counters["file_MB"] = static_cast<double>(file_bytes) / 1e6;
}

// --- Code page 932 -------------------------------------------------------------------------

void BM_decode_cp932(benchmark::State& state) {
    const sample& s = text_of(kind_arg(state));
    for (auto _ : state) {
        std::u16string text = qv::decode_cp932(s.bytes);
        benchmark::DoNotOptimize(text.data());
    }
    count_bytes(state, s.bytes.size());
}

// A text file read in the encoding it is in: the same code page 932 bytes, through the rule that
// first tries UTF-8 and EUC-JP on them; and the text as UTF-8.
void BM_decode_text_file(benchmark::State& state) {
    const sample& s = text_of(kind_arg(state));
    for (auto _ : state) {
        qv::decoded_file file = qv::decode_text_file(s.bytes);
        benchmark::DoNotOptimize(file.text.data());
    }
    count_bytes(state, s.bytes.size());
}

void BM_decode_text_file_utf8(benchmark::State& state) {
    const sample& s = text_of(kind_arg(state));
    std::string utf8;
    for (char16_t c : s.text) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | c >> 12);
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    for (auto _ : state) {
        qv::decoded_file file = qv::decode_text_file(utf8);
        benchmark::DoNotOptimize(file.text.data());
    }
    count_bytes(state, utf8.size());
}

// Into a buffer used again, as iconv below is given one.
void BM_append_decoded_cp932(benchmark::State& state) {
    const sample& s = text_of(kind_arg(state));
    std::u16string out;
    out.reserve(s.bytes.size());
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(qv::append_decoded_cp932(out, s.bytes));
        benchmark::DoNotOptimize(out.data());
    }
    count_bytes(state, s.bytes.size());
}

void BM_encode_cp932(benchmark::State& state) {
    const sample& s = text_of(kind_arg(state));
    for (auto _ : state) {
        std::string bytes = qv::encode_cp932(s.text);
        benchmark::DoNotOptimize(bytes.data());
    }
    count_bytes(state, s.bytes.size());
}

void BM_append_encoded_cp932(benchmark::State& state) {
    const sample& s = text_of(kind_arg(state));
    std::string out;
    out.reserve(s.bytes.size());
    for (auto _ : state) {
        out.clear();
        qv::append_encoded_cp932(out, s.text);
        benchmark::DoNotOptimize(out.data());
    }
    count_bytes(state, s.bytes.size());
}

// The whole input in one iconv() call into a buffer allocated once; gives the bytes written, or
// -1 when iconv stopped before the end.
long iconv_once(iconv_t cd, const char* in, size_t in_size, char* out, size_t out_size) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in_ptr = const_cast<char*>(in);
    char* out_ptr = out;
    size_t in_left = in_size, out_left = out_size;
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1) || in_left != 0) return -1;
    return static_cast<long>(out_ptr - out);
}

void BM_iconv_decode(benchmark::State& state) {
    const sample& s = text_of(kind_arg(state));
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv has no CP932");
        return;
    }
    std::u16string out(s.bytes.size(), u'\0');
    long written = 0;
    for (auto _ : state) {
        written = iconv_once(cd, s.bytes.data(), s.bytes.size(), reinterpret_cast<char*>(out.data()),
                             out.size() * sizeof(char16_t));
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(cd);
    if (written < 0) {
        state.SkipWithError("iconv stopped before the end");
        return;
    }
    out.resize(static_cast<size_t>(written) / sizeof(char16_t));
    // Both sides must have done the same work for the figures to compare.
    state.counters["same_text_as_ours"] = out == s.text ? 1 : 0;
    count_bytes(state, s.bytes.size());
}

void BM_iconv_encode(benchmark::State& state) {
    const sample& s = text_of(kind_arg(state));
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv has no CP932");
        return;
    }
    std::string out(s.text.size() * 2, '\0');
    long written = 0;
    for (auto _ : state) {
        written = iconv_once(cd, reinterpret_cast<const char*>(s.text.data()), s.text.size() * sizeof(char16_t),
                             out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(cd);
    if (written < 0) {
        state.SkipWithError("iconv stopped before the end");
        return;
    }
    out.resize(static_cast<size_t>(written));
    state.counters["same_bytes_as_ours"] = out == s.bytes ? 1 : 0;
    count_bytes(state, s.bytes.size());
}

// --- The mail file ---------------------------------------------------------------------------

const qv::MailHeader header = {u"ID0001", u"件名のテスト", u"差出人"};

const std::string& mail_file_of(kind k) {
    static std::string files[3];
    std::string& f = files[static_cast<int>(k)];
    if (f.empty()) f = qv::mail_bytes(header, text_of(k).text, u"/POST");
    return f;
}

// What opening a mail does with the file's bytes.
void BM_read_mail_text(benchmark::State& state) {
    const std::string& file = mail_file_of(kind_arg(state));
    for (auto _ : state) {
        qv::ParsedMail mail = qv::parse_mail(qv::decode_cp932(file));
        benchmark::DoNotOptimize(mail.body.data());
    }
    count_bytes(state, file.size());
}

void BM_parse_mail(benchmark::State& state) {
    const std::string& file = mail_file_of(kind_arg(state));
    const std::u16string text = qv::decode_cp932(file);
    for (auto _ : state) {
        qv::ParsedMail mail = qv::parse_mail(text);
        benchmark::DoNotOptimize(mail.body.data());
    }
    count_bytes(state, file.size());
}

void BM_mail_bytes(benchmark::State& state) {
    const kind k = kind_arg(state);
    const std::u16string& body = text_of(k).text;
    for (auto _ : state) {
        std::string bytes = qv::mail_bytes(header, body, u"/POST");
        benchmark::DoNotOptimize(bytes.data());
    }
    count_bytes(state, mail_file_of(k).size());
}

// --- The support files -------------------------------------------------------------------------
// Arguments: 0 a full file of its kind, 1 about 10 MB of lines, 2 one line of about 10 MB.

enum class support_case { realistic, many_lines, one_line };

const char* case_name(support_case c) {
    switch (c) {
    case support_case::realistic: return "realistic";
    case support_case::many_lines: return "10MB_of_lines";
    case support_case::one_line: return "10MB_one_line";
    }
    return "";
}

support_case case_arg(benchmark::State& state) {
    support_case c = static_cast<support_case>(state.range(0));
    state.SetLabel(case_name(c));
    return c;
}

std::string quoted_field(std::u16string_view value) {
    std::string out = "\"";
    qv::append_encoded_cp932(out, value);
    out += '"';
    return out;
}

// 512 records, the most the book holds; beyond that, lines the book keeps unread.
std::string addr_book_file(support_case c) {
    std::mt19937 rng(512);
    auto record = [&](int i) {
        std::u16string id = u"ID" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"0" +
                            std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        return quoted_field(id) + "," + quoted_field(make_line(rng, kind::mixed, 10 + rng() % 30)) + "\r\n";
    };
    std::string out;
    if (c == support_case::realistic) {
        for (int i = 1; i <= 512; ++i) out += record(i);
    } else if (c == support_case::many_lines) {
        while (out.size() < worst_file_bytes) out += record(static_cast<int>(out.size() % 1000));
    } else {
        out = quoted_field(u"ID0001") + "," + quoted_field(make_line(rng, kind::japanese, worst_file_bytes)) + "\r\n";
    }
    return out;
}

// 512 fixed strings, one a line, the most the store holds; the worst cases are mostly lines the
// store keeps unread, and one line of 10 MB.
std::string hot_strings_file(support_case c) {
    std::mt19937 rng(513);
    std::string out;
    if (c == support_case::realistic) {
        for (int i = 1; i <= 512; ++i) out += quoted_field(make_line(rng, kind::mixed, 10 + rng() % 60)) + "\r\n";
    } else if (c == support_case::many_lines) {
        while (out.size() < worst_file_bytes) out += quoted_field(make_line(rng, kind::mixed, 10 + rng() % 60)) + "\r\n";
    } else {
        out = quoted_field(make_line(rng, kind::japanese, worst_file_bytes)) + "\r\n";
    }
    return out;
}

// Fourteen lines; the worst case holds a footer of about 10 MB on one line.
std::string settings_file(support_case c) {
    qv::Settings s = qv::default_settings(u"C:\\WINDOWS");
    s.data_folder = u"C:\\メール\\送信済み";
    if (c != support_case::realistic) s.footer = make_text(kind::japanese, worst_file_bytes).substr(0, 5'000'000);
    for (char16_t& ch : s.footer)
        if (ch == u'\r' || ch == u'\n') ch = u'　';
    return qv::settings_bytes(s);
}

void BM_read_addr_book(benchmark::State& state) {
    const std::string file = addr_book_file(case_arg(state));
    for (auto _ : state) {
        qv::AddrBook book = qv::read_addr_book(file);
        benchmark::DoNotOptimize(book.addr_count);
    }
    state.counters["entries"] = static_cast<double>(qv::read_addr_book(file).addr_count);
    count_bytes(state, file.size());
}

void BM_read_hot_strings(benchmark::State& state) {
    const std::string file = hot_strings_file(case_arg(state));
    for (auto _ : state) {
        qv::HotStrings store = qv::read_hot_strings(file);
        benchmark::DoNotOptimize(store.hot_count);
    }
    state.counters["entries"] = static_cast<double>(qv::read_hot_strings(file).hot_count);
    count_bytes(state, file.size());
}

// As load_settings reads the file: decoded whole, then parsed.
void BM_parse_settings(benchmark::State& state) {
    const std::string file = settings_file(case_arg(state));
    for (auto _ : state) {
        std::optional<qv::Settings> s = qv::parse_settings(qv::decode_cp932(file));
        benchmark::DoNotOptimize(s);
    }
    state.counters["parsed"] = qv::parse_settings(qv::decode_cp932(file)) ? 1 : 0;
    count_bytes(state, file.size());
}

}  // namespace

// Each conversion beside iconv on the same text, one text after another.
BENCHMARK(BM_decode_cp932)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_append_decoded_cp932)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_decode_text_file)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_decode_text_file_utf8)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_iconv_decode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_encode_cp932)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_append_encoded_cp932)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_iconv_encode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_mail_text)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_parse_mail)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mail_bytes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_addr_book)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_read_hot_strings)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_parse_settings)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
