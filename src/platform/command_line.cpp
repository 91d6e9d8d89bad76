/*
 * Splits off the toolkit's arguments at the first "--" and joins a list of arguments into one
 * text.
 */
#include "platform/command_line.h"

#include <cstring>
#include <filesystem>

#include "platform/files.h"

namespace qv {

int toolkit_argc(int argc, char** argv) {
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0) return i;
    return argc;
}

std::u16string command_line_text(const std::vector<std::string>& arguments) {
    std::string joined;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += arguments[i];
    }
    return to_text(std::filesystem::path(joined));
}

}  // namespace qv
