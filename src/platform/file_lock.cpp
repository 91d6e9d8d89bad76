#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace qv {

file_lock::file_lock(const std::filesystem::path& lock_path) {
    // NOTE: O_NOFOLLOW and O_NONBLOCK: a link or a FIFO planted in place of the lock file is
    // refused, not followed or waited on. Read only: flock needs no more, so a lock file without
    // its write bit still serves.
    fd_ = ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        status_ = io_status::failure("Cannot lock " + lock_path.string() + ": " + std::strerror(errno));
        return;
    }
    // Polled rather than waited on without end: a lock that another program keeps for good
    // must not freeze this one.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if ((err != EWOULDBLOCK && err != EINTR) || std::chrono::steady_clock::now() > give_up) {
            status_ = io_status::failure("Cannot lock " + lock_path.string() + ": " +
                                         (err == EWOULDBLOCK ? std::string("another program holds it") : std::strerror(err)));
            ::close(fd_);
            fd_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

file_lock::~file_lock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets the lock go
}

}  // namespace qv
