/*
 * Sorts the program's arguments: a request for usage or version, the part the toolkit may read,
 * and the mails to open. The first "--" is the border that toolkit_argc finds and
 * information_request respects. What remains afterwards goes to command_line_mails, which looks at
 * the disk to tell one path in parts from several paths.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/files.h"

#ifndef QV_VERSION
#error "QV_VERSION comes from the project's version in CMake"
#endif

namespace qv {

int toolkit_argc(int argc, char** argv) {
    // Starts past the program's name. For "quondelvane -style x -- -reverse" the result is 3, the
    // index of "--".
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0) return i;
    return argc;
}

std::u16string command_line_text(const std::vector<std::string>& arguments) {
    std::string joined;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // Empty arguments count too: "a" and "" give "a" with a blank after it.
        if (i > 0) joined += ' ';
        joined += arguments[i];
    }
    return to_text(std::filesystem::path(joined));
}

std::optional<std::string> information_request(int argc, char** argv) {
    // After "--" the word "--help" is a file name. Before it, the first of the two requests wins.
    const int options_end = toolkit_argc(argc, argv);
    for (int i = 1; i < options_end; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) return std::string("quondelvane " QV_VERSION "\n");
        if (std::strcmp(argv[i], "--help") == 0)
            return std::string(
                "Usage: quondelvane [QT-OPTION]... [MAIL]...\n"
                "       quondelvane [QT-OPTION]... -- MAIL...\n"
                "Write plain-text mails in Shift-JIS (code page 932) with CR LF line ends, wrapped\n"
                "to the width the mail service needs. MAIL, if given, is opened at start; while\n"
                "Quondelvane runs already on this display, it opens the mail there instead.\n"
                "\n"
                "Qt takes its own options (-style, -reverse, ...) from the command line first.\n"
                "Put -- before a mail whose name could be taken for an option:\n"
                "  quondelvane -- -reverse    opens the file \"-reverse\"\n"
                "Everything after -- is the mail's path, byte for byte; the arguments that make\n"
                "up the path are joined by single blanks, unless each names a file of its own\n"
                "and together they name none: then each is a mail.\n"
                "\n"
                "  --help       show this help and end\n"
                "  --version    show the version and end\n");
    }
    return std::nullopt;
}

std::vector<std::u16string> command_line_mails(const std::vector<std::string>& arguments) {
    const std::u16string joined = command_line_text(arguments);
    if (joined.empty()) return {};
    // A single path with blanks wins over several: "my" and "mail.txt" stay one path if "my
    // mail.txt" exists, or if either part names nothing.
    const bool each_names_one = arguments.size() > 1 && !something_at(to_path(joined)) &&
                                std::all_of(arguments.begin(), arguments.end(), [](const std::string& a) {
                                    return !a.empty() && something_at(std::filesystem::path(a));
                                });
    if (!each_names_one) return {joined};
    std::vector<std::u16string> mails;
    for (const std::string& a : arguments) mails.push_back(to_text(std::filesystem::path(a)));
    return mails;
}

}  // namespace qv
