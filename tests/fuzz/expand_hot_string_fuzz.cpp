// Expansion always ends a line and leaves no lower-case ASCII letter.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/clock.h"
#include "text/hot_string_expansion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process, on the first input; the fixed time keeps a saved input reproducible.
    static const bool fixed = (qv::set_clock([] { return qv::clock_reading{1996, 12, 14, 11, 33, 58}; }), true);
    (void)fixed;
    // An odd last byte is dropped.
    std::u16string text(reinterpret_cast<const char16_t*>(data), size / 2);
    std::u16string out = qv::expand_hot_string(text);
    FUZZ_CHECK(out.size() >= 2 && out.compare(out.size() - 2, 2, u"\r\n") == 0);
    // At most two units out per unit in, plus the closing CR LF: 10 units give at most 22.
    FUZZ_CHECK(out.size() <= 2 * text.size() + 2);
    for (char16_t c : out) FUZZ_CHECK(!(c >= u'a' && c <= u'z'));
    return 0;
}
