/*
 * Builds a scratch folder of lamp entries and checks when keyboard_lamp answers on, off or
 * nothing; entries pile up, so later checks also see the earlier ones.
 */
#include "platform/keyboard_lamps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

// A folder laid out as /sys/class/leds: one entry per lamp, its brightness inside.
TEST(KeyboardLamps, AnyKeyboardsLampCountsAndNoLampIsNoAnswer) {
    // mkdtemp overwrites the six X's in place, so the template must be a writable string.
    std::string name = (fs::temp_directory_path() / "qv-leds-XXXXXX").string();
    const fs::path leds = ::mkdtemp(name.data());
    auto lamp = [&](const std::string& entry, const std::string& brightness) {
        fs::create_directory(leds / entry);
        std::ofstream(leds / entry / "brightness") << brightness;
    };
    EXPECT_EQ(keyboard_lamp("capslock", leds), std::nullopt);
    lamp("input3::capslock", "0\n");
    lamp("input3::numlock", "1\n");
    lamp("input7::kana", "garbage");
    EXPECT_EQ(keyboard_lamp("capslock", leds), false);
    // The entry exists, but unreadable brightness gives no answer rather than off.
    EXPECT_EQ(keyboard_lamp("kana", leds), std::nullopt);
    lamp("input9::capslock", "1\n");
    // input3 still holds 0; input9's 1 is enough.
    EXPECT_EQ(keyboard_lamp("capslock", leds), true);
    EXPECT_EQ(keyboard_lamp("capslock", leds / "missing"), std::nullopt);
    fs::remove_all(leds);
}

}  // namespace
}  // namespace qv
