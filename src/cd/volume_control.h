#pragma once
// The system's volume control, started as a program of its own.
#include <string>
#include <vector>

namespace qv {

// The mixers tried, in order: each a program and its arguments.
const std::vector<std::vector<std::string>>& volume_controls();

// Starts the first of volume_controls() that can be started and returns at once; false when
// none could.
bool start_volume_control();

}  // namespace qv
