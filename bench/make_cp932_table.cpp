// make_cp932_table > src/encoding/cp932_table.inc: writes the code page 932 tables that the
// program compiles in, as this system's iconv converts: every byte alone, every byte pair that
// is a character, and every character whose code is not the first pair (or byte) that reads
// as it. Run again only to follow a change of iconv; cp932_test checks the two agree.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <map>

namespace {

// 0 when the bytes convert whole to one UTF-16 unit; else iconv's errno.
int decode(iconv_t cd, const char* bytes, size_t size, char16_t& unit) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes);
    size_t in_left = size;
    char16_t out[4];
    char* dst = reinterpret_cast<char*>(out);
    size_t out_left = sizeof out;
    if (iconv(cd, &in, &in_left, &dst, &out_left) == static_cast<size_t>(-1)) return errno;
    if (sizeof out - out_left != 2) return EILSEQ;
    unit = out[0];
    return 0;
}

}  // namespace

int main() {
    iconv_t from = iconv_open("UTF-16LE", "CP932");
    iconv_t to = iconv_open("CP932", "UTF-16LE");
    if (from == reinterpret_cast<iconv_t>(-1) || to == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "make_cp932_table: iconv has no CP932\n");
        return 1;
    }
    std::printf("// Written by bench/make_cp932_table from this system's iconv; do not edit.\n");
    std::map<unsigned, unsigned> first_code;  // character -> the first code that reads as it
    bool lead[256] = {};
    std::printf("// Each byte alone: its character, or cp932_lead_byte, or cp932_bad_byte.\n");
    std::printf("inline constexpr std::uint32_t cp932_single_table[256] = {\n");
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char16_t unit = 0;
        const int err = decode(from, &in, 1, unit);
        unsigned v = err == 0 ? unit : err == EINVAL ? 0x10000u : 0x10001u;
        lead[b] = err == EINVAL;
        if (err == 0 && !first_code.count(unit)) first_code[unit] = static_cast<unsigned>(b);
        std::printf("0x%05X,%s", v, b % 8 == 7 ? "\n" : " ");
    }
    std::printf("};\n\n// Every byte pair that is a character: lead << 8 | trail, and the character.\n");
    std::printf("inline constexpr std::uint32_t cp932_pair_table[][2] = {\n");
    for (int l = 0; l < 256; ++l) {
        if (!lead[l]) continue;
        for (int t = 0; t < 256; ++t) {
            char in[2] = {static_cast<char>(l), static_cast<char>(t)};
            char16_t unit = 0;
            if (decode(from, in, 2, unit) != 0 || unit == 0) continue;
            const unsigned code = static_cast<unsigned>(l << 8 | t);
            if (!first_code.count(unit)) first_code[unit] = code;
            std::printf("{0x%04X, 0x%04X},\n", code, unit);
        }
    }
    std::printf("};\n\n// Every character whose code, when written, is not the first code read as it: the\n"
                "// code, or 0 when it has none.\n");
    std::printf("inline constexpr std::uint32_t cp932_written_table[][2] = {\n");
    for (unsigned u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        char16_t ch = static_cast<char16_t>(u);
        char* in = reinterpret_cast<char*>(&ch);
        size_t in_left = 2;
        unsigned char out[8];
        char* dst = reinterpret_cast<char*>(out);
        size_t out_left = sizeof out;
        iconv(to, nullptr, nullptr, nullptr, nullptr);
        unsigned code = 0;
        bool has = iconv(to, &in, &in_left, &dst, &out_left) != static_cast<size_t>(-1);
        const size_t n = sizeof out - out_left;
        if (has && n == 1) code = out[0];
        else if (has && n == 2) code = static_cast<unsigned>(out[0] << 8 | out[1]);
        else has = false;
        const auto first = first_code.find(u);
        const bool expected = first != first_code.end();
        if (has != expected || (has && code != first->second)) std::printf("{0x%04X, 0x%04X},\n", u, has ? code : 0u);
    }
    std::printf("};\n");
    return 0;
}
