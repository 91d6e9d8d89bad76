#pragma once
// The built-in manual's texts: ten topics, each a run of numbered lines.
#include <cstdint>
#include <string>

namespace qv {

inline constexpr int help_topic_count = 10;

// The caption of the link that chooses `help_topic` (1 to 10); empty outside that range.
std::u16string help_link_caption(int16_t help_topic);

// The topic's lines, each ended by CR LF, with the topic's empty lines in place; the empty text
// for a topic outside 1 to 10. Built afresh on every call.
std::u16string build_help_text(int16_t help_topic);

// The commands added since the manual above was written, on pages of their own: each is reached
// by a link beside the manual's link for its menu, and its text says that it tells of additions.
// The manual's topics stay exactly as they were written.
inline constexpr int help_addition_count = 2;

// Addition 1 tells of the Edit menu, 2 of the Option menu. The topic whose link the addition's
// link stands beside; 0 outside 1 to 2.
int16_t help_addition_beside(int addition);
std::u16string help_addition_caption(int addition);
// The addition's lines, each ended by CR LF, as a topic's are; the empty text outside 1 to 2.
std::u16string build_addition_text(int addition);

}  // namespace qv
