#pragma once
// The recovery folder, and which running program owns which copies in it.
//
// Each running instance holds the lock file "<instance>.lock" with flock for as long as it
// runs, and names its copies "<instance>.<serial>.qvr" beside it (<instance> is the start time
// in microseconds since 1970 and the process id, "1766231616123456-4242"). The kernel lets go of a flock however the
// process ends, so a lock that another process can take marks copies that nobody looks after;
// a lock that cannot be taken marks an instance that still runs, whose copies are left alone.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace qv {

inline constexpr std::string_view recovery_extension = ".qvr";
// How long a copy the user chose not to open again stays in old/.
inline constexpr std::chrono::hours old_copy_age{24 * 14};

// state_dir()/recovery, made with mode 0700 when missing. An existing folder must be a real
// folder (no link) of this user; any access it gives others is taken away.
io_status make_recovery_folder(std::filesystem::path& folder);

// Replaces the file atomically and leaves it readable and writable by its owner only.
io_status write_private_file(const std::filesystem::path& path, std::string_view bytes);

// This process's claim on its copies, held from construction to destruction.
class recovery_lock {
public:
    explicit recovery_lock(std::filesystem::path folder);
    // Removes the lock file when no copy of this instance is left, so a start after a clean
    // end finds nothing; otherwise the copies outlive it and the next start offers them.
    ~recovery_lock();
    recovery_lock(const recovery_lock&) = delete;
    recovery_lock& operator=(const recovery_lock&) = delete;

    const io_status& status() const { return status_; }
    const std::string& instance() const { return instance_; }
    const std::filesystem::path& folder() const { return folder_; }
    // A name for one more copy of this instance's.
    std::filesystem::path next_copy_path();

private:
    std::filesystem::path folder_;
    std::string instance_;
    io_status status_;
    int fd_ = -1;
    long serial_ = 0;
};

struct left_copy {
    std::filesystem::path file;
    std::string instance;
    long serial = 0;
};

// The copies of instances that no longer run, oldest instance first and in the order each
// made them. The locks of those instances are held meanwhile, so that a second program
// starting at the same moment leaves them to this one.
class orphaned_copies {
public:
    // Takes instances, oldest first, until they hold max_copies copies or more; the copies of
    // the rest are left for a later start. Only files of the user's own, with no other link and
    // not reached through a link, are ever taken; the others are left where they stand.
    orphaned_copies(const std::filesystem::path& folder, std::string_view own_instance,
                    size_t max_copies = SIZE_MAX);
    // Lets the locks go; the lock file of an instance with no copy left is removed.
    ~orphaned_copies();
    orphaned_copies(const orphaned_copies&) = delete;
    orphaned_copies& operator=(const orphaned_copies&) = delete;

    const std::vector<left_copy>& copies() const { return copies_; }
    // Copies of instances not taken for max_copies.
    size_t left_over() const { return left_over_; }
    // Files at the names of copies or locks that are not the user's own, or locks that cannot
    // serve: why each is left alone.
    const std::vector<std::string>& odd_files() const { return odd_; }

    // Renames the copy to a name of this instance's (recovery_lock::next_copy_path).
    io_status adopt(const left_copy& copy, const std::filesystem::path& own_path);
    // Moves it into old/, where its age counts from now.
    io_status set_aside(const left_copy& copy);
    // Puts a copy of its bytes into old/ and leaves it where it is: what could not be read of
    // a damaged copy is kept there while the rest is taken over.
    io_status keep_in_old(const left_copy& copy);

private:
    struct held_lock {
        std::string instance;
        int fd;
    };
    std::filesystem::path folder_;
    std::vector<held_lock> held_;
    std::vector<left_copy> copies_;
    std::vector<std::string> odd_;
    size_t left_over_ = 0;
};

// A regular file of the user's own with no other link, as it stands (no link followed): the
// only kind of file at a copy's name that is ever taken.
bool is_own_file(const std::filesystem::path& file);

// Removes the copies in old/ whose age passed old_copy_age at now.
void remove_old_copies(const std::filesystem::path& folder, std::filesystem::file_time_type now);

}  // namespace qv
