#include "text/reformat_width_stream.h"

#include "encoding/cp932.h"
#include "encoding/utf16.h"
#include "text/line_break_rules.h"
#include "text/reformat_width.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace qv {
namespace {

// NOTE: in code page 932 a character's columns are its bytes: Width counts two columns for a
// character written in two bytes and one for every other, and a bad byte, kept as it is, takes
// one. So the rule needs only where characters begin, and the bytes are copied through.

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

// One line of bytes (without its line end) and how its characters are told apart.
struct byte_line {
    const cp932_byte_map& map;
    const unsigned char* p;
    size_t n;
    size_t piece = 0;  // where the piece being walked back began
    size_t* starts;    // with the rules: where the character that ends at piece + k begins, at [k]
    size_t bad = 0;
    bool rewritten = false;  // a character with two codes met, written in the other one

    // Bytes of the character at i: 2 for a pair that is a character, else 1 (a bad byte too).
    size_t length_at(size_t i) {
        const unsigned char b = p[i];
        if (b < 0x80) return 1;
        const std::uint8_t kind = map.kinds[b];
        if (kind == cp932_byte_map::single) return 1;
        if (kind == cp932_byte_map::lead && i + 1 < n) {
            const std::uint16_t code = map.pair_code(b, p[i + 1]);
            if (code != 0) {
                if (code != (b << 8 | p[i + 1])) rewritten = true;
                return 2;
            }
        }
        ++bad;
        return 1;
    }

    // For ruled_break.
    size_t before(size_t k) const { return starts[k - piece]; }
    break_class class_at(size_t k) const { return byte_break_class(map, p, n, k); }
};

// Appends bytes [from, to) of the line, with each character that has two codes in the code
// writing gives it.
void put_bytes(std::string& out, const byte_line& line, size_t from, size_t to) {
    const size_t at = out.size();
    out.append(reinterpret_cast<const char*>(line.p) + from, to - from);
    if (!line.rewritten) return;
    for (size_t i = from; i < to;) {
        const unsigned char b = line.p[i];
        if (line.map.kinds[b] == cp932_byte_map::lead && i + 1 < line.n) {
            if (const std::uint16_t code = line.map.pair_code(b, line.p[i + 1]); code != 0) {
                out[at + i - from] = static_cast<char>(code >> 8);
                out[at + i - from + 1] = static_cast<char>(code & 0xFF);
                i += 2;
                continue;
            }
        }
        ++i;
    }
}

size_t count_bad(const byte_line& line, size_t from, size_t to) {
    byte_line walk = line;
    walk.bad = 0;
    for (size_t i = from; i < to;) i += walk.length_at(i);
    return walk.bad;
}

bool is_quote_start(const unsigned char* p, size_t n) {
    return n > 0 && (p[0] == '>' || (n > 1 && p[0] == 0x81 && p[1] == 0x84));  // ">" or "＞"
}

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
        plain.assign(65536 / 64, 0);
        for (unsigned l = 0; l < 256; ++l) {
            if (map.kinds[l] != cp932_byte_map::lead) continue;
            for (unsigned t = 0; t < 256; ++t) {
                const unsigned code = l << 8 | t;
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
    lead |= bits(any(in(x, -127, -97), in(x, -32, -4))) << at;                                              \
    bad |= bits(any(any(is(x, 0x80), is(x, 0xA0)), in(x, -3, -1))) << at;                                   \
    line_ends |= bits(any(is(x, '\r'), is(x, '\n'))) << at;                                               \
    {                                                                                                      \
        const auto ascii_trail = in(next, 0x40, 0x7E);                                                     \
        const auto trail = any(ascii_trail, in(next, -128, -4));                                           \
        const auto full_rows = any(any(in(x, -119, -105), in(x, -103, -97)), in(x, -32, -23));             \
        known |= bits(any(any(both(full_rows, trail), both(is(x, 0x81), any(ascii_trail, in(next, -128, -84)))), \
                          any(both(is(x, 0x82), in(next, -97, -15)),                                       \
                              both(is(x, 0x83), any(ascii_trail, in(next, -128, -106))))))                 \
                 << at;                                                                                    \
    }

void mark64(const unsigned char* p, std::uint64_t& lead, std::uint64_t& bad, std::uint64_t& known,
            std::uint64_t& line_ends) {
    lead = bad = known = line_ends = 0;
    const auto in = [](__m128i v, int from, int to) {  // signed from..to; every byte is -128 or more
        const __m128i below = _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(to + 1)));
        return from == -128 ? below : _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(from - 1))), below);
    };
    const auto is = [](__m128i v, int value) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(value))); };
    const auto any = [](__m128i a, __m128i b) { return _mm_or_si128(a, b); };
    const auto both = [](__m128i a, __m128i b) { return _mm_and_si128(a, b); };
    for (int k = 0; k < 4; ++k) {
        const int at = 16 * k;
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1));
        QV_MARK_BODY(in, is, any, both, bits16)
    }
}

// mark64 thirty-two bytes at a time, where the processor has AVX2.
// NOTE: its helpers are inlined, so no 256-bit value crosses a call; GCC warns all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
__attribute__((target("avx2"))) void mark64_avx2(const unsigned char* p, std::uint64_t& lead, std::uint64_t& bad,
                                                 std::uint64_t& known, std::uint64_t& line_ends) {
    lead = bad = known = line_ends = 0;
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
    for (int k = 0; k < 2; ++k) {
        const int at = 32 * k;
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at + 1));
        QV_MARK_BODY(in, is, any, both, bits)
    }
}
#pragma GCC diagnostic pop
#undef QV_MARK_BODY

using marker = void (*)(const unsigned char*, std::uint64_t&, std::uint64_t&, std::uint64_t&, std::uint64_t&);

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
    for (size_t w = 0; w < words; ++w) {
        const size_t base = w * 64;
        const unsigned char* block = p + base;
        std::uint64_t inside = ~std::uint64_t{0};
        // The markers read one byte past the sixty-four.
        if (n - base <= 64) {
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, block, n - base);
            block = tail;
            if (n - base < 64) inside = (std::uint64_t{1} << (n - base)) - 1;
        }
        std::uint64_t lead, bad_bytes, known_pairs, line_ends;
        mark(block, lead, bad_bytes, known_pairs, line_ends);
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

// The line as the fast reading found it, for ruled_break.
struct marked_line {
    const cp932_byte_map& map;
    const unsigned char* p;
    size_t n;
    const std::uint64_t* trails;
    size_t offset = 0;  // where p stands in the bytes that `trails` marks
    bool is_trail(size_t k) const { return trails[(offset + k) >> 6] >> ((offset + k) & 63) & 1; }
    size_t before(size_t k) const { return is_trail(k - 1) ? k - 2 : k - 1; }
    break_class class_at(size_t k) const { return byte_break_class(map, p, n, k); }
};

void append_piece(std::string& out, const unsigned char* p, size_t from, size_t to) {
    out.append(reinterpret_cast<const char*>(p) + from, to - from);
    out.append("\r\n", 2);
}

// The line through Width's rule as put_line below does, on a line the fast reading holds for:
// every piece is found from where its W-th byte falls, and copied whole.
void put_marked_line(std::string& out, const marked_line& line, int W, bool line_rules) {
    const size_t n = line.n;
    if (is_quote_start(line.p, n)) return append_piece(out, line.p, 0, n);
    const size_t width = static_cast<size_t>(W);
    for (size_t piece = 0;;) {
        if (n - piece <= width) return append_piece(out, line.p, piece, n);
        // The piece reaches W columns at piece + W, or W + 1 when a pair straddles it.
        size_t end = piece + width;
        if (line.is_trail(end)) ++end;
        if (end >= n) return append_piece(out, line.p, piece, n);
        if (line_rules) end = ruled_break(line, piece, end);
        append_piece(out, line.p, piece, end);
        piece = end;
    }
}
#endif

// The line through Width's rule, each piece with its CR LF. Gives the bad bytes it held.
size_t put_line(std::string& out, const cp932_byte_map& map, const unsigned char* p, size_t n, int W, bool line_rules,
                std::vector<size_t>& starts) {
    byte_line line{map, p, n, 0, starts.data()};
    if (is_quote_start(p, n)) {
        for (size_t i = 0; i < n;) i += line.length_at(i);
        put_bytes(out, line, 0, n);
        out.append("\r\n", 2);
        return line.bad;
    }
    const size_t width = static_cast<size_t>(W);
    for (size_t piece = 0;;) {
        // The piece closes at the first character boundary W or more bytes on.
        size_t i = piece;
        const size_t limit = n - piece > width ? piece + width : n;
        if (line_rules) {
            while (i < limit) {
                const size_t length = line.length_at(i);
                starts[i + length - piece] = i;
                i += length;
            }
        } else {
            while (i < limit) i += line.length_at(i);
        }
        if (i >= n) {  // the line's last piece, W + 1 columns at most
            put_bytes(out, line, piece, n);
            out.append("\r\n", 2);
            return line.bad;
        }
        size_t end = i;
        if (line_rules) {
            line.piece = piece;
            end = ruled_break(line, piece, i);
            // What lies past the moved break is walked again in the next piece.
            if (end != i) line.bad -= count_bad(line, end, i);
        }
        put_bytes(out, line, piece, end);
        out.append("\r\n", 2);
        piece = end;
    }
}

}  // namespace

// Neither CR nor LF is ever the second byte of a code page 932 character, so lines can be cut
// apart on the bytes; a lead byte before a line end is a bad byte either way.
std::size_t reformat_width_stream::take_lines(std::string_view bytes, std::string& out) {
    std::size_t end = bytes.size();
    // A CR at the very end may be the first half of a CR LF still to come.
    if (end > 0 && bytes[end - 1] == '\r') --end;
    std::size_t q = end;
    while (q > 0 && bytes[q - 1] != '\n' && bytes[q - 1] != '\r') --q;
    if (q == 0) return 0;
    // bytes[q - 1] ends the last complete line; the lines before it run up to its line end.
    std::size_t lines_end = q - 1;
    if (bytes[lines_end] == '\n' && lines_end > 0 && bytes[lines_end - 1] == '\r') --lines_end;
    reformat(bytes.substr(0, lines_end), out);
    return q;
}

bool reformat_width_stream::run(std::size_t part, const std::function<std::size_t(char*, std::size_t)>& read,
                                const std::function<bool(std::string_view)>& write) {
    part = std::max<std::size_t>(part, 1);
    std::string buffer(part, '\0');
    std::string out;
    out.reserve(part * 2);
    std::size_t have = 0;  // bytes in the buffer that take_lines has not taken yet
    for (;;) {
        if (have == buffer.size()) buffer.resize(buffer.size() * 2);
        const std::size_t n = read(buffer.data() + have, buffer.size() - have);
        if (n == 0) break;
        have += n;
        const std::size_t used = take_lines(std::string_view(buffer.data(), have), out);
        std::memmove(buffer.data(), buffer.data() + used, have - used);
        have -= used;
        if (out.size() >= part) {
            if (!write(out)) return false;
            out.clear();
        }
    }
    finish(std::string_view(buffer.data(), have), out);
    return write(out);
}

void reformat_width_stream::finish(std::string_view rest, std::string& out) { reformat(rest, out); }

void reformat_width_stream::allow_avx2([[maybe_unused]] bool on) {
#ifdef __SSE2__
    avx2_allowed = on;
#endif
}

void reformat_width_stream::reformat(std::string_view bytes, std::string& out) {
    const cp932_byte_map& map = cp932_bytes();
    const int W = std::max(width_, 1);
    if (line_rules_ && starts_.size() < static_cast<size_t>(W) + 2) starts_.resize(static_cast<size_t>(W) + 2);
    // The text is taken as if written with one CR LF more and read back line by line.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
#ifdef __SSE2__
    if (const fast_reading& f = fast(); f.usable) {
        const size_t n = bytes.size();
        if (f.avx2 && avx2_allowed.load(std::memory_order_relaxed))
            mark_lines<mark64_avx2>(f, p, n, trails_, ends_, suspects_);
        else
            mark_lines<mark64>(f, p, n, trails_, ends_, suspects_);
        size_t suspect = 0;
        for (size_t s = 0;;) {
            const size_t e = next_marked(ends_, s, n);
            while (suspect < suspects_.size() && suspects_[suspect] < s) ++suspect;
            if (suspect < suspects_.size() && suspects_[suspect] < e)
                bad_bytes_ += put_line(out, map, p + s, e - s, W, line_rules_, starts_);
            else
                put_marked_line(out, marked_line{map, p + s, e - s, trails_.data(), s}, W, line_rules_);
            if (e == n) return;
            s = e + (p[e] == '\r' && e + 1 < n && p[e + 1] == '\n' ? 2 : 1);
        }
    }
#endif
    for (;;) {
        const unsigned char* e = find_line_end(p, end);
        bad_bytes_ += put_line(out, map, p, static_cast<size_t>(e - p), W, line_rules_, starts_);
        if (e == end) break;
        p = e + (e[0] == '\r' && e + 1 < end && e[1] == '\n' ? 2 : 1);
    }
}

}  // namespace qv
