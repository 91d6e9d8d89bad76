/*
 * Checks how many leading arguments toolkit_argc leaves to the toolkit, and how command_line_text
 * joins arguments into one UTF-16 text.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(CommandLine, DoubleDashEndsTheToolkitsOptions) {
    struct Case {
        std::vector<std::string> argv;
        int toolkit;
    } table[] = {
        {{"quondelvane"}, 1},
        {{"quondelvane", "mail.txt"}, 2},
        {{"quondelvane", "-style", "fusion", "--", "-reverse"}, 3},
        {{"quondelvane", "--", "--"}, 1},
    };
    // The count includes the program name and stops before the first "--": name, -style and fusion
    // make 3, and -reverse stays out.
    for (Case& c : table) {
        std::vector<char*> argv;
        for (std::string& a : c.argv) argv.push_back(a.data());
        EXPECT_EQ(toolkit_argc(static_cast<int>(argv.size()), argv.data()), c.toolkit) << c.argv.back();
    }
}

TEST(CommandLine, ThePathKeepsItsBytesAndItsBlanks) {
    EXPECT_EQ(command_line_text({}), u"");
    EXPECT_EQ(command_line_text({"-reverse"}), u"-reverse");
    EXPECT_EQ(command_line_text({"my", "mail.txt"}), u"my mail.txt");
    EXPECT_EQ(command_line_text({"", "x"}), u" x");
    // FF is no UTF-8 and becomes the unit DCFF, while E3 83 A1 decodes to U+30E1.
    EXPECT_EQ(command_line_text({"/m\xFF\xE3\x83\xA1.txt"}), u"/m\xDCFF\u30E1.txt");
}

}  // namespace
}  // namespace qv
