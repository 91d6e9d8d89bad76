#include "help/credits_text.h"

#include <string_view>

namespace qv {
namespace {

// NOTE: the thanks go to the projects the program is built on; it names no person who has not
// agreed to be named.
constexpr std::u16string_view credit_lines[] = {
    u"*Produced And Coded By Velkaro",
    u"*Velkaro's Thanks To:",
    u"   Qt Widgets, Qt SVG",
    u"   Qt Multimedia, libcdio",
    u"   GNU libc iconv, Fontconfig",
    u"   GCC, CMake",
    u"   GoogleTest, Google Benchmark",
    u"   Ninja, Xvfb",
    u"   IPA Fonts, DejaVu Fonts",
    u"   And All My Friends...",
    u"*Velkaro's Special Thanks To:",
    u"   The Qt Project",
    u"   The GNU Project",
    u"   The Debian Project",
    u"   The libcdio developers",
    u"*I Like Technology And Enginering",
    u"        For Piece And Growth Of World.",
};

}  // namespace

std::u16string build_credits_text() {
    std::u16string text;
    for (int i = 0; i < 12; ++i) text += u"\r\n";
    int number = 0;
    for (std::u16string_view line : credit_lines) {
        ++number;
        text += line;
        text += u"\r\n";
        if (number == 1 || number == 10 || number == 15) text += u"\r\n";
    }
    return text;
}

}  // namespace qv
