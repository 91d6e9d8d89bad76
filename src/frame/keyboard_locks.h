#pragma once
// The keyboard's Caps Lock and Kana lock, where the windowing system reports them.
#include <optional>

namespace qv {

struct keyboard_locks {
    std::optional<bool> caps;  // nothing where the system does not say
    std::optional<bool> kana;
};

keyboard_locks read_keyboard_locks();

}  // namespace qv
