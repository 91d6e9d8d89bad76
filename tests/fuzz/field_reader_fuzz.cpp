// The readers always move forward and never read past the text.
#include <cstdint>
#include <string>

#include "formats/file_statements.h"
#include "fuzz_check.h"
#include "encoding/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text = qv::decode_cp932({reinterpret_cast<const char*>(data), size});
    size_t line_chars = 0, lines = 0;
    qv::line_reader lr(text);
    while (!lr.at_end()) {
        line_chars += lr.next_line().size();
        ++lines;
    }
    // Every line but the last gives up at least one character to its break, hence the one extra.
    // Two one-character lines around a one-character break: 2 + 2 <= 3 + 1.
    FUZZ_CHECK(line_chars + lines <= text.size() + 1);
    size_t fields = 0, field_chars = 0;
    qv::field_reader fr(text);
    while (!fr.at_end()) {
        field_chars += fr.read_field().size();
        // Checked inside the loop, so a reader that stops advancing fails here instead of looping
        // forever.
        FUZZ_CHECK(++fields <= text.size());
    }
    FUZZ_CHECK(field_chars <= text.size());
    (void)qv::byte_lines({reinterpret_cast<const char*>(data), size});
    return 0;
}
