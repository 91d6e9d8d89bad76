#pragma once
// The fixed-strings file "quondelvane.hot": written one entry per line, read field by field, so
// an entry stored with a comma comes back as several entries at the next start.
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "state/app_state.h"

namespace qv {

inline constexpr std::u16string_view hot_strings_file_name = u"quondelvane.hot";

// The store that the file's bytes hold (the rules of load_hot_strings). A line that holds
// exactly one of whole_this_run is that one entry.
HotStrings read_hot_strings(std::string_view bytes, const std::vector<std::u16string>& whole_this_run = {});

// Loads every field of every readable line, up to 512 entries. Unreadable lines, and the lines
// from the first one whose fields no longer fit, are kept unread, byte for byte.
void load_hot_strings(HotStrings& store, const std::filesystem::path& path);
void load_hot_strings(app_state& state);

// Every change is made over the file as it is now, under the support folder's lock, and the
// store then holds what the file reads as (also when the change is refused or fails), with
// one exception: a text signed up in this run stays one entry until the program ends, where
// the next start reads its line as several (a comma) or as another text (leading blanks). A
// file that exists but cannot be read refuses every change and keeps its bytes.

// Refused (nothing changed) when the store is full, or the text holds a line break or a
// character that code page 932 lacks.
io_status append_hot_string(HotStrings& store, const std::filesystem::path& path, std::u16string_view text);
io_status append_hot_string(app_state& state, std::u16string_view text);

// Removes the entry that stands at k in the store, found in the file by its text; refused when
// the file no longer holds it.
io_status remove_hot_string(HotStrings& store, const std::filesystem::path& path, int k);
io_status remove_hot_string(app_state& state, int k);

std::string hot_strings_bytes(const HotStrings& store);

}  // namespace qv
