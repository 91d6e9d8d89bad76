#include "platform/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cerrno>
#include <stdexcept>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qv {
namespace {

// One conversion descriptor per direction, opened once; iconv(3) is not reentrant on a
// descriptor, and the program converts on one thread only.
class converter {
public:
    converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~converter() { iconv_close(cd_); }
    converter(const converter&) = delete;
    converter& operator=(const converter&) = delete;

    // Converts as much as it can; returns the errno that stopped it (0 when all was taken).
    int run(const char*& in, size_t& in_left, char*& out, size_t& out_left) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        size_t r = iconv(cd_, const_cast<char**>(&in), &in_left, &out, &out_left);
        return r == static_cast<size_t>(-1) ? errno : 0;
    }

private:
    iconv_t cd_;
};

converter& to_cp932() {
    static converter c("CP932", "UTF-16LE");
    return c;
}

converter& from_cp932() {
    static converter c("UTF-16LE", "CP932");
    return c;
}

constexpr char16_t replacement = u'\uFFFD';

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Conversion goes through tables that are filled once by asking iconv about every byte, byte
// pair and character: the mapping stays the system's, and converting a file costs one table
// look-up a character instead of an iconv call per run of good input.
struct tables {
    // A byte on its own: the character, or `lead` (the first of two bytes), or `bad`.
    static constexpr uint32_t lead = 0x10000, bad = 0x10001;
    std::array<uint32_t, 256> single{};
    // Byte pairs: a row for each lead byte, holding the trail bytes from trail_base up; 0
    // where the pair is no character. Kept this small (about 23 KB) it stays in the
    // processor's nearest cache.
    std::array<uint8_t, 256> lead_row{};
    unsigned trail_base = 0x100;
    std::vector<char16_t> rows;
    // Each UTF-16 unit's code: one byte, or lead << 8 | trail; 0 and length 0 when it has none
    // (U+0000 alone has code 0 and length 1).
    std::array<uint16_t, 0x10000> code{};
    std::array<uint8_t, 0x10000> length{};
    // Whether bytes 0x00..0x7F and U+0000..U+007F are the same characters both ways, as they
    // are in code page 932: then a run of them is copied without a look-up per character.
    bool ascii_same = false;

    tables() {
        for (int b = 0; b < 256; ++b) {
            char in[1] = {static_cast<char>(b)};
            char16_t out[4];
            int err = convert(from_cp932(), in, 1, out);
            single[b] = err == 0 ? out[0] : err == EINVAL ? lead : bad;
        }
        std::vector<std::array<char16_t, 256>> full;
        for (int b = 0; b < 256; ++b) {
            if (single[b] != lead) continue;
            std::array<char16_t, 256>& row = full.emplace_back();
            row.fill(0);
            for (unsigned t = 0; t < 256; ++t) {
                char in[2] = {static_cast<char>(b), static_cast<char>(t)};
                char16_t out[4];
                if (convert(from_cp932(), in, 2, out) == 0 && out[0] != 0) {
                    row[t] = out[0];
                    trail_base = std::min(trail_base, t);
                }
            }
            lead_row[b] = static_cast<uint8_t>(full.size() - 1);
        }
        const unsigned span = 256 - std::min(trail_base, 255u);
        rows.assign(full.size() * span, 0);
        for (size_t r = 0; r < full.size(); ++r)
            for (unsigned k = 0; k < span; ++k) rows[r * span + k] = full[r][256 - span + k];
        trail_base = 256 - span;
        for (uint32_t u = 0; u < 0x10000; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF) continue;
            char16_t ch = static_cast<char16_t>(u);
            const char* in = reinterpret_cast<const char*>(&ch);
            size_t in_left = 2;
            unsigned char out[8];
            char* dst = reinterpret_cast<char*>(out);
            size_t out_left = sizeof out;
            if (to_cp932().run(in, in_left, dst, out_left) != 0) continue;
            size_t n = sizeof out - out_left;
            if (n == 1) code[u] = out[0];
            else if (n == 2) code[u] = static_cast<uint16_t>(out[0] << 8 | out[1]);
            else continue;
            length[u] = static_cast<uint8_t>(n);
        }
        ascii_same = true;
        for (uint32_t c = 0; c < 0x80; ++c)
            ascii_same = ascii_same && single[c] == c && length[c] == 1 && code[c] == c;
    }

    // Converts exactly `size` bytes to one character; 0 when taken whole, else iconv's errno.
    static int convert(converter& c, const char* bytes, size_t size, char16_t* out) {
        const char* in = bytes;
        size_t in_left = size;
        char* dst = reinterpret_cast<char*>(out);
        size_t out_left = 8;
        int err = c.run(in, in_left, dst, out_left);
        if (err == 0 && 8 - out_left != 2) return EILSEQ;
        return err;
    }
};

const tables& table() {
    static const tables t;
    return t;
}

// Eight bytes at p, all below 0x80?
bool ascii8(const unsigned char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return (w & 0x8080808080808080u) == 0;
}

// The eight bytes at p as eight UTF-16 units.
void widen8(const unsigned char* p, char16_t* dst) {
#ifdef __SSE2__
    __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#else
    for (int k = 0; k < 8; ++k) dst[k] = p[k];
#endif
}

// When the eight UTF-16 units at p are all below U+0080, writes them to dst as eight bytes.
bool narrow8_if_ascii(const char16_t* p, char* dst) {
#ifdef __SSE2__
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(units, units));
#else
    for (int k = 0; k < 8; ++k)
        if (p[k] >= 0x80) return false;
    for (int k = 0; k < 8; ++k) dst[k] = static_cast<char>(p[k]);
#endif
    return true;
}

// Decodes into dst, which has room for one unit per byte, and gives the end of what it wrote.
// A bad byte becomes U+FFFD and counts in `bad`; when strict, the first one stops it (nullptr).
char16_t* decode_to(const tables& t, std::string_view bytes, char16_t* dst, bool strict, size_t& bad) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    const bool ascii = t.ascii_same;
    while (p < end) {
        const unsigned b = *p;
        if (b < 0x80 && ascii) {
            *dst++ = static_cast<char16_t>(b);
            ++p;
            for (; end - p >= 8 && ascii8(p); p += 8, dst += 8) widen8(p, dst);
            continue;
        }
        const uint32_t s = t.single[b];
        if (s == tables::lead) {
            if (p + 1 < end) {
                const unsigned span = 256 - t.trail_base, k = static_cast<unsigned>(p[1]) - t.trail_base;
                if (k < span) {
                    if (char16_t c = t.rows[t.lead_row[b] * span + k]) {
                        *dst++ = c;
                        p += 2;
                        continue;
                    }
                }
            }
        } else if (s < tables::lead) {
            *dst++ = static_cast<char16_t>(s);
            ++p;
            continue;
        }
        // A lead byte whose trail is missing or wrong is one bad byte; the trail byte is read
        // on its own.
        if (strict) return nullptr;
        ++bad;
        *dst++ = replacement;
        ++p;
    }
    return dst;
}

// Encodes into dst, which has room for two bytes per unit, and gives the end of what it wrote.
char* encode_to(const tables& t, std::u16string_view text, char* dst) {
    const char16_t* p = text.data();
    const char16_t* end = p + text.size();
    const bool ascii = t.ascii_same;
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80 && ascii) {
            *dst++ = static_cast<char>(c);
            for (; end - p >= 8 && narrow8_if_ascii(p, dst); p += 8) dst += 8;
            continue;
        }
        // One look-up tells all: a code of two bytes, of one, or none (0, but for U+0000).
        const uint16_t k = t.code[c];
        if (k > 0xFF) {
            dst[0] = static_cast<char>(k >> 8);
            dst[1] = static_cast<char>(k & 0xFF);
            dst += 2;
        } else if (k != 0 || c == 0) {
            *dst++ = static_cast<char>(k);
        } else {
            // A character without a code (a surrogate pair is one character) becomes one "?".
            if (is_high_surrogate(c) && p < end && is_low_surrogate(*p)) ++p;
            *dst++ = '?';
        }
    }
    return dst;
}

}  // namespace

std::string encode_cp932(std::u16string_view text) {
    std::string out;
    append_encoded_cp932(out, text);
    return out;
}

void append_encoded_cp932(std::string& out, std::u16string_view text) {
    const size_t old = out.size();
    out.resize(old + text.size() * 2);
    char* end = encode_to(table(), text, out.data() + old);
    out.resize(static_cast<size_t>(end - out.data()));
}

std::u16string decode_cp932(std::string_view bytes) {
    std::u16string out;
    append_decoded_cp932(out, bytes);
    return out;
}

size_t append_decoded_cp932(std::u16string& out, std::string_view bytes) {
    const size_t old = out.size();
    out.resize(old + bytes.size());  // one byte never yields more than one UTF-16 unit
    size_t bad = 0;
    char16_t* end = decode_to(table(), bytes, out.data() + old, false, bad);
    out.resize(static_cast<size_t>(end - out.data()));
    return bad;
}

std::optional<std::u16string> decode_cp932_strict(std::string_view bytes) {
    std::u16string out;
    out.resize(bytes.size());
    size_t bad = 0;
    char16_t* end = decode_to(table(), bytes, out.data(), true, bad);
    if (!end) return std::nullopt;
    out.resize(static_cast<size_t>(end - out.data()));
    return out;
}

int cp932_length(char32_t c) { return c < 0x10000 ? table().length[c] : 0; }

bool fits_cp932(std::u16string_view text) {
    for (char16_t c : text)
        if (cp932_length(c) == 0) return false;
    return true;
}

}  // namespace qv
