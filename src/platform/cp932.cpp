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

// Decodes; on a bad byte either substitutes U+FFFD and goes on, or gives up.
std::optional<std::u16string> decode(std::string_view bytes, bool strict) {
    std::u16string out;
    if (bytes.empty()) return out;
    // One byte never yields more than one UTF-16 unit in this code page.
    std::string buf(bytes.size() * 2, '\0');
    const char* in = bytes.data();
    size_t in_left = bytes.size();
    char* dst = buf.data();
    size_t out_left = buf.size();
    while (in_left > 0) {
        int err = from_cp932().run(in, in_left, dst, out_left);
        if (err == 0) break;
        if (err != EILSEQ && err != EINVAL) break;  // E2BIG cannot happen with this buffer
        if (strict) return std::nullopt;
        // Skip one bad byte: a following byte that is good on its own is decoded on its own.
        ++in;
        --in_left;
        char16_t r = replacement;
        std::memcpy(dst, &r, 2);
        dst += 2;
        out_left -= 2;
    }
    size_t units = (buf.size() - out_left) / 2;
    out.resize(units);
    std::memcpy(out.data(), buf.data(), units * 2);
    return out;
}

}  // namespace

std::string encode_cp932(std::u16string_view text) {
    std::string out;
    if (text.empty()) return out;
    out.resize(text.size() * 2);
    const char* in = reinterpret_cast<const char*>(text.data());
    size_t in_left = text.size() * 2;
    char* dst = out.data();
    size_t out_left = out.size();
    while (in_left > 0) {
        int err = to_cp932().run(in, in_left, dst, out_left);
        if (err == 0) break;
        // Whatever stopped the converter (a character without a code, a lone surrogate, a
        // pair cut at the end), the character at the stop becomes one "?".
        size_t at = (text.size() * 2 - in_left) / 2;
        size_t skip = 1;
        if (is_high_surrogate(text[at]) && at + 1 < text.size() && is_low_surrogate(text[at + 1])) skip = 2;
        in += skip * 2;
        in_left -= skip * 2;
        *dst++ = '?';
        --out_left;
    }
    out.resize(out.size() - out_left);
    return out;
}

std::u16string decode_cp932(std::string_view bytes) { return *decode(bytes, false); }

std::optional<std::u16string> decode_cp932_strict(std::string_view bytes) { return decode(bytes, true); }

int cp932_length(char32_t c) {
    // Built once from the converter itself, so the widths and the files can never disagree.
    static const std::array<uint8_t, 0x10000> table = [] {
        std::array<uint8_t, 0x10000> t{};
        for (uint32_t u = 0; u < 0x10000; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF) continue;
            char16_t ch = static_cast<char16_t>(u);
            const char* in = reinterpret_cast<const char*>(&ch);
            size_t in_left = 2;
            char out[8];
            char* dst = out;
            size_t out_left = sizeof out;
            if (to_cp932().run(in, in_left, dst, out_left) == 0) t[u] = static_cast<uint8_t>(sizeof out - out_left);
        }
        return t;
    }();
    return c < 0x10000 ? table[c] : 0;
}

bool fits_cp932(std::u16string_view text) {
    for (char16_t c : text)
        if (cp932_length(c) == 0) return false;
    return true;
}

}  // namespace qv
