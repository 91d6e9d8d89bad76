#include "platform/cp932.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <cerrno>
#include <stdexcept>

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
    // Byte pairs by lead byte (0x80..0xFF) and trail byte; 0 where the pair is no character.
    std::array<std::array<char16_t, 256>, 128> pair{};
    // Each UTF-16 unit's code: one byte, or lead << 8 | trail; its length 0 when it has none.
    std::array<uint16_t, 0x10000> code{};
    std::array<uint8_t, 0x10000> length{};

    tables() {
        for (int b = 0; b < 256; ++b) {
            char in[1] = {static_cast<char>(b)};
            char16_t out[4];
            int err = convert(from_cp932(), in, 1, out);
            single[b] = err == 0 ? out[0] : err == EINVAL ? lead : bad;
        }
        for (int b = 0x80; b < 256; ++b) {
            if (single[b] != lead) continue;
            for (int t = 0; t < 256; ++t) {
                char in[2] = {static_cast<char>(b), static_cast<char>(t)};
                char16_t out[4];
                if (convert(from_cp932(), in, 2, out) == 0) pair[b - 0x80][t] = out[0];
            }
        }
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

// Decodes; on a bad byte either substitutes U+FFFD and goes on with the next byte, or gives up.
std::optional<std::u16string> decode(std::string_view bytes, bool strict) {
    const tables& t = table();
    std::u16string out;
    out.resize(bytes.size());  // one byte never yields more than one UTF-16 unit
    char16_t* dst = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        uint32_t s = t.single[*p];
        if (s < tables::lead) {
            *dst++ = static_cast<char16_t>(s);
            ++p;
            continue;
        }
        if (s == tables::lead && p + 1 < end) {
            if (char16_t c = t.pair[*p - 0x80][p[1]]) {
                *dst++ = c;
                p += 2;
                continue;
            }
        }
        // A lead byte whose trail is missing or wrong is one bad byte; the trail byte is read
        // on its own.
        if (strict) return std::nullopt;
        *dst++ = replacement;
        ++p;
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

}  // namespace

std::string encode_cp932(std::u16string_view text) {
    const tables& t = table();
    std::string out;
    out.resize(text.size() * 2);
    char* dst = out.data();
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        switch (t.length[c]) {
        case 1:
            *dst++ = static_cast<char>(t.code[c]);
            break;
        case 2:
            *dst++ = static_cast<char>(t.code[c] >> 8);
            *dst++ = static_cast<char>(t.code[c] & 0xFF);
            break;
        default:
            // A character without a code (a surrogate pair is one character) becomes one "?".
            if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) ++i;
            *dst++ = '?';
        }
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

std::u16string decode_cp932(std::string_view bytes) { return *decode(bytes, false); }

std::optional<std::u16string> decode_cp932_strict(std::string_view bytes) { return decode(bytes, true); }

int cp932_length(char32_t c) { return c < 0x10000 ? table().length[c] : 0; }

bool fits_cp932(std::u16string_view text) {
    for (char16_t c : text)
        if (cp932_length(c) == 0) return false;
    return true;
}

}  // namespace qv
