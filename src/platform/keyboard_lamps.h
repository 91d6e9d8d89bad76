#pragma once
// The lamps of the keyboards attached to this computer, as the kernel shows them
// (/sys/class/leds/inputN::capslock and the like): a lock's state where the display itself
// does not tell it.
#include <filesystem>
#include <optional>
#include <string_view>

namespace qv {

// Whether a lamp of this kind ("capslock", "kana") is lit on any keyboard; nothing when no
// keyboard has one that can be read.
std::optional<bool> keyboard_lamp(std::string_view kind, const std::filesystem::path& leds = "/sys/class/leds");

}  // namespace qv
