#pragma once
// The program's command line: the toolkit's options, then the path of one mail, or the paths of
// several.
#include <optional>
#include <string>
#include <vector>

namespace qv {

// How many of the arguments (the program's name included) the toolkit may see: those before
// the first "--", which ends its options, so that a file named like one ("-reverse") stays a
// file name. argc when there is no "--".
int toolkit_argc(int argc, char** argv);

// The mail's path: the arguments that are left, joined by single blanks (an unquoted path with
// blanks arrives in parts), their bytes kept as they are (see to_text).
std::u16string command_line_text(const std::vector<std::string>& arguments);

// What "--help" or "--version" before any "--" asks to be printed (the usage or the version),
// or nothing when the command line names neither. Answered before any display is opened, so
// that both work from a console without one.
std::optional<std::string> information_request(int argc, char** argv);

// The mails to open: the one path of command_line_text; but several arguments that each name
// something on the disk, when their joined text names nothing, are a path each, as a file
// manager passes the files chosen. Empty without arguments.
std::vector<std::u16string> command_line_mails(const std::vector<std::string>& arguments);

}  // namespace qv
