// reflow_file WIDTH IN OUT: the Width command's rule over a whole file of code page 932 text,
// for benchmarks and for checking the rule on large inputs. OUT may be IN.
#include "formats/plain_text.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "text/reformat_width.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr int exit_bad_arguments = 2;
constexpr int exit_io_failure = 1;

int usage(const char* why) {
    std::fprintf(stderr,
                 "reflow_file: %s\n"
                 "usage: reflow_file WIDTH IN OUT\n"
                 "  Breaks every line of IN (code page 932, CR LF) that does not start with \">\" or \"\xef\xbc\x9e\"\n"
                 "  into pieces of WIDTH columns (a double-byte character counts 2) and writes OUT.\n"
                 "  WIDTH is a whole number from 1 to 32767.\n",
                 why);
    return exit_bad_arguments;
}

bool parse_width(std::string_view arg, int& width) {
    auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), width);
    return ec == std::errc{} && end == arg.data() + arg.size() && width >= 1 && width <= 32767;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return usage("expected three arguments");
    int width = 0;
    if (!parse_width(argv[1], width)) {
        std::string why = std::string("WIDTH \"") + argv[1] + "\" is not a whole number from 1 to 32767";
        return usage(why.c_str());
    }
    const std::filesystem::path in = argv[2];
    const std::filesystem::path out = argv[3];

    std::string bytes;
    if (qv::io_status s = qv::read_file(in, bytes); !s) {
        std::fprintf(stderr, "reflow_file: cannot read %s: %s\n", argv[2], s.error.c_str());
        return exit_io_failure;
    }
    std::u16string text = qv::plain_text(qv::decode_cp932(bytes));
    // U+FFFD has no code in code page 932, so it can only stand for a byte that was unreadable.
    if (text.find(u'\uFFFD') != std::u16string::npos)
        std::fprintf(stderr, "reflow_file: warning: %s holds bytes that are not code page 932; each is written as \"?\"\n",
                     argv[2]);

    std::string reflowed = qv::encode_cp932(qv::reformat_width(text, width));
    if (qv::io_status s = qv::write_file_atomic(out, reflowed); !s) {
        std::fprintf(stderr, "reflow_file: cannot write %s: %s\n", argv[3], s.error.c_str());
        return exit_io_failure;
    }
    return 0;
}
