#pragma once
// What the side-by-side benchmarks of the mail window share: the mail they measure on, and the
// spread of a figure over the rounds.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/cp932.h"

namespace qv::bench {

// Lines of some 64 columns in turn, Japanese, half-width katakana and ASCII, the third a quote
// line (which Width keeps): about `bytes` as a file.
inline std::u16string three_line_mail(size_t bytes, std::u16string_view quote_line) {
    const std::u16string lines[] = {u"日本語のメールの本文です。This is a line of a long mail body..\r\n",
                                    u"ｶﾀｶﾅﾓｱﾘﾏｽ｡ the quick brown fox jumps over the lazy dog, again\r\n",
                                    std::u16string(quote_line)};
    const size_t line_bytes[] = {encode_cp932(lines[0]).size(), encode_cp932(lines[1]).size(),
                                 encode_cp932(lines[2]).size()};
    std::u16string t;
    for (size_t i = 0, used = 0; used < bytes; ++i) {
        t += lines[i % 3];
        used += line_bytes[i % 3];
    }
    return t;
}

struct spread {
    double min, median, max;
};

// Over the rounds: none may be empty.
inline spread spread_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace qv::bench
