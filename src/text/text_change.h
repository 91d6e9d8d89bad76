#pragma once
// A replacement of part of a text, as Replace All and Make Common make them.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace qv {

// Units pos..pos + length of a text replaced by `to`, which the change does not own.
struct text_change {
    size_t pos = 0;
    size_t length = 0;
    std::u16string_view to;
    bool operator==(const text_change&) const = default;
};

// The text with the changes (in order, none overlapping the next) made.
inline std::u16string with_changes(std::u16string_view text, std::span<const text_change> changes) {
    std::u16string out;
    size_t grown = 0;
    for (const text_change& c : changes) grown += c.to.size();
    out.reserve(text.size() + grown);
    size_t from = 0;
    for (const text_change& c : changes) {
        out.append(text.substr(from, c.pos - from));
        out.append(c.to);
        from = c.pos + c.length;
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace qv
