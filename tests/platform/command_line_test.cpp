/*
 * Checks how the program's arguments are divided between the toolkit and the mail, and which
 * arguments are answered with text instead of a normal start. Most tests walk a table. Where a
 * function takes argc and argv, the strings are owned by the test and only pointers into them are
 * passed, so they must outlive the call. The functions for the mail arguments take plain strings,
 * and the last test also needs real files, since the result depends on which names exist.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/files.h"

namespace qv {
namespace {

TEST(CommandLine, DoubleDashEndsTheToolkitsOptions) {
    struct Case {
        std::vector<std::string> argv;
        // Counts the program name and stops before the first "--": "-style fusion" before it gives
        // 3, while a second "--" is already an argument of the mail and leaves 1.
        int toolkit;
    } table[] = {
        {{"quondelvane"}, 1},
        {{"quondelvane", "mail.txt"}, 2},
        {{"quondelvane", "-style", "fusion", "--", "-reverse"}, 3},
        {{"quondelvane", "--", "--"}, 1},
    };
    // Not const, because data() must give the char* that argv is made of.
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
    // An empty argument still gets its joining blank.
    EXPECT_EQ(command_line_text({"", "x"}), u" x");
    // The byte FF is no UTF-8 and becomes the lone surrogate DCFF, while E3 83 A1 decodes as
    // usual.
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
            // Stops the test here, since the next line dereferences the answer.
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

// Several arguments are several mails only when each names something and their joined text
// names nothing: the one path with blanks, unquoted, stays one mail.
TEST(CommandLine, SeveralFilesAreSeveralMails) {
    // mkdtemp fills in the X's in place, so the name needs a writable buffer. The destructor
    // removes the folder on an early return too.
    struct temp_dir {
        std::filesystem::path path;
        temp_dir() {
            std::string name = (std::filesystem::temp_directory_path() / "qv-args-XXXXXX").string();
            path = ::mkdtemp(name.data());
        }
        ~temp_dir() { std::filesystem::remove_all(path); }
    } dir;
    const std::string a = (dir.path / "a").string(), b = (dir.path / "b").string();
    for (const std::string& name : {a, b, (dir.path / "my mail.txt").string(), (dir.path / "\xFF").string()})
        std::ofstream(name) << "x";
    const std::string my = (dir.path / "my").string(), missing = (dir.path / "missing").string();
    std::ofstream(my) << "x";  // "my" alone names a file, and "my mail.txt" another
    // With "my" and "mail.txt" the joined text names an existing file, so one mail results
    // although "my" exists as well. With a missing second name the arguments are also joined into
    // one.
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> mails;
    } table[] = {
        {{}, {}},
        {{a}, {a}},
        {{a, b}, {a, b}},
        {{a, (dir.path / "\xFF").string()}, {a, (dir.path / "\xFF").string()}},
        {{my, "mail.txt"}, {my + " mail.txt"}},
        {{a, missing}, {a + " " + missing}},
    };
    for (const Case& c : table) {
        std::vector<std::u16string> expected;
        // Expected names go through to_text as well, so the name with the byte FF compares in its
        // escaped form.
        for (const std::string& m : c.mails) expected.push_back(to_text(std::filesystem::path(m)));
        EXPECT_EQ(command_line_mails(c.arguments), expected) << c.arguments.size();
    }
}

}  // namespace
}  // namespace qv
