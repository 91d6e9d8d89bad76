#include "encoding/cp932.h"

#include "encoding/large_buffers.h"
#include "encoding/utf16.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qv {
namespace {

#include "encoding/cp932_table.inc"

// Conversion goes through tables compiled in from the system's iconv (cp932_table.inc, which a
// test checks against iconv): converting a file costs at most one table look-up a character,
// and a start asks iconv nothing.
struct tables {
    // A byte on its own: the character, or `lead` (the first of two bytes), or `bad`.
    static constexpr uint32_t lead = 0x10000, bad = 0x10001;
    static constexpr uint32_t kana_offset = 0xFF61 - 0xA1;
    static constexpr size_t lead_count = [] {
        size_t n = 0;
        for (uint32_t s : cp932_single_table) n += s == lead;
        return n;
    }();
    std::array<uint32_t, 256> single{};
    // Byte pairs: a row of 256 for each lead byte, row 0 (all 0) for every other byte; 0 where
    // the pair is no character. About 30 KB, it stays in the processor's nearest cache, and a
    // pair costs two look-ups and no test of the lead byte.
    std::array<uint16_t, 256> row_start{};
    std::array<char16_t, 256 * (lead_count + 1)> rows{};
    // Each UTF-16 unit's code: one byte, or lead << 8 | trail; 0 and length 0 when it has none
    // (U+0000 alone has code 0 and length 1).
    std::array<uint16_t, 0x10000> code{};
    std::array<uint8_t, 0x10000> length{};
    // Whether bytes 0x00..0x7F and U+0000..U+007F are the same characters both ways, and
    // bytes 0xA1..0xDF are U+FF61..U+FF9F (the half-width katakana) in order, as in code page
    // 932: then runs of these single bytes go sixteen at a time, without a look-up.
    bool ascii_same = false;
    bool kana_in_order = false;

    constexpr char16_t pair(unsigned lead_byte, unsigned trail_byte) const { return rows[row_start[lead_byte] + trail_byte]; }

    constexpr tables() {
        uint16_t next_row = 256;
        for (int b = 0; b < 256; ++b) {
            single[b] = cp932_single_table[b];
            if (single[b] == lead) {
                row_start[b] = next_row;
                next_row = static_cast<uint16_t>(next_row + 256);
            } else if (single[b] < lead && length[single[b]] == 0) {
                code[single[b]] = static_cast<uint16_t>(b);
                length[single[b]] = 1;
            }
        }
        for (const auto& [pair_code, unit] : cp932_pair_table) {
            rows[row_start[pair_code >> 8] + (pair_code & 0xFF)] = static_cast<char16_t>(unit);
            if (length[unit] == 0) {
                code[unit] = static_cast<uint16_t>(pair_code);
                length[unit] = 2;
            }
        }
        for (const auto& [unit, written] : cp932_written_table) {
            code[unit] = static_cast<uint16_t>(written);
            length[unit] = written == 0 ? 0 : written < 0x100 ? 1 : 2;
        }
        ascii_same = true;
        for (uint32_t c = 0; c < 0x80; ++c)
            ascii_same = ascii_same && single[c] == c && length[c] == 1 && code[c] == c;
        kana_in_order = true;
        for (uint32_t b = 0xA1; b <= 0xDF; ++b)
            kana_in_order = kana_in_order && single[b] == b + kana_offset && length[b + kana_offset] == 1 &&
                            code[b + kana_offset] == b;
    }
};

constexpr tables compiled_tables{};

const tables& table() { return compiled_tables; }

struct byte_map_holder {
    cp932_byte_map map{};
    std::vector<std::uint16_t> codes;
    byte_map_holder() {
        const tables& t = table();
        for (int b = 0; b < 256; ++b) {
            const uint32_t s = t.single[b];
            map.kinds[b] = s == tables::lead ? cp932_byte_map::lead : s == tables::bad ? cp932_byte_map::bad : cp932_byte_map::single;
            map.singles[b] = s < tables::lead ? static_cast<char16_t>(s) : 0;
            map.row_start[b] = t.row_start[b];
        }
        codes.assign(t.rows.size(), 0);
        for (size_t i = 0; i < t.rows.size(); ++i)
            if (const char16_t c = t.rows[i]; c != 0) codes[i] = t.code[c];
        map.pair_chars = t.rows.data();
        map.pair_codes = codes.data();
    }
};

}  // namespace

const cp932_byte_map& cp932_bytes() {
    static const byte_map_holder holder;
    return holder.map;
}

namespace {

#ifdef __SSE2__
// Sixteen bytes at p that are ASCII or half-width katakana, as UTF-16 at dst: gives how many
// of them, from the first, are such bytes (all sixteen units are written either way).
unsigned decode_singles16(const unsigned char* p, char16_t* dst) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed compares: ASCII is 0..127, 0xA1..0xDF is -95..-33.
    const __m128i ascii = _mm_cmpgt_epi8(bytes, _mm_set1_epi8(-1));
    const __m128i kana = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-96)),
                                       _mm_cmplt_epi8(bytes, _mm_set1_epi8(-32)));
    const auto taken = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(ascii, kana)));
    const __m128i zero = _mm_setzero_si128();
    const __m128i offset = _mm_set1_epi16(static_cast<short>(tables::kana_offset));
    const __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(bytes, zero), _mm_and_si128(_mm_unpacklo_epi8(kana, kana), offset));
    const __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(bytes, zero), _mm_and_si128(_mm_unpackhi_epi8(kana, kana), offset));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), high);
    return static_cast<unsigned>(__builtin_ctz(~taken));  // at most 16: `taken` has sixteen bits
}

// For eight UTF-16 units: all ones where the unit is ASCII or half-width katakana, and the
// units with the katakana moved down to their bytes.
__m128i single_units8(__m128i units, __m128i& narrowed) {
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_setzero_si128());
    // Unsigned unit - U+FF61 < 0x3F, as a signed compare after flipping the top bit.
    const __m128i from_kana = _mm_sub_epi16(units, _mm_set1_epi16(static_cast<short>(0xFF61)));
    const __m128i kana = _mm_cmplt_epi16(_mm_xor_si128(from_kana, _mm_set1_epi16(static_cast<short>(0x8000))),
                                         _mm_set1_epi16(static_cast<short>(0x803F)));
    narrowed = _mm_sub_epi16(units, _mm_and_si128(kana, _mm_set1_epi16(static_cast<short>(tables::kana_offset))));
    return _mm_or_si128(ascii, kana);
}

// Sixteen units at p that are ASCII or half-width katakana, as bytes at dst: gives how many of
// them, from the first, are such units (all sixteen bytes are written either way).
unsigned encode_singles16(const char16_t* p, char* dst) {
    __m128i low, high;
    const __m128i low_taken = single_units8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), low);
    const __m128i high_taken = single_units8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), high);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(low, high));
    const auto taken = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low_taken, high_taken)));
    return static_cast<unsigned>(__builtin_ctz(~taken));
}
#endif

// The conversions go part by part through a small buffer that stays in the processor's cache
// and is appended to the result: the result is never filled with zeros first, and memory it
// reserved but does not need (one unit per byte, two bytes per unit) is never touched.
constexpr size_t part_size = 8192;
// Sixteen at a time may write up to sixteen units or bytes beyond a part's end.
constexpr size_t part_slack = 16;

// Decodes from p until it has passed `stop`, appending at dst, and gives where it stopped: a
// run taken sixteen at a time may pass `stop` by fifteen bytes, a pair by one, none passes
// `end`. A bad byte is kept (utf16.h) and counts in `bad`; when strict, the first one stops it
// (nullptr).
// Text comes in runs: single bytes (ASCII, half-width katakana), then double-byte characters;
// each kind has its own loop, so the processor can predict the loop's next step.
const unsigned char* decode_part(const tables& t, const unsigned char* p, const unsigned char* stop,
                                 const unsigned char* end, char16_t*& dst, bool strict, size_t& bad) {
    [[maybe_unused]] const bool sixteen_at_a_time = t.ascii_same && t.kana_in_order;
    // A pair starts before stop and ends before end.
    const unsigned char* pairs_stop = std::min(stop, end - 1);
    while (p < stop) {
#ifdef __SSE2__
        if (sixteen_at_a_time)
            for (unsigned n = 16; n == 16 && p < stop && end - p >= 16; p += n, dst += n) n = decode_singles16(p, dst);
#endif
        // A pair that is no character (or a first byte that leads none) gives 0.
        for (char16_t c; p < pairs_stop && (c = t.pair(p[0], p[1])) != 0; p += 2) *dst++ = c;
        if (p >= stop) break;
        const uint32_t s = t.single[*p];
        if (s < tables::lead) {
            *dst++ = static_cast<char16_t>(s);
            ++p;
            continue;
        }
        // A byte that is no character, or a lead byte whose trail is missing or wrong, is one
        // bad byte, kept; the trail byte is read on its own.
        if (strict) return nullptr;
        ++bad;
        *dst++ = kept_byte_unit(*p);
        ++p;
    }
    return p;
}

// Appends the bytes decoded; false (with `out` as far as it got) when strict and a byte is bad.
bool decode_append(std::u16string& out, std::string_view bytes, bool strict, size_t& bad) {
    const tables& t = table();
    reserve_large(out, out.size() + bytes.size());  // one byte never yields more than one unit
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    char16_t part[part_size + part_slack];
    while (p < end) {
        char16_t* dst = part;
        p = decode_part(t, p, p + std::min<size_t>(part_size, static_cast<size_t>(end - p)), end, dst, strict, bad);
        out.append(part, static_cast<size_t>(dst - part));
        if (!p) return false;
    }
    return true;
}

// Encodes from p until it has passed `stop`, appending at dst, and gives where it stopped: a
// run taken sixteen at a time may pass `stop` by fifteen units, a surrogate pair by one, none
// passes `end`.
const char16_t* encode_part(const tables& t, const char16_t* p, const char16_t* stop, const char16_t* end, char*& dst,
                            kept_bytes kept) {
    const bool bytes_back = !written_as_question_mark(cp932_misfit{0, 1, true}, kept);
    [[maybe_unused]] const bool sixteen_at_a_time = t.ascii_same && t.kana_in_order;
    while (p < stop) {
#ifdef __SSE2__
        if (sixteen_at_a_time)
            for (unsigned n = 16; n == 16 && p < stop && end - p >= 16; p += n, dst += n) n = encode_singles16(p, dst);
#endif
        // Double-byte characters: the code's two bytes, lead first.
        for (uint16_t k; p < stop && (k = t.code[*p]) > 0xFF; ++p, dst += 2) {
            dst[0] = static_cast<char>(k >> 8);
            dst[1] = static_cast<char>(k & 0xFF);
        }
        if (p >= stop) break;
        const char16_t c = *p++;
        const uint16_t k = t.code[c];
        if (k != 0 || c == 0) {
            *dst++ = static_cast<char>(k);
        } else if (is_kept_byte_unit(c) && bytes_back) {
            // A low surrogate reached here is a lone one: the half of a pair goes with its high.
            *dst++ = static_cast<char>(kept_byte(c));
        } else {
            // A character without a code (a surrogate pair is one character) becomes one "?".
            if (is_high_surrogate(c) && p < end && is_low_surrogate(*p)) ++p;
            *dst++ = '?';
        }
    }
    return p;
}

}  // namespace

std::string encode_cp932(std::u16string_view text, kept_bytes kept) {
    std::string out;
    append_encoded_cp932(out, text, kept);
    return out;
}

void append_encoded_cp932(std::string& out, std::u16string_view text, kept_bytes kept) {
    const tables& t = table();
    reserve_large(out, out.size() + text.size() * 2);  // a unit never yields more than two bytes
    const char16_t* p = text.data();
    const char16_t* end = p + text.size();
    char part[2 * part_size + part_slack];
    while (p < end) {
        char* dst = part;
        p = encode_part(t, p, p + std::min<size_t>(part_size, static_cast<size_t>(end - p)), end, dst, kept);
        out.append(part, static_cast<size_t>(dst - part));
    }
}

std::u16string decode_cp932(std::string_view bytes) {
    std::u16string out;
    append_decoded_cp932(out, bytes);
    return out;
}

size_t append_decoded_cp932(std::u16string& out, std::string_view bytes) {
    size_t bad = 0;
    decode_append(out, bytes, false, bad);
    return bad;
}

std::optional<std::u16string> decode_cp932_strict(std::string_view bytes) {
    std::u16string out;
    size_t bad = 0;
    if (!decode_append(out, bytes, true, bad)) return std::nullopt;
    return out;
}

int cp932_length(char32_t c) { return c < 0x10000 ? table().length[c] : 0; }

bool fits_cp932(std::u16string_view text) {
    for (char16_t c : text)
        if (cp932_length(c) == 0) return false;
    return true;
}

namespace {

// Calls found(pos, units, kept_byte) for each misfit, in order.
template <class Found>
void find_misfits(std::u16string_view text, Found found) {
    const tables& t = table();
    const char16_t* s = text.data();
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (t.length[c] != 0) continue;
        if (is_kept_byte_unit(c)) {
            found(i, size_t{1}, true);
            continue;
        }
        const size_t units = is_high_surrogate(c) && i + 1 < n && is_low_surrogate(s[i + 1]) ? 2 : 1;
        found(i, units, false);
        i += units - 1;
    }
}

}  // namespace

std::vector<cp932_misfit> cp932_misfits(std::u16string_view text) {
    std::vector<cp932_misfit> out;
    find_misfits(text, [&](size_t pos, size_t units, bool kept) {
        out.push_back({pos, units, kept});
    });
    return out;
}

cp932_unwritable unwritable_in_cp932(std::u16string_view text, size_t most_listed, kept_bytes kept) {
    cp932_unwritable u;
    find_misfits(text, [&](size_t pos, size_t units, bool kept_byte) {
        if (!written_as_question_mark(cp932_misfit{pos, units, kept_byte}, kept)) return;
        const char32_t c = units == 2 ? pair_code_point(text[pos], text[pos + 1]) : char32_t{text[pos]};
        if (u.count++ == 0) u.first = pos;
        if (std::find(u.listed.begin(), u.listed.end(), c) != u.listed.end()) return;
        if (u.listed.size() < most_listed)
            u.listed.push_back(c);
        else
            u.others = true;
    });
    return u;
}

}  // namespace qv
