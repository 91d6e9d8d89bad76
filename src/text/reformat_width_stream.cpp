#include "text/reformat_width_stream.h"

#include "encoding/cp932.h"
#include "encoding/utf16.h"
#include "text/line_break_rules.h"
#include "text/reformat_width.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace qv {
namespace {

// NOTE: in code page 932 a character's columns are its bytes: Width counts two columns for a
// character written in two bytes and one for every other, and a bad byte, kept as it is, takes
// one (the fast reading below checks this against width_columns once). So where the bytes are
// plain, the rule needs only where characters begin, and the bytes are copied through; where
// they are not, the line's rest is decoded and goes through the rule of reformat_width itself.

const unsigned char* find_line_end(const unsigned char* p, const unsigned char* end) {
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    while (p < end && *p != '\r' && *p != '\n') ++p;
    return p;
}

// The line-break class of the character that begins at byte k of a line of n bytes; `other`
// past the end and for a bad byte.
break_class byte_break_class(const cp932_byte_map& map, const unsigned char* p, size_t n, size_t k) {
    if (k >= n) return break_class::other;
    const unsigned char b = p[k];
    if (b < 0x80) return line_break_class(b);
    const std::uint8_t kind = map.kinds[b];
    if (kind == cp932_byte_map::single) return line_break_class(map.singles[b]);
    if (kind == cp932_byte_map::lead && k + 1 < n) {
        const char16_t c = map.pair_char(b, p[k + 1]);
        if (c != 0) return line_break_class(c);
    }
    return break_class::other;
}

// Whether a line whose first bytes are these (at least two, or all the line has) is a quote
// line, by Width's own test on its first character. Asked of every line, so the bytes that may
// begin one are found once.
bool starts_quote_line(const cp932_byte_map& map, const unsigned char* p, size_t n) {
    enum : std::uint8_t { never, single_quote, lead_of_one };
    static const std::array<std::uint8_t, 256> first = [&] {
        std::array<std::uint8_t, 256> t{};
        for (unsigned b = 0; b < 256; ++b) {
            if (map.kinds[b] == cp932_byte_map::single) {
                const char16_t c = map.singles[b];
                t[b] = is_quote_line(std::u16string_view(&c, 1)) ? single_quote : never;
            } else if (map.kinds[b] == cp932_byte_map::lead) {
                for (unsigned trail = 0; trail < 256; ++trail) {
                    const char16_t c = map.pair_char(static_cast<unsigned char>(b), static_cast<unsigned char>(trail));
                    if (c != 0 && is_quote_line(std::u16string_view(&c, 1))) t[b] = lead_of_one;
                }
            }
        }
        return t;
    }();
    if (n == 0 || first[p[0]] == never) return false;
    if (first[p[0]] == single_quote) return true;
    const char16_t c = n > 1 ? map.pair_char(p[0], p[1]) : 0;
    return c != 0 && is_quote_line(std::u16string_view(&c, 1));
}

// Appends bytes [from, from + n) and, with `line_end`, CR LF. Where the bytes may be read past
// the piece, sixteen at a time: the output always has room past its end for that.
inline void put(char*& out, const unsigned char* from, size_t n, const unsigned char* readable_end, bool line_end) {
#ifdef __SSE2__
    if (static_cast<size_t>(readable_end - from) >= ((n + 15) & ~size_t{15})) {
        for (size_t k = 0; k < n; k += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
    } else
#endif
    {
        std::memcpy(out, from, n);
    }
    out += n;
    if (line_end) {
        out[0] = '\r';
        out[1] = '\n';
        out += 2;
    }
}

// The most output that n bytes of input give: a byte is followed by at most one line break
// (a lone CR or LF becomes two bytes), and the end of the input adds at most two; with room
// for put's sixteen-byte stores.
size_t most_output(size_t n) { return 3 * n + 4 + 32; }

#ifdef __SSE2__
// The fast reading of a line: every byte of the lead range (0x81..0x9F, 0xE0..0xFC) that starts a
// character starts a pair, and every other byte is a character of its own or the second byte of
// a pair. So a run of lead-range bytes decides its own pairs: from the run's first byte, every
// second one leads. Where the bytes of a line are marked sixty-four at a time, the pairs come
// out of a few additions, and the line only needs each pair checked against a bit table.
struct fast_reading {
    bool usable = false;                // the code page has the ranges assumed here
    std::vector<std::uint64_t> plain;   // a bit for each byte pair that is a character written as is
    bool full_rows = false;             // every trail byte of the leads mark64 calls full gives such a pair
    bool kana_rows = false;             // so do the kana and punctuation pairs mark64 names
    bool avx2 = __builtin_cpu_supports("avx2");
    fast_reading() {
        const cp932_byte_map& map = cp932_bytes();
        usable = true;
        for (int b = 0; b < 256; ++b) {
            const bool lead_range = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            const bool bad_range = b == 0x80 || b == 0xA0 || b >= 0xFD;
            usable = usable && lead_range == (map.kinds[b] == cp932_byte_map::lead) &&
                     bad_range == (map.kinds[b] == cp932_byte_map::bad);
        }
        // Width's own columns, character by character, must be the bytes for the pieces to be
        // found on the bytes alone.
        for (unsigned b = 0; b < 256; ++b) {
            if (map.kinds[b] == cp932_byte_map::single) usable = usable && width_columns(map.singles[b]) == 1;
            if (map.kinds[b] == cp932_byte_map::bad) usable = usable && width_columns(kept_byte_unit(b)) == 1;
        }
        plain.assign(65536 / 64, 0);
        for (unsigned l = 0; l < 256; ++l) {
            if (map.kinds[l] != cp932_byte_map::lead) continue;
            for (unsigned t = 0; t < 256; ++t) {
                const unsigned code = l << 8 | t;
                const char16_t c = map.pair_char(static_cast<unsigned char>(l), static_cast<unsigned char>(t));
                usable = usable && (c == 0 || width_columns(c) == 2);
                if (map.pair_code(static_cast<unsigned char>(l), static_cast<unsigned char>(t)) == code)
                    plain[code >> 6] |= std::uint64_t{1} << (code & 63);
            }
        }
        full_rows = true;
        for (unsigned l = 0; l < 256; ++l) {
            if (!((l >= 0x89 && l <= 0x97) || (l >= 0x99 && l <= 0x9F) || (l >= 0xE0 && l <= 0xE9))) continue;
            for (unsigned t = 0; t < 256; ++t) {
                const unsigned code = l << 8 | t;
                const bool trail = (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC);
                full_rows = full_rows && trail == (plain[code >> 6] >> (code & 63) & 1);
            }
        }
        kana_rows = true;
        const auto all_plain = [&](unsigned l, unsigned from, unsigned to) {
            for (unsigned t = from; t <= to; ++t)
                kana_rows = kana_rows && (plain[(l << 8 | t) >> 6] >> ((l << 8 | t) & 63) & 1);
        };
        all_plain(0x81, 0x40, 0x7E);
        all_plain(0x81, 0x80, 0xAC);
        all_plain(0x82, 0x9F, 0xF1);
        all_plain(0x83, 0x40, 0x7E);
        all_plain(0x83, 0x80, 0x96);
    }
};

std::atomic<bool> avx2_allowed{true};

const fast_reading& fast() {
    static const fast_reading f;
    return f;
}

std::uint64_t bits16(__m128i m) { return static_cast<std::uint16_t>(_mm_movemask_epi8(m)); }

// Among the 64 bytes at p (which may read p[64]): lead-range bytes, bad bytes, line ends, and
// the bytes that lead a pair known to be a character written as is by its trail byte alone
// (when the tables say so): a lead of the full kanji rows 0x89..0x97, 0x99..0x9F and
// 0xE0..0xE9 before any trail byte (0x40..0x7E, 0x80..0xFC), 0x81 before 0x40..0x7E or
// 0x80..0xAC, 0x82 before the hiragana 0x9F..0xF1, 0x83 before the katakana 0x40..0x7E or
// 0x80..0x96. In signed bytes: 0x81..0x9F is -127..-97, 0xE0..0xFC is -32..-4, 0x80 is -128,
// 0xA0 is -96, 0xFD..0xFF is -3..-1.
#define QV_MARK_BODY(in, is, any, both, bits)                                                             \
    lead |= bits(any(in(x, -127, -97), in(x, -32, -4))) << at;                                            \
    bad |= bits(any(any(is(x, 0x80), is(x, 0xA0)), in(x, -3, -1))) << at;                                 \
    line_ends |= bits(any(is(x, '\r'), is(x, '\n'))) << at;                                             \
    {                                                                                                      \
        const auto ascii_trail = in(next, 0x40, 0x7E);                                                     \
        const auto trail = any(ascii_trail, in(next, -128, -4));                                           \
        const auto full_rows = any(any(in(x, -119, -105), in(x, -103, -97)), in(x, -32, -23));             \
        known |= bits(any(any(both(full_rows, trail), both(is(x, 0x81), any(ascii_trail, in(next, -128, -84)))), \
                          any(both(is(x, 0x82), in(next, -97, -15)),                                       \
                              both(is(x, 0x83), any(ascii_trail, in(next, -128, -106))))))                 \
                 << at;                                                                                    \
    }

// What the markers find in one block of sixty-four bytes, a bit for each byte.
struct block_marks {
    std::uint64_t lead, bad, known, line_ends;
};

// Marks `blocks` blocks of sixty-four bytes from p; one call for many blocks, so that the
// constants are set up once.
void mark64(const unsigned char* p, size_t blocks, block_marks* marks) {
    const auto in = [](__m128i v, int from, int to) {  // signed from..to; every byte is -128 or more
        const __m128i below = _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(to + 1)));
        return from == -128 ? below : _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(from - 1))), below);
    };
    const auto is = [](__m128i v, int value) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(value))); };
    const auto any = [](__m128i a, __m128i b) { return _mm_or_si128(a, b); };
    const auto both = [](__m128i a, __m128i b) { return _mm_and_si128(a, b); };
    for (size_t block = 0; block < blocks; ++block, p += 64) {
        std::uint64_t lead = 0, bad = 0, known = 0, line_ends = 0;
        for (int k = 0; k < 4; ++k) {
            const int at = 16 * k;
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1));
            QV_MARK_BODY(in, is, any, both, bits16)
        }
        marks[block] = {lead, bad, known, line_ends};
    }
}

// mark64 thirty-two bytes at a time, where the processor has AVX2.
// NOTE: its helpers are inlined, so no 256-bit value crosses a call; GCC warns all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
__attribute__((target("avx2"))) void mark64_avx2(const unsigned char* p, size_t blocks, block_marks* marks) {
    const auto in = [](__m256i v, int from, int to) __attribute__((target("avx2"))) {
        const __m256i below = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(to + 1)), v);
        return from == -128 ? below
                            : _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(static_cast<char>(from - 1))), below);
    };
    const auto is = [](__m256i v, int value) __attribute__((target("avx2"))) {
        return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(value)));
    };
    const auto any = [](__m256i a, __m256i b) __attribute__((target("avx2"))) { return _mm256_or_si256(a, b); };
    const auto both = [](__m256i a, __m256i b) __attribute__((target("avx2"))) { return _mm256_and_si256(a, b); };
    const auto bits = [](__m256i m) __attribute__((target("avx2"))) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(m)));
    };
    for (size_t block = 0; block < blocks; ++block, p += 64) {
        std::uint64_t lead = 0, bad = 0, known = 0, line_ends = 0;
        for (int k = 0; k < 2; ++k) {
            const int at = 32 * k;
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
            const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at + 1));
            QV_MARK_BODY(in, is, any, both, bits)
        }
        marks[block] = {lead, bad, known, line_ends};
    }
}
#pragma GCC diagnostic pop
#undef QV_MARK_BODY

using marker = void (*)(const unsigned char*, size_t, block_marks*);

// The first marked place at or after `from` in a bit field of `n` places; n when none.
size_t next_marked(const std::vector<std::uint64_t>& bits, size_t from, size_t n) {
    size_t w = from >> 6;
    std::uint64_t m = bits[w] & (~std::uint64_t{0} << (from & 63));
    const size_t words = n / 64 + 1;
    while (m == 0) {
        if (++w == words) return n;
        m = bits[w];
    }
    return std::min(n, w * 64 + static_cast<size_t>(__builtin_ctzll(m)));
}

// Marks in `trails` the second byte of every pair in a run of whole lines, and every line end
// in `ends`. It notes in `suspects`, in order, each place where the fast reading does not hold
// (a pair that is no character or has two codes, a bad byte, a lead byte at the end), the first
// of each line only, so that a long line of garbage takes no more memory than its marks: the
// lines that hold one are read byte by byte.
template <marker mark>
void mark_lines(const fast_reading& f, const unsigned char* p, size_t n, std::vector<std::uint64_t>& trails,
                std::vector<std::uint64_t>& ends, std::vector<size_t>& suspects) {
    constexpr std::uint64_t even = 0x5555555555555555u;
    const size_t words = n / 64 + 1;
    if (trails.size() < words) trails.resize(words);
    if (ends.size() < words) ends.resize(words);
    suspects.clear();
    size_t last_suspect = 0;
    std::uint64_t trail_in = 0;
    alignas(16) unsigned char tail[80];
    // The markers read one byte past the sixty-four: the last blocks are copied out first.
    const size_t full_blocks = n > 64 ? (n - 65) / 64 + 1 : 0;
    constexpr size_t span = 64;
    block_marks marks[span];
    for (size_t w = 0; w < words; ++w) {
        const size_t base = w * 64;
        std::uint64_t inside = ~std::uint64_t{0};
        if (w % span == 0) {
            const size_t count = std::min(span, words - w);
            const size_t full = w < full_blocks ? std::min(count, full_blocks - w) : 0;
            if (full > 0) mark(p + base, full, marks);
            for (size_t k = full; k < count; ++k) {
                std::memset(tail, 0, sizeof tail);
                std::memcpy(tail, p + base + 64 * k, n - base - 64 * k);
                mark(tail, 1, marks + k);
            }
        }
        if (n - base < 64) inside = (std::uint64_t{1} << (n - base)) - 1;
        const block_marks& marked = marks[w % span];
        std::uint64_t lead = marked.lead;
        const std::uint64_t bad_bytes = marked.bad, known_pairs = marked.known, line_ends = marked.line_ends;
        lead &= inside & ~trail_in;
        const std::uint64_t starts = lead & ~(lead << 1);
        const std::uint64_t sum = lead + (starts & even);
        const std::uint64_t pairs = ((lead & ~sum) & even) | ((lead & sum) & ~even);
        const std::uint64_t trail = pairs << 1 | trail_in;
        trails[w] = trail;
        ends[w] = line_ends & inside;
        trail_in = pairs >> 63;
        std::uint64_t odd = bad_bytes & inside & ~trail;
        if (n > base && n - 1 - base < 64) odd |= pairs & (std::uint64_t{1} << (n - 1 - base));
        // A pair at the word's last byte is known by the byte after the sixty-four, which a
        // tail block holds as 0: no trail byte, so it is looked up.
        const std::uint64_t known = f.full_rows && f.kana_rows ? pairs & known_pairs : 0;
        std::uint64_t all = 1;
        for (std::uint64_t m = pairs & ~known & ~odd; m != 0; m &= m - 1) {
            const size_t j = base + static_cast<size_t>(__builtin_ctzll(m));
            const unsigned code = static_cast<unsigned>(p[j]) << 8 | p[j + 1];
            all &= f.plain[code >> 6] >> (code & 63);
        }
        if ((all & 1) == 0) {
            for (std::uint64_t m = pairs & ~known & ~odd; m != 0; m &= m - 1) {
                const size_t j = base + static_cast<size_t>(__builtin_ctzll(m));
                const unsigned code = static_cast<unsigned>(p[j]) << 8 | p[j + 1];
                if (!(f.plain[code >> 6] >> (code & 63) & 1)) odd |= std::uint64_t{1} << (j - base);
            }
        }
        for (; odd != 0; odd &= odd - 1) {
            const size_t j = base + static_cast<size_t>(__builtin_ctzll(odd));
            if (suspects.empty() || next_marked(ends, last_suspect, j) < j) suspects.push_back(j);
            last_suspect = j;  // each stretch between two suspects is searched for a line end once
        }
    }
}

// A line as the fast reading found it, for ruled_break: `p` and `trails` are the whole part's,
// and the line ends at n.
struct marked_line {
    const cp932_byte_map& map;
    const unsigned char* p;
    size_t n;
    const std::uint64_t* trails;
    bool is_trail(size_t k) const { return trails[k >> 6] >> (k & 63) & 1; }
    size_t before(size_t k) const { return is_trail(k - 1) ? k - 2 : k - 1; }
    break_class class_at(size_t k) const { return byte_break_class(map, p, n, k); }
};

#endif

}  // namespace

reformat_width_stream::reformat_width_stream(int width, bool line_rules)
    : map_(cp932_bytes()), width_(std::max(width, 1)), line_rules_(line_rules) {}

std::size_t reformat_width_stream::take_lines(std::string_view bytes, std::string& out) {
    const size_t at = out.size();
    out.resize(at + most_output(bytes.size()));
    char* o = out.data() + at;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t used = reformat(p, bytes.size(), p + bytes.size(), false, o);
    out.resize(static_cast<size_t>(o - out.data()));
    return used;
}

void reformat_width_stream::finish(std::string_view rest, std::string& out) {
    const size_t at = out.size();
    out.resize(at + most_output(rest.size()));
    char* o = out.data() + at;
    const auto* p = reinterpret_cast<const unsigned char*>(rest.data());
    reformat(p, rest.size(), p + rest.size(), true, o);
    out.resize(static_cast<size_t>(o - out.data()));
}

bool reformat_width_stream::run(std::size_t part, const std::function<std::size_t(char*, std::size_t)>& read,
                                const std::function<bool(std::string_view)>& write) {
    part = std::max<std::size_t>(part, 1);
    // Once this much of an unfinished line is in, at least one of its pieces is certain, so the
    // buffer never needs to grow, however long the line.
    const size_t size = std::max(part, 2 * static_cast<size_t>(width_) + 10);
    // Room past the bytes, so that pieces are copied sixteen bytes at a time.
    constexpr size_t pad = 64;
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[size + pad]());
    const unsigned char* readable_end = buffer.get() + size + pad;
    const size_t write_at = 4 * part;
    // Two runs of output in turn: a writer may still be writing the one before.
    const size_t out_size = write_at + most_output(size);
    const std::unique_ptr<char[]> outs[2] = {std::unique_ptr<char[]>(new char[out_size]),
                                             std::unique_ptr<char[]>(new char[out_size])};
    int turn = 0;
    char* o = outs[turn].get();
    size_t have = 0;  // bytes in the buffer that are not taken yet
    for (;;) {
        const size_t n = read(reinterpret_cast<char*>(buffer.get()) + have, size - have);
        if (n == 0) break;
        have += n;
        const size_t used = reformat(buffer.get(), have, readable_end, false, o);
        std::memmove(buffer.get(), buffer.get() + used, have - used);
        have -= used;
        if (static_cast<size_t>(o - outs[turn].get()) >= write_at) {
            if (!write(std::string_view(outs[turn].get(), static_cast<size_t>(o - outs[turn].get())))) return false;
            turn ^= 1;
            o = outs[turn].get();
        }
    }
    reformat(buffer.get(), have, readable_end, true, o);
    // The last call, with no bytes, lets a writer finish the run before the buffers go.
    return write(std::string_view(outs[turn].get(), static_cast<size_t>(o - outs[turn].get()))) &&
           write(std::string_view());
}

void reformat_width_stream::allow_avx2([[maybe_unused]] bool on) {
#ifdef __SSE2__
    avx2_allowed = on;
#endif
}

// Bytes [0, n) through the rule, up to what later bytes cannot change (everything `at_end`);
// gives how far it took them. Bytes up to `readable_end` may be read.
std::size_t reformat_width_stream::reformat(const unsigned char* p, std::size_t n, const unsigned char* readable_end,
                                            bool at_end, char*& out) {
    // A CR at the very end may be the first half of a CR LF still to come.
    size_t r = n;
    if (!at_end && r > 0 && p[r - 1] == '\r') --r;
    bool marked = false;
#ifdef __SSE2__
    if (const fast_reading& f = fast(); f.usable) {
        if (f.avx2 && avx2_allowed.load(std::memory_order_relaxed))
            mark_lines<mark64_avx2>(f, p, r, trails_, ends_, suspects_);
        else
            mark_lines<mark64>(f, p, r, trails_, ends_, suspects_);
        marked = true;
    }
#endif
    size_t suspect = 0;
    for (size_t s = 0;;) {
        size_t e = 0, q = s;  // the line's end, and the first place in it that needs a closer look
        if (marked) {
            e = next_marked(ends_, s, r);
            while (suspect < suspects_.size() && suspects_[suspect] < s) ++suspect;
            q = suspect < suspects_.size() ? suspects_[suspect] : r;
        } else {
            e = static_cast<size_t>(find_line_end(p + s, p + r) - p);
        }
        const bool complete = e < r || at_end;
        const size_t taken = put_line(p, s, e, complete, q, readable_end, out);
        if (!complete) return taken;
        at_line_start_ = true;
        in_quote_line_ = false;
        if (e == n) return n;
        // Past the line end (CR LF, a lone CR or a lone LF); neither CR nor LF is ever the second
        // byte of a character, so lines are cut apart on the bytes.
        s = e + (p[e] == '\r' && e + 1 < n && p[e + 1] == '\n' ? 2 : 1);
    }
}

// The line, or its rest, at [s, e): the whole of it with its CR LF when `complete`, else what
// is certain of it; gives how far it took the bytes. The bytes are plain before `suspect`.
std::size_t reformat_width_stream::put_line(const unsigned char* p, std::size_t s, std::size_t e, bool complete,
                                            std::size_t suspect, const unsigned char* readable_end, char*& out) {
    const cp932_byte_map& map = map_;
    if (at_line_start_) {
        if (!complete && e - s < 2) return s;  // its first character may not be whole yet
        in_quote_line_ = starts_quote_line(map, p + s, e - s);
        at_line_start_ = false;
    }
    if (in_quote_line_) {
        if (suspect < e) {
            put(out, p + s, suspect - s, readable_end, false);
            return put_decoded(p, suspect, e, complete, out);
        }
        // A pair cut off by the end of the bytes is a suspect, so these bytes are whole characters.
        put(out, p + s, e - s, readable_end, complete);
        return e;
    }
    size_t piece = s;
#ifdef __SSE2__
    // Every piece is found from where its W-th byte falls and copied whole.
    const size_t W = static_cast<size_t>(width_);
    const marked_line line{map, p, e, trails_.data()};
    while (suspect > piece) {
        if (e - piece <= W) {
            if (!complete) return piece;
            if (suspect < e) break;
            put(out, p + piece, e - piece, readable_end, true);
            return e;
        }
        // Of an unfinished line, only a piece that two more bytes follow: the character after
        // it is whole, and the piece is not the line's last.
        if (!complete && e - piece < W + 3) return piece;
        // The piece reaches W columns at piece + W, or W + 1 when a pair straddles it; a piece
        // that ends its line there takes no break after it.
        size_t end = piece + W;
        if (line.is_trail(end)) ++end;
        if (end >= e) {
            if (suspect < e) break;
            put(out, p + piece, e - piece, readable_end, true);
            return e;
        }
        if (suspect <= end + 1) break;
        if (line_rules_) end = ruled_break(line, piece, end);
        put(out, p + piece, end - piece, readable_end, true);
        piece = end;
    }
#endif
    return put_decoded(p, piece, e, complete, out);
}

// The line's rest at [from, e), a character boundary on, decoded and put through
// next_width_piece, the rule itself; the pieces written as the writer writes text.
std::size_t reformat_width_stream::put_decoded(const unsigned char* p, std::size_t from, std::size_t e, bool complete,
                                               char*& out) {
    const cp932_byte_map& map = map_;
    units_.clear();
    unit_bytes_.clear();
    for (size_t i = from; i < e;) {
        const unsigned char b = p[i];
        char16_t c = 0;
        std::uint8_t length = 1;
        if (map.kinds[b] == cp932_byte_map::single) {
            c = map.singles[b];
        } else if (map.kinds[b] == cp932_byte_map::lead && i + 1 < e && (c = map.pair_char(b, p[i + 1])) != 0) {
            length = 2;
        } else {
            c = kept_byte_unit(b);
        }
        units_ += c;
        unit_bytes_.push_back(length);
        i += length;
    }
    const std::u16string_view text = units_;
    size_t taken = from;
    const auto put_units = [&](size_t a, size_t b, bool line_end) {
        encoded_.clear();
        append_encoded_cp932(encoded_, text.substr(a, b - a));
        std::memcpy(out, encoded_.data(), encoded_.size());
        out += encoded_.size();
        if (line_end) {
            out[0] = '\r';
            out[1] = '\n';
            out += 2;
        }
        for (size_t k = a; k < b; ++k) {
            taken += unit_bytes_[k];
            bad_bytes_ += is_kept_byte_unit(text[k]);
        }
    };
    // Of an unfinished line the last unit may be a pair cut in two, and a piece is certain when
    // the character after it is whole.
    if (in_quote_line_) {
        if (complete) put_units(0, text.size(), true);
        else if (!text.empty()) put_units(0, text.size() - 1, false);
        return taken;
    }
    for (size_t piece = 0;;) {
        const width_piece next = next_width_piece(text, piece, width_, line_rules_);
        if (!complete && (!next.broken || next.end + 2 > text.size())) return taken;
        put_units(piece, next.end, true);
        if (!next.broken) return taken;
        piece = next.end;
    }
}

}  // namespace qv
