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

}  // namespace qv
