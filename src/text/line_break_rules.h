#pragma once
// The line-break rules Width may follow on top of its column rule: no line starts with a
// closing mark, punctuation, an iteration or prolonged-sound mark, a small kana or a sound
// mark; no line ends with an opening mark; no break falls between two ASCII letters or digits.
// A break the rules refuse moves back to the nearest place in its piece that they allow, so a
// line only ever gets shorter than the column rule makes it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

enum class break_class : std::uint8_t {
    other,
    no_start,  // may not begin a line
    no_end,    // may not end a line
    word,      // an ASCII letter or digit: no break between two of them
};

namespace line_rules_detail {

inline constexpr std::u16string_view no_start_chars =
    u"）］｝〕〉》」』】”’｣)]}"
    u"、。，．・：；？！､｡･,.:;?!"
    u"ゝゞヽヾ々ーｰ"
    u"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶｧｨｩｪｫｯｬｭｮ"
    u"゛゜ﾞﾟ";
inline constexpr std::u16string_view no_end_chars = u"（［｛〔〈《「『【“‘｢([{";

using class_table = std::array<break_class, 0x10000>;

constexpr class_table make_classes() {
    class_table t{};
    for (char16_t c = u'0'; c <= u'9'; ++c) t[c] = break_class::word;
    for (char16_t c = u'A'; c <= u'Z'; ++c) t[c] = break_class::word;
    for (char16_t c = u'a'; c <= u'z'; ++c) t[c] = break_class::word;
    for (char16_t c : no_start_chars) t[c] = break_class::no_start;
    for (char16_t c : no_end_chars) t[c] = break_class::no_end;
    return t;
}

inline constexpr class_table classes = make_classes();

}  // namespace line_rules_detail

// The class of a character; every character beyond U+FFFF (and every surrogate) is `other`.
constexpr break_class line_break_class(char32_t c) {
    return c < 0x10000 ? line_rules_detail::classes[c] : break_class::other;
}

// Whether the rules let a line end after a character of class `a` and the next begin with b.
constexpr bool break_allowed(break_class a, break_class b) {
    if (b == break_class::no_start || a == break_class::no_end) return false;
    return !(a == break_class::word && b == break_class::word);
}

// Where a break that the column rule puts at `end`, closing the piece that began at `start`,
// falls under the rules: `end` when they allow it there, else the nearest earlier place inside
// the piece that they allow, else `end` after all (one long word, a run of "。"). `text` gives
// `before(k)`, where the character that ends at k begins (never before `start`), and
// `class_at(k)`, the class of the character that begins at k. The same walk serves the text in
// memory and the bytes of a file, so both break in the same places.
template <class Text>
std::size_t ruled_break(const Text& text, std::size_t start, std::size_t end) {
    std::size_t k = end;
    break_class b = text.class_at(k);
    while (k > start) {
        const std::size_t a_pos = text.before(k);
        const break_class a = text.class_at(a_pos);
        if (break_allowed(a, b)) return k;
        k = a_pos;
        b = a;
    }
    return end;
}

}  // namespace qv
