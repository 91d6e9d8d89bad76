// make_common [--ascii] IN OUT: Make Common over a whole file of code page 932 text, so that a
// folder of mails can be cleaned before they go out. OUT may be IN.
#include "encoding/cp932.h"
#include "encoding/utf8.h"
#include "platform/files.h"
#include "text/common_chars.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int exit_bad_arguments = 2;
constexpr int exit_io_failure = 1;

constexpr const char* usage_text =
    "usage: make_common [--ascii] IN OUT\n"
    "  Writes OUT as IN (code page 932) with every machine-dependent character in a form every\n"
    "  system reads (\xe2\x91\xa0 as (1), \xe3\x88\xb1 as (\xe6\xa0\xaa), half-width katakana in full width). OUT may be IN.\n"
    "  Kanji without such a form are kept and named on standard error; every other byte stays.\n"
    "  --ascii  full-width ASCII letters and digits become half-width as well.\n"
    "  --help   shows this text.\n";

int usage(const char* why) {
    std::fprintf(stderr, "make_common: %s\n%s", why, usage_text);
    return exit_bad_arguments;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    bool ascii_width = false;
    if (argc > 1 && std::strcmp(argv[1], "--ascii") == 0) {
        ascii_width = true;
        --argc;
        ++argv;
    }
    if (argc != 3) return usage("expected IN OUT");
    std::string bytes;
    if (const qv::io_status read = qv::read_file(argv[1], bytes, qv::max_file_bytes); !read) {
        std::fprintf(stderr, "make_common: cannot read %s: %s\n", argv[1], read.error.c_str());
        return exit_io_failure;
    }
    // Bytes that are no character are kept through the round trip and written back as they were.
    std::u16string text = qv::decode_cp932(bytes);
    const qv::common_changes changes = qv::make_common(text, ascii_width);
    if (!changes.left.empty()) {
        std::u16string named;
        for (const char16_t c : changes.left) named += c;
        std::string shown;
        qv::append_encoded_utf8(shown, named);
        std::fprintf(stderr, "make_common: %s: kept without a common form: %s\n", argv[1], shown.c_str());
    }
    bytes = qv::encode_cp932(qv::with_changes(text, changes.changes));
    if (const qv::io_status written = qv::write_file_atomic(argv[2], bytes); !written) {
        std::fprintf(stderr, "make_common: cannot write %s: %s\n", argv[2], written.error.c_str());
        return exit_io_failure;
    }
    return 0;
}
