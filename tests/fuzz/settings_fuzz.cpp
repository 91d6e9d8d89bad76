// Any bytes give settings or the fresh file; what was read is written and read back the same
// when its texts hold nothing the field rules cut.
#include <cstdint>
#include <string>

#include "formats/settings_file.h"
#include "fuzz_check.h"
#include "encoding/cp932.h"

namespace {
bool plain(const std::u16string& t) {
    return t.find_first_of(u",\"\r\n") == std::u16string::npos && (t.empty() || t.front() != u' ');
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto s = qv::parse_settings(qv::decode_cp932({reinterpret_cast<const char*>(data), size}));
    if (!s) return 0;
    if (plain(s->footer) && plain(s->data_folder) && plain(s->font_name) && plain(s->font_bold) &&
        plain(s->font_italic) && plain(s->font_underline) && plain(s->font_strike)) {
        auto back = qv::parse_settings(qv::settings_text(*s));
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(*back == *s);
    }
    return 0;
}
