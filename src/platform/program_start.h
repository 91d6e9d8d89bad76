#pragma once
// Starting another program beside this one: no shell, no waiting, no handle kept.
#include <string>
#include <vector>

namespace qv {

// Starts argv[0], looked up on PATH, with the rest as its arguments. True when the program
// was started; false when argv is empty or the program cannot be found or run. The program's
// end is collected in the background so it leaves no zombie behind.
bool start_program(const std::vector<std::string>& argv);

}  // namespace qv
