#pragma once
// An advisory lock (flock) on a lock file, held for as long as the object lives. Every writer
// that takes the same lock file waits for the others, whichever process it is in.
#include <filesystem>

#include "platform/files.h"

namespace qv {

class file_lock {
public:
    // Creates the lock file when missing and waits for the lock, a few seconds at most: a
    // writer holds it only for one read and one write.
    explicit file_lock(const std::filesystem::path& lock_path);
    ~file_lock();
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;

    // Whether the lock is held; the reason when it is not.
    const io_status& status() const { return status_; }

private:
    int fd_ = -1;
    io_status status_;
};

}  // namespace qv
