#pragma once
// Finding a text in the mail the way Find and Replace take it: optionally without regard to
// case, to full and half width (ＡＢＣ is ABC, ｶﾞｲﾄﾞ is ガイド, １２ is 12) and to hiragana
// against katakana (かな is カナ). A line end in the text (CR LF, LF or the editor's paragraph
// separator) is one unit of the search, which "\n" in the pattern stands for.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct search_options {
    bool match_case = false;
    bool width_as_one = false;
    bool kana_as_one = false;
};

// A place in the searched text: units from its start.
struct text_range {
    size_t pos = 0;
    size_t length = 0;
    bool operator==(const text_range&) const = default;
};

// The pattern as the field gives it, with "\n" read as a line end and "\\" as a backslash;
// any other backslash stands for itself.
std::u16string pattern_text(std::u16string_view field);

class text_search {
public:
    text_search(std::u16string_view pattern, search_options options);

    bool empty() const { return pattern_.empty(); }
    // The first match that starts at or after `from`.
    std::optional<text_range> next(std::u16string_view text, size_t from) const;
    // The last match that starts before `before`.
    std::optional<text_range> previous(std::u16string_view text, size_t before) const;
    // Every match, left to right, none overlapping the one before it.
    std::vector<text_range> all(std::u16string_view text) const;

private:
    // The unit the text stands for at i once folded, and how many units of it that took.
    char16_t folded_at(std::u16string_view text, size_t i, size_t& units) const;
    // The length of the match at i, or 0.
    size_t match_at(std::u16string_view text, size_t i) const;
    // Whether a match may start at a unit (a cheap test before match_at).
    bool may_start(char16_t c) const {
        const char16_t f = fold_[c];
        return f == first_ || f == first_base_;
    }

    std::u16string pattern_;  // folded
    const std::array<char16_t, 0x10000>& fold_;
    search_options options_;
    char16_t first_ = 0;
    // The kana that, with a half-width voiced mark after it, folds to the pattern's first unit.
    char16_t first_base_ = 0;
};

}  // namespace qv
