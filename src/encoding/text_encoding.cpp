#include "encoding/text_encoding.h"

#include "encoding/cp932.h"
#include "encoding/iconv_converter.h"
#include "encoding/large_buffers.h"
#include "encoding/utf16.h"
#include "encoding/utf8.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace qv {
namespace {


bool has_high_byte(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
}

// UTF-16 in the given byte order; a lone surrogate keeps its two bytes, an odd last byte itself.
std::u16string decode_utf16(std::string_view bytes, bool big_endian) {
    std::u16string out;
    reserve_large(out, bytes.size() / 2 + 1);
    auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(big_endian ? a << 8 | b : b << 8 | a);
    };
    const size_t n = bytes.size() & ~size_t{1};
    for (size_t i = 0; i < n; i += 2) {
        const char16_t c = unit(i);
        if (is_high_surrogate(c) && i + 2 < n && is_low_surrogate(unit(i + 2))) {
            out += c;
            out += unit(i + 2);
            i += 2;
        } else if (is_high_surrogate(c) || is_low_surrogate(c)) {
            out += kept_byte_unit(static_cast<unsigned char>(bytes[i]));
            out += kept_byte_unit(static_cast<unsigned char>(bytes[i + 1]));
        } else {
            out += c;
        }
    }
    if (n < bytes.size()) out += kept_byte_unit(static_cast<unsigned char>(bytes.back()));
    return out;
}

// Each thread opens its own converters, at their first use there: a descriptor keeps its shift
// state between calls, so the start-up read and the window's thread must never share one.
iconv_converter& from_euc_jp() {
    thread_local iconv_converter c("UTF-16LE", "EUC-JP-MS");  // EUC-JP with the NEC and IBM rows
    return c;
}

iconv_converter& from_euc_jisx0213() {
    thread_local iconv_converter c("UTF-16LE", "EUC-JISX0213");
    return c;
}

// The whole file through iconv, or nothing when any of it is no character there. Part by part
// through a small buffer, so that a file that is no such text costs only as far as its first
// wrong byte.
std::optional<std::u16string> decode_whole(std::string_view bytes, iconv_converter& c) {
    std::u16string out;
    char16_t part[8192];
    const char* in = bytes.data();
    size_t in_left = bytes.size();
    int err = E2BIG;
    for (bool first = true; err == E2BIG; first = false) {
        char* dst = reinterpret_cast<char*>(part);
        size_t out_left = sizeof part;
        err = first ? c.run(in, in_left, dst, out_left) : c.resume(in, in_left, dst, out_left);
        out.append(part, (sizeof part - out_left) / 2);
    }
    if (err != 0 || in_left != 0) return std::nullopt;
    return out;
}

// The character sets an ISO-2022-JP text switches between by its escape sequences.
enum class jis_set { ascii, katakana, jis0208, jis0212, jis0213_plane1, jis0213_plane2 };

struct designation {
    std::string_view escape;
    jis_set set;
};

// Longest first where one begins another. JIS X 0201 Roman is read as ASCII, as mail programs
// meant it (its yen sign and overline stand where backslash and tilde are).
constexpr designation designations[] = {
    {"\x1B&@\x1B$B", jis_set::jis0208}, {"\x1B$(B", jis_set::jis0208},        {"\x1B$(D", jis_set::jis0212},
    {"\x1B$(O", jis_set::jis0213_plane1}, {"\x1B$(Q", jis_set::jis0213_plane1}, {"\x1B$(P", jis_set::jis0213_plane2},
    {"\x1B$@", jis_set::jis0208},         {"\x1B$B", jis_set::jis0208},         {"\x1B(B", jis_set::ascii},
    {"\x1B(J", jis_set::ascii},           {"\x1B(H", jis_set::ascii},           {"\x1B(I", jis_set::katakana},
};

const designation* designation_at(std::string_view bytes) {
    for (const designation& d : designations)
        if (bytes.starts_with(d.escape)) return &d;
    return nullptr;
}

// An escape sequence as ISO 2022 builds one: ESC, intermediate bytes 0x20..0x2F, a final byte.
size_t escape_length(std::string_view bytes) {
    size_t n = 1;
    while (n < bytes.size() && bytes[n] >= 0x20 && bytes[n] <= 0x2F) ++n;
    if (n < bytes.size() && bytes[n] >= 0x30 && bytes[n] <= 0x7E) ++n;
    return n;
}

// A run of double-byte characters of one set, through the EUC form that iconv reads.
bool decode_double_bytes(std::u16string& out, std::string_view run, jis_set set) {
    if (run.size() % 2 != 0) return false;
    std::string euc;
    euc.reserve(run.size() * 3 / 2);
    for (size_t i = 0; i < run.size(); i += 2) {
        if (set == jis_set::jis0212 || set == jis_set::jis0213_plane2) euc += '\x8F';
        euc += static_cast<char>(run[i] | 0x80);
        euc += static_cast<char>(run[i + 1] | 0x80);
    }
    const bool jis0213 = set == jis_set::jis0213_plane1 || set == jis_set::jis0213_plane2;
    std::optional<std::u16string> text = decode_whole(euc, jis0213 ? from_euc_jisx0213() : from_euc_jp());
    if (!text) return false;
    out += *text;
    return true;
}

// ISO-2022-JP as Japanese mail uses it: ASCII, half-width katakana (ESC ( I, or SO and SI), JIS
// X 0208, 0212 and 0213. Nothing unless it designates one of these and every character reads;
// an escape sequence of another kind is kept as its bytes.
std::optional<std::u16string> decode_iso2022jp(std::string_view bytes) {
    // One look for an escape first: a large ASCII file holds none, and is passed over once.
    if (bytes.find('\x1B') == std::string_view::npos ||
        std::none_of(std::begin(designations), std::end(designations),
                     [&](const designation& d) { return bytes.find(d.escape) != std::string_view::npos; }))
        return std::nullopt;
    std::u16string out;
    reserve_large(out, bytes.size());
    jis_set set = jis_set::ascii;
    bool shifted_out = false;  // SO: half-width katakana until SI
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1B) {
            if (const designation* d = designation_at(bytes.substr(i))) {
                set = d->set;
                i += d->escape.size();
            } else {
                for (const size_t n = i + escape_length(bytes.substr(i)); i < n; ++i)
                    out += kept_byte_unit(static_cast<unsigned char>(bytes[i]));
            }
            continue;
        }
        if (b == 0x0E || b == 0x0F) {
            shifted_out = b == 0x0E;
            ++i;
            continue;
        }
        // Controls and blanks stand for themselves in every set, line ends among them.
        if (b <= 0x20 || b == 0x7F || (set == jis_set::ascii && !shifted_out)) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        if (set == jis_set::katakana || shifted_out) {
            if (b > 0x5F) return std::nullopt;
            out += static_cast<char16_t>(0xFF61 + (b - 0x21));
            ++i;
            continue;
        }
        size_t end = i;
        while (end < bytes.size() && bytes[end] > 0x20 && bytes[end] < 0x7F) ++end;
        if (!decode_double_bytes(out, bytes.substr(i, end - i), set)) return std::nullopt;
        i = end;
    }
    return out;
}

// The name uchardet gives the bytes, upper case; empty when it finds none. It has made up its
// mind long before the end of a long file, so it sees the first 64 KB.
std::string detected_charset(std::string_view bytes) {
    bytes = bytes.substr(0, 64 * 1024);
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> ud(uchardet_new(), uchardet_delete);
    if (!ud || uchardet_handle_data(ud.get(), bytes.data(), bytes.size()) != 0) return {};
    uchardet_data_end(ud.get());
    std::string name = uchardet_get_charset(ud.get());
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

bool names(const std::string& charset, text_encoding e) {
    switch (e) {
        case text_encoding::utf8: return charset == "UTF-8";
        case text_encoding::cp932: return charset == "SHIFT_JIS" || charset == "CP932" || charset == "WINDOWS-31J";
        case text_encoding::euc_jp: return charset == "EUC-JP";
        default: return false;
    }
}

bool only_single_bytes(std::u16string_view cp932_text) {
    return std::all_of(cp932_text.begin(), cp932_text.end(), [](char16_t c) { return cp932_length(c) != 2; });
}

struct candidate {
    text_encoding encoding;
    std::u16string text;
};

}  // namespace

decoded_file decode_text_file(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        decoded_file f{{}, text_encoding::utf8};
        append_decoded_utf8(f.text, bytes.substr(3));
        return f;
    }
    if (bytes.starts_with("\xFF\xFE")) return {decode_utf16(bytes.substr(2), false), text_encoding::utf16le};
    if (bytes.starts_with("\xFE\xFF")) return {decode_utf16(bytes.substr(2), true), text_encoding::utf16be};
    if (!has_high_byte(bytes)) {
        if (auto text = decode_iso2022jp(bytes)) return {std::move(*text), text_encoding::iso2022jp};
        return {decode_cp932(bytes), text_encoding::cp932};
    }

    std::vector<candidate> valid;
    {
        std::u16string utf8_text;
        if (append_valid_utf8(utf8_text, bytes)) valid.push_back({text_encoding::utf8, std::move(utf8_text)});
    }
    if (auto cp932_text = decode_cp932_strict(bytes)) valid.push_back({text_encoding::cp932, std::move(*cp932_text)});
    // iconv passes bytes 0x80..0x9F through as the C1 controls, which no EUC-JP text holds.
    if (auto euc = decode_whole(bytes, from_euc_jp());
        euc && std::none_of(euc->begin(), euc->end(), [](char16_t c) { return c >= 0x80 && c <= 0x9F; }))
        valid.push_back({text_encoding::euc_jp, std::move(*euc)});

    auto take = [](candidate& c) { return decoded_file{std::move(c.text), c.encoding}; };
    if (valid.empty()) {
        // Valid in none: the reading that keeps the fewest bytes, as a UTF-8 text cut inside its
        // last character wants; code page 932 on a tie.
        std::u16string cp932_text, utf8_text;
        const size_t cp932_kept = append_decoded_cp932(cp932_text, bytes);
        if (append_decoded_utf8(utf8_text, bytes) < cp932_kept) return {std::move(utf8_text), text_encoding::utf8};
        return {std::move(cp932_text), text_encoding::cp932};
    }
    if (valid.size() == 1) return take(valid.front());

    const std::string charset = detected_charset(bytes);
    for (candidate& c : valid)
        if (names(charset, c.encoding)) return take(c);
    if (valid.front().encoding == text_encoding::utf8) return take(valid.front());
    // Code page 932 and EUC-JP both.
    candidate& cp932 = valid.front();  // and EUC-JP after it
    return take(only_single_bytes(cp932.text) ? valid.back() : cp932);
}


std::u16string_view encoding_name(text_encoding encoding) {
    switch (encoding) {
        case text_encoding::cp932: return u"Shift-JIS";
        case text_encoding::utf8: return u"UTF-8";
        case text_encoding::utf16le: return u"UTF-16LE";
        case text_encoding::utf16be: return u"UTF-16BE";
        case text_encoding::euc_jp: return u"EUC-JP";
        case text_encoding::iso2022jp: return u"ISO-2022-JP";
    }
    return u"Shift-JIS";
}

}  // namespace qv
