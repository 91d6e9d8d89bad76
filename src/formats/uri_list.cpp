/*
 * Turns the text of a dragged list into plain paths. local_files_of_uri_list cuts the list into
 * lines and hands the URIs to local_file, which accepts one that names an absolute path on this
 * machine and gives its path part to unescaped. A refusal at either step comes back as an empty
 * optional, so a bad line is left out without stopping the rest.
 */
#include "formats/uri_list.h"

#include <algorithm>
#include <optional>

namespace qv {

namespace {

// Folds ASCII letters alone, whatever the locale; bytes above 0x7F must match exactly.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Both digits must be present: in "a%4" the sign is at 1, and 1 + 2 reaches the size 3, so
        // the text is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hex_digit(text[i + 1]), low = hex_digit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        // Decoded bytes are not read again: "%2541" gives "%41", not "A".
        i += 2;
    }
    // A NUL would end the name early on its way to the system: another file than the one named.
    if (bytes.find('\0') != std::string::npos) return std::nullopt;
    return bytes;
}

std::optional<std::string> local_file(std::string_view uri, std::string_view host_name) {
    constexpr std::string_view scheme = "file:";
    if (uri.size() < scheme.size() || !same_ignoring_case(uri.substr(0, scheme.size()), scheme)) return std::nullopt;
    std::string_view rest = uri.substr(scheme.size());
    // A query or a fragment is no part of the file's name (a "#" or "?" in a name comes escaped).
    rest = rest.substr(0, std::min(rest.find('?'), rest.find('#')));
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !same_ignoring_case(host, "localhost") && !same_ignoring_case(host, host_name))
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/')) return std::nullopt;
    return unescaped(rest);
}

}  // namespace

std::vector<std::string> local_files_of_uri_list(std::string_view list, std::string_view host_name) {
    std::vector<std::string> files;
    while (!list.empty()) {
        const size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        // Without a final newline the rest of the list is the last line, and emptying the list
        // ends the loop.
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (std::optional<std::string> path = local_file(line, host_name)) files.push_back(std::move(*path));
    }
    return files;
}

}  // namespace qv
