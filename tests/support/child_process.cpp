/*
 * Runs test bodies in forked children and brings their results back over pipes as texts with a
 * length in front. One path forks a child for a single body, reads its report, then collects its
 * exit status. The other keeps a child alive and exchanges a step number for a report each time,
 * so memory changed by one step is there for the next. In both, the body works on a copy of the
 * parent's memory, and only the text returns.
 */
#include "support/child_process.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace qv::test {
namespace {

// A single write may accept only part of the data, so it goes on from where the last one stopped
// and repeats a call that a signal interrupted.
bool write_all(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// End of input counts as failure even after some bytes have arrived. That is how a parent notices
// a child that died early, and how a lasting child learns that no more steps will come.
bool read_all(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The length goes first, so an empty text still sends eight bytes and differs from no report at
// all; "abc" travels as the number 3 and then three bytes.
void send_text(int fd, const std::string& text) {
    const uint64_t size = text.size();
    write_all(fd, &size, sizeof size);
    write_all(fd, text.data(), text.size());
}

bool receive_text(int fd, std::string& text) {
    uint64_t size = 0;
    if (!read_all(fd, &size, sizeof size)) return false;
    text.resize(size);
    return read_all(fd, text.data(), size);
}

// The user id must go last, because without root the process could no longer change its groups.
// Setting the real, effective and saved ids together leaves no root id to switch back to.
std::string drop_to_nobody() {
    if (::setgroups(0, nullptr) != 0) return std::string("setgroups: ") + std::strerror(errno);
    if (::setresgid(nobody_gid, nobody_gid, nobody_gid) != 0) return std::string("setresgid: ") + std::strerror(errno);
    if (::setresuid(nobody_uid, nobody_uid, nobody_uid) != 0) return std::string("setresuid: ") + std::strerror(errno);
    return {};
}

child_report run(const std::function<std::string()>& body, int timeout_seconds, bool as_nobody) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {std::string("pipe: ") + std::strerror(errno)};
    const pid_t pid = ::fork();
    if (pid < 0) return {std::string("fork: ") + std::strerror(errno)};
    if (pid == 0) {
        ::close(pipe_fds[0]);
        ::alarm(static_cast<unsigned>(timeout_seconds));
        std::string failure = as_nobody ? drop_to_nobody() : std::string();
        // A failed drop becomes the report itself, and the body does not run with the wrong
        // rights.
        if (failure.empty()) failure = body();
        send_text(pipe_fds[1], failure);
        ::_exit(0);  // no destructors or handlers of the test program in the child
    }
    ::close(pipe_fds[1]);
    child_report report;
    std::string text;
    // Read before waiting: a report larger than the pipe holds blocks the child until someone
    // reads, and waitpid would then wait for a child that cannot end.
    const bool reported = receive_text(pipe_fds[0], text);
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        report.timed_out = true;
        report.failure = "the child was still running after " + std::to_string(timeout_seconds) + " s";
    } else if (!reported) {
        // This is the raw wait status, not the exit code; on Linux an exit code of 1 appears as
        // 256.
        report.failure = "the child ended without a report (status " + std::to_string(status) + ")";
    } else {
        report.failure = text;
    }
    return report;
}

}  // namespace

child_report run_in_child(const std::function<std::string()>& body, int timeout_seconds) {
    return run(body, timeout_seconds, false);
}

std::string why_not_as_nobody() {
    if (::geteuid() != 0) return "acting as an ordinary user needs root to drop from";
    return {};
}

child_report run_as_nobody(const std::function<std::string()>& body, int timeout_seconds) {
    return run(body, timeout_seconds, true);
}

int as_second_user(const std::string& shell_command) {
    const std::string id = std::to_string(second_uid);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::execlp("setpriv", "setpriv", ("--reuid=" + id).c_str(), ("--regid=" + id).c_str(), "--clear-groups", "--",
                 "sh", "-c", shell_command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // A shell ended by a signal has no exit status, so it gives -1 as well.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

child_report run_as_ordinary_user(const std::function<std::string()>& body, int timeout_seconds) {
    return run(body, timeout_seconds, ::geteuid() == 0);
}

void give_to_nobody(const std::string& path) {
    std::error_code ec;
    ::chown(path.c_str(), nobody_uid, nobody_gid);
    // Links inside the tree change owner themselves while their targets keep theirs. An error ends
    // the walk without an exception.
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        ::lchown(it->path().c_str(), nobody_uid, nobody_gid);
}

// The child starts with memory as it stands at this fork; later changes in the test do not reach
// it.
instance_process::instance_process(std::function<std::string(size_t)> run_step) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(down[1]);
        ::close(up[0]);
        ::alarm(120);  // a test that loses its way must not leave the child behind
        uint64_t step = 0;
        while (read_all(down[0], &step, sizeof step)) send_text(up[1], run_step(static_cast<size_t>(step)));
        ::_exit(0);
    }
    ::close(down[0]);
    ::close(up[1]);
    to_child_ = down[1];
    from_child_ = up[0];
}

instance_process::~instance_process() {
    // Closing must come before waitpid, or the child would sit in its read until the alarm.
    if (to_child_ >= 0) ::close(to_child_);  // the child's loop ends at the end of its input
    if (from_child_ >= 0) ::close(from_child_);
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

std::string instance_process::run(size_t i) {
    if (pid_ <= 0) return "<no child process>";
    const uint64_t step = i;
    std::string text;
    // One reply is read for each step sent, which keeps the two sides in step. The fallback texts
    // are not empty, so they cannot pass for a success.
    if (!write_all(to_child_, &step, sizeof step) || !receive_text(from_child_, text)) return "<the child is gone>";
    return text;
}

}  // namespace qv::test
