#include "recovery/recovery_file.h"

#include <algorithm>
#include <charconv>

#include "encoding/utf16.h"
#include "encoding/utf8.h"
#include "platform/files.h"
#include "text/crlf_text.h"

namespace qv {
namespace {

constexpr std::string_view magic_line = "QVRECOVERY 1\n";

// The name takes the UTF-8 conversion of file names (to_path, to_text), so that a mail's name
// comes back as the very same file whatever bytes it holds.
std::string name_bytes(std::u16string_view name) { return to_path(name).native(); }
std::u16string name_text(std::string_view bytes) { return to_text(std::filesystem::path(std::string(bytes))); }


// The longest beginning of bytes that does not stop inside a UTF-8 sequence: how far a field
// cut off by the end of the file can be read.
size_t whole_prefix(std::string_view s) {
    size_t n = s.size();
    size_t back = 0;
    while (back < 3 && back < n && (static_cast<unsigned char>(s[n - 1 - back]) & 0xC0) == 0x80) ++back;
    if (back == n) return n;
    const unsigned char lead = static_cast<unsigned char>(s[n - 1 - back]);
    const size_t needs = (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 0;
    return needs > back ? n - 1 - back : n;
}

std::string field_head(std::string_view key, std::uintmax_t length) {
    return std::string(key) + ' ' + std::to_string(length) + '\n';
}

void append_field(std::string& out, std::string_view key, std::string_view bytes) {
    out += field_head(key, bytes.size());
    out += bytes;
    out += '\n';
}

// The magic line and every field before the text, as both writers give them.
void append_head_fields(std::string& out, std::u16string_view name, const MailHeader& header) {
    out += magic_line;
    append_field(out, "name", name_bytes(name));
    append_field(out, "to", utf8_with_kept_units(header.to));
    append_field(out, "sub", utf8_with_kept_units(header.sub));
    append_field(out, "from", utf8_with_kept_units(header.from));
}

// Reads "key <n>\n<n bytes>\n" at the front of rest. False when the field is missing or broken;
// a field whose bytes run past the end gives those that are there and sets cut.
bool take_field(std::string_view& rest, std::string_view key, std::u16string& value, bool& cut,
                std::u16string (*decode)(std::string_view) = text_with_kept_units) {
    if (rest.substr(0, key.size()) != key || rest.substr(key.size(), 1) != " ") return false;
    rest.remove_prefix(key.size() + 1);
    size_t eol = rest.find('\n');
    if (eol == std::string_view::npos || eol == 0 || eol > 12) return false;
    size_t length = 0;
    auto [end, err] = std::from_chars(rest.data(), rest.data() + eol, length);
    if (err != std::errc{} || end != rest.data() + eol) return false;
    rest.remove_prefix(eol + 1);
    if (length >= rest.size()) {
        // Cut short inside the field: keep its whole characters.
        std::string_view part = rest.substr(0, std::min(length, rest.size()));
        value = decode(part.substr(0, whole_prefix(part)));
        cut = true;
        rest = {};
        return true;
    }
    if (rest[length] != '\n') return false;
    value = decode(rest.substr(0, length));
    rest.remove_prefix(length + 1);
    return true;
}

// One part of the editor's text at a time, as the copy's text field holds it: its line ends as
// CR LF, the rest as utf8_with_kept_units gives it. A part never ends between the halves of a
// surrogate pair, so the parts together give what the whole would.
class editor_text_parts {
public:
    explicit editor_text_parts(std::u16string_view text) : rest_(text) {}

    // False when the text is used up; else `out` holds the next part's bytes.
    bool next(std::string& out) {
        if (rest_.empty()) return false;
        constexpr size_t part_units = size_t{1} << 19;
        size_t n = std::min(part_units, rest_.size());
        if (n < rest_.size() && n > 1 && is_high_surrogate(rest_[n - 1])) --n;
        out = utf8_with_kept_units(crlf_text(rest_.substr(0, n)));
        rest_.remove_prefix(n);
        return true;
    }

private:
    std::u16string_view rest_;
};

}  // namespace

bool recovery_bytes_in_parts(std::u16string_view name, const MailHeader& header, std::u16string_view editor_text,
                             const recovery_part_sink& put) {
    std::string head;
    append_head_fields(head, name, header);
    // The field's length goes before its bytes: a first pass counts them, as the second gives them.
    std::uintmax_t length = 0;
    std::string part;
    for (editor_text_parts parts(editor_text); parts.next(part);) length += part.size();
    head += field_head("text", length);
    if (!put(head)) return false;
    for (editor_text_parts parts(editor_text); parts.next(part);)
        if (!put(part)) return false;
    return put("\nend\n");
}

std::string recovery_bytes(const RecoveryCopy& copy) {
    std::string out;
    out.reserve(magic_line.size() + copy.text.size() + copy.name.size() + 64);
    append_head_fields(out, copy.name, copy.header);
    append_field(out, "text", utf8_with_kept_units(copy.text));
    out += "end\n";
    return out;
}

ParsedRecovery parse_recovery(std::string_view bytes) {
    ParsedRecovery parsed;
    if (bytes.substr(0, magic_line.size()) != magic_line) {
        // "QVRECOVERY <n>" of a later format: a newer program's copy, not damage.
        constexpr std::string_view word = "QVRECOVERY ";
        if (bytes.starts_with(word)) {
            const std::string_view digits = bytes.substr(word.size(), bytes.find('\n') - word.size());
            unsigned version = 0;
            auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
            if (err == std::errc{} && end == digits.data() + digits.size() && version > 1 &&
                bytes.find('\n') != std::string_view::npos)
                parsed.state = recovery_state::newer;
        }
        return parsed;
    }
    std::string_view rest = bytes.substr(magic_line.size());
    bool cut = false;
    // A name cut short could name another file, which Over Write would then replace.
    if (!take_field(rest, "name", parsed.copy.name, cut, name_text) || cut) {
        parsed.copy.name.clear();
        return parsed;
    }
    parsed.state = recovery_state::cut_short;
    // A header value cut short is dropped rather than kept in part: Save asks about an empty
    // one, but would send a shortened ID without a word.
    std::u16string* headers[] = {&parsed.copy.header.to, &parsed.copy.header.sub, &parsed.copy.header.from};
    std::string_view keys[] = {"to", "sub", "from"};
    for (size_t i = 0; i < 3; ++i) {
        if (!take_field(rest, keys[i], *headers[i], cut)) return parsed;
        if (cut) {
            headers[i]->clear();
            return parsed;
        }
    }
    if (!take_field(rest, "text", parsed.copy.text, cut) || cut) return parsed;
    if (rest == "end\n") parsed.state = recovery_state::whole;
    return parsed;
}

}  // namespace qv
