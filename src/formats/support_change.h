#pragma once
// A support file loaded, and a support file changed. A change is made over the file as it is
// now rather than from memory: under the support folder's lock the file is read again, the
// user's change is applied to what it holds, and the result is written. Another copy of the
// program, or any other writer, may have changed the file since it was loaded; nothing of
// theirs is lost.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/support_dir.h"

namespace qv {

// What a missing support file becomes at load, which differs by file: the settings file
// "quondelvane.ini" is created fresh with the defaults (load_settings, which also sets a broken
// one aside); the address book and the fixed strings are created empty, so the user sees where
// they live; "quondelvane.conf" is not created, only first written when an option changes.
enum class when_missing { created_empty, not_created };

// The value that `read` makes of the file's bytes at load. A file that exists but cannot be read
// is left as it is and read as empty; every change reads it again and is refused while it
// stays so.
template <class Read>
auto load_support_file(const std::filesystem::path& path, when_missing missing, Read&& read) {
    std::string bytes;
    const io_status status =
        missing == when_missing::created_empty ? read_or_create_empty(path, bytes) : read_file(path, bytes);
    if (!status) bytes.clear();
    return read(std::string_view(bytes));
}

// `change` gets the file's bytes as they are now (empty for a missing file), writes the file
// and gives the write's status. A file that exists but cannot be read is never changed.
template <class Change>
io_status change_support_file(const std::filesystem::path& path, Change&& change) {
    file_lock lock(support_lock_for(path));
    if (!lock.status()) return lock.status();
    std::string bytes;
    if (io_status read = read_file(path, bytes); !read && something_at(path))
        return io_status::failure(read.error + "\nThe file is left as it is.");
    return change(bytes);
}

// Where the entry that the user picked, entry k of memory's list, stands in the file as it is
// now; 0 when the file no longer holds it. Entries are found by their content; equal ones are
// told apart by their order when the file holds as many as memory does, and otherwise by
// their nearness to k.
template <class SameInMemory, class SameInFile>
int picked_in_file(int k, int memory_count, SameInMemory same_in_memory, int file_count, SameInFile same_in_file) {
    int rank = 0, total = 0;
    for (int i = 1; i <= memory_count; ++i)
        if (same_in_memory(i)) {
            ++total;
            if (i <= k) ++rank;
        }
    std::vector<int> hits;
    for (int j = 1; j <= file_count; ++j)
        if (same_in_file(j)) hits.push_back(j);
    if (hits.empty()) return 0;
    if (static_cast<int>(hits.size()) == total && rank >= 1) return hits[static_cast<size_t>(rank - 1)];
    int best = hits.front();
    for (int j : hits)
        if (std::abs(j - k) < std::abs(best - k)) best = j;
    return best;
}

}  // namespace qv
