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
    EXPECT_EQ(command_line_text({"/m\xFF\xE3\x83\xA1.txt"}), u"/m\xDCFF\u30E1.txt");
}

TEST(CommandLine, HelpAndVersionAreAnsweredOnlyBeforeTheDoubleDash) {
    struct Case {
        std::vector<std::string> argv;
        const char* answer_starts;  // nullptr: the program starts as usual
    } table[] = {
        {{"quondelvane", "--help"}, "Usage: quondelvane"},
        {{"quondelvane", "--version"}, "quondelvane " QV_VERSION "\n"},
        {{"quondelvane", "-style", "fusion", "mail.txt", "--version"}, "quondelvane "},
        {{"quondelvane", "--version", "--help"}, "quondelvane "},
        {{"quondelvane"}, nullptr},
        {{"quondelvane", "mail.txt"}, nullptr},
        {{"quondelvane", "--", "--help"}, nullptr},  // a file named "--help"
        {{"quondelvane", "-help"}, nullptr},
        {{"quondelvane", "--helpful"}, nullptr},
    };
    for (Case& c : table) {
        std::vector<char*> argv;
        for (std::string& a : c.argv) argv.push_back(a.data());
        const auto answer = information_request(static_cast<int>(argv.size()), argv.data());
        if (c.answer_starts == nullptr) {
            EXPECT_FALSE(answer.has_value()) << c.argv.back();
        } else {
            ASSERT_TRUE(answer.has_value()) << c.argv.back();
            EXPECT_TRUE(answer->starts_with(c.answer_starts)) << *answer;
        }
    }
}

TEST(CommandLine, TheUsageTellsTheDoubleDashRule) {
    char name[] = "quondelvane", help[] = "--help";
    char* argv[] = {name, help};
    const std::string usage = information_request(2, argv).value();
    EXPECT_NE(usage.find("-- MAIL"), std::string::npos) << usage;
    EXPECT_NE(usage.find("quondelvane -- -reverse"), std::string::npos) << usage;
    EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
}  // namespace qv
