// A rewrite never drops unread lines, and after one rewrite the store is stable: entries that
// the plain lines cannot carry (a quoted comma or leading blank) split once, then no more.
#include <cstdint>
#include <string>

#include "formats/hot_strings_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::HotStrings store = qv::read_hot_strings({reinterpret_cast<const char*>(data), size});
    FUZZ_CHECK(store.hot_count >= 0 && store.hot_count <= qv::max_hot_strings);
    qv::HotStrings once = qv::read_hot_strings(qv::hot_strings_bytes(store));
    FUZZ_CHECK(once.unread_lines.size() >= store.unread_lines.size());
    qv::HotStrings twice = qv::read_hot_strings(qv::hot_strings_bytes(once));
    FUZZ_CHECK(twice.hot_count == once.hot_count);
    for (int k = 1; k <= once.hot_count; ++k) FUZZ_CHECK(twice.hot_text[k] == once.hot_text[k]);
    FUZZ_CHECK(twice.unread_lines == once.unread_lines);
    return 0;
}
