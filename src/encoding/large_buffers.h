#pragma once
// Room for the text of a whole file, reserved so that filling it stays cheap.
#include <string>

namespace qv {

// Reserves room for `size` characters, as reserve() does. Memory new to the program costs a
// page fault for each 4 KB page first written, which for a file of many megabytes takes longer
// than converting it; a large new block is asked for in pages of 2 MB, where the system offers
// them. Room reserved but never written costs no memory either way.
void reserve_large(std::string& s, size_t size);
void reserve_large(std::u16string& s, size_t size);

}  // namespace qv
