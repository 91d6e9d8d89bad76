/*
 * Finds a pattern by folding: the constructor folds the pattern once, and the text is folded unit
 * by unit as it is compared, so no folded copy is made and the ranges found are positions in the
 * text as given. Folding looks units up in a table shared by the searches with the same options.
 * next and previous both screen a start with may_start before match_at compares the whole pattern.
 */
#include "text/text_search.h"

#include <memory>

#include "text/kana_width.h"

namespace qv {

namespace {

constexpr char16_t lower_case(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xFF21 && c <= 0xFF3A)) return static_cast<char16_t>(c + 0x20);
    // Latin-1, Greek and Cyrillic capitals, which mails quote now and then.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
    return c;
}

using fold_table = std::array<char16_t, 0x10000>;

// What each unit is compared as, for one choice of the options: built once, then a match
// costs one look-up a unit.
std::unique_ptr<fold_table> make_fold_table(const search_options& o) {
    auto table = std::make_unique<fold_table>();
    for (size_t u = 0; u < table->size(); ++u) {
        auto c = static_cast<char16_t>(u);
        if (c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) {
            (*table)[u] = u'\n';
            continue;
        }
        // With width_as_one set and match_case off, Ａ becomes A here and a in the last step.
        if (o.width_as_one) c = full_width_kana(half_width_ascii(c));
        if (o.kana_as_one) c = katakana_of(c);
        if (!o.match_case) c = lower_case(c);
        (*table)[u] = c;
    }
    return table;
}

const fold_table& fold_for(const search_options& o) {
    static std::unique_ptr<fold_table> tables[8];
    static_assert(sizeof(bool) == 1);
    // The options make a key from 0 to 7: match_case and kana_as_one alone give 1 + 4 = 5. Tables
    // are never dropped, so the reference a text_search keeps stays valid.
    const int k = (o.match_case ? 1 : 0) | (o.width_as_one ? 2 : 0) | (o.kana_as_one ? 4 : 0);
    // NOTE: built on first use from the one thread that searches (the window's).
    if (!tables[k]) tables[k] = make_fold_table(o);
    return *tables[k];
}

}  // namespace

std::u16string pattern_text(std::u16string_view field) {
    std::u16string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // Two backslashes and an n give a backslash and an n, not a line end, since the pair is
        // consumed before the n is looked at.
        if (field[i] == u'\\' && i + 1 < field.size() && (field[i + 1] == u'n' || field[i + 1] == u'\\')) {
            out += field[i + 1] == u'n' ? u'\n' : u'\\';
            ++i;
        } else {
            out += field[i];
        }
    }
    return out;
}

text_search::text_search(std::u16string_view pattern, search_options options)
    : fold_(fold_for(options)), options_(options) {
    for (size_t i = 0, units = 0; i < pattern.size(); i += units) pattern_ += folded_at(pattern, i, units);
    if (pattern_.empty()) return;
    first_ = first_base_ = pattern_[0];
    // A pattern that starts with ガ also starts in the text at the ｶ of ｶﾞ.
    if (options_.width_as_one)
        for (char16_t k = u'ア'; k <= u'ホ'; ++k)
            if (fold_[k] == k && (with_voiced_mark(k, 0xFF9E) == first_ || with_voiced_mark(k, 0xFF9F) == first_))
                first_base_ = k;
}

char16_t text_search::folded_at(std::u16string_view text, size_t i, size_t& units) const {
    const char16_t c = text[i];
    units = 1;
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
        units = 2;
        return u'\n';
    }
    // A voiced mark may belong to the kana before it: ｶﾞ gives ガ with units at 2, so callers must
    // step by units.
    if (options_.width_as_one && is_half_width_kana(c)) return fold_[full_width_kana_at(text, i, units)];
    return fold_[c];
}

// The length counts units of the text, not of the pattern: ガ found as ｶﾞ under width_as_one gives
// 2. An empty pattern would give 0, the same as no match, so callers turn it away first.
size_t text_search::match_at(std::u16string_view text, size_t i) const {
    size_t k = i;
    for (const char16_t p : pattern_) {
        if (k >= text.size()) return 0;
        size_t units = 0;
        if (folded_at(text, k, units) != p) return 0;
        k += units;
    }
    return k - i;
}

std::optional<text_range> text_search::next(std::u16string_view text, size_t from) const {
    if (pattern_.empty()) return std::nullopt;
    const char16_t* const data = text.data();
    for (size_t i = from, n = text.size(); i < n; ++i)
        if (may_start(data[i]))
            if (const size_t length = match_at(text, i)) return text_range{i, length};
    return std::nullopt;
}

std::optional<text_range> text_search::previous(std::u16string_view text, size_t before) const {
    if (pattern_.empty()) return std::nullopt;
    // Only the start must lie before `before`: with 5, a match at 4 of length 3 counts. Testing
    // before the decrement lets index 0 be tried.
    for (size_t i = std::min(before, text.size()); i-- > 0;)
        if (may_start(text[i]))
            if (const size_t length = match_at(text, i)) return text_range{i, length};
    return std::nullopt;
}

std::vector<text_range> text_search::all(std::u16string_view text) const {
    std::vector<text_range> found;
    // A match is never of length 0, so each step moves on: aa in aaaa is found at 0 and 2.
    for (std::optional<text_range> m = next(text, 0); m; m = next(text, m->pos + m->length)) found.push_back(*m);
    return found;
}

}  // namespace qv
