#include "platform/keyboard_lamps.h"

#include <fstream>
#include <string>
#include <system_error>

namespace qv {

std::optional<bool> keyboard_lamp(std::string_view kind, const std::filesystem::path& leds) {
    const std::string suffix = "::" + std::string(kind);
    std::optional<bool> lit;
    std::error_code error;
    // Stepped without throwing: a lamp that goes away while the folder is read ends the walk,
    // not the program (this runs from the status bar's timer).
    for (auto it = std::filesystem::directory_iterator(leds, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error)) {
        const std::filesystem::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::ifstream in(entry.path() / "brightness");
        long brightness = 0;
        if (!(in >> brightness)) continue;
        lit = lit.value_or(false) || brightness > 0;
    }
    return lit;
}

}  // namespace qv
