#include "text/list_entry.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ListEntry, ALongTextShowsOnlyItsStart) {
    const size_t n = max_list_entry_chars;
    struct Case {
        std::u16string text, shown;
    } table[] = {
        {u"", u""},
        {u"Regards", u"Regards"},
        {std::u16string(n, u'x'), std::u16string(n, u'x')},
        {std::u16string(n + 1, u'x'), std::u16string(n, u'x') + u"\u2026"},
        // A character outside the basic plane across the cut is not split.
        {std::u16string(n - 1, u'x') + u"\U0001F600" + u"y", std::u16string(n - 1, u'x') + u"\u2026"},
        {std::u16string(n - 2, u'x') + u"\U0001F600" + u"y", std::u16string(n - 2, u'x') + u"\U0001F600\u2026"},
    };
    for (const Case& c : table) EXPECT_EQ(list_entry_text(c.text), c.shown) << c.text.size();
    // A line of 200 MB: only the start is copied.
    const std::u16string huge(100u << 20, u'h');
    EXPECT_EQ(list_entry_text(huge).size(), n + 1);
}

}  // namespace
}  // namespace qv
