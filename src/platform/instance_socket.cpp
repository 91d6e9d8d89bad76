#include "platform/instance_socket.h"

#include "platform/file_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace qv {

namespace {

constexpr std::string_view magic = "QVOPEN1\n";
// What one read_some takes at most, so that a large message leaves the window's thread to
// other events between its parts.
constexpr size_t read_step = 64 * 1024;

using steady = std::chrono::steady_clock;

std::string safe_name(std::string_view key) {
    std::string out;
    for (unsigned char c : key) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            static constexpr char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out.empty() ? std::string("none") : out;
}

std::string error_text(const std::string& what) { return what + ": " + std::strerror(errno); }

class fd_guard {
public:
    explicit fd_guard(int fd = -1) : fd_(fd) {}
    ~fd_guard() {
        if (fd_ >= 0) ::close(fd_);
    }
    fd_guard(const fd_guard&) = delete;
    fd_guard& operator=(const fd_guard&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool fill_address(const std::filesystem::path& socket, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& name = socket.native();
    if (name.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    return true;
}

bool peer_is_this_user(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

int remaining_ms(steady::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on fd until the deadline; false when the time ran out or the wait failed.
bool wait_for(int fd, short events, steady::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, remaining_ms(deadline));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool write_all(int fd, std::string_view bytes, steady::time_point deadline) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd, POLLOUT, deadline)) continue;
        return false;
    }
    return true;
}

// Reads exactly size bytes; false at the end of the stream, an error or the deadline.
bool read_exactly(int fd, char* out, size_t size, steady::time_point deadline) {
    while (size > 0) {
        const ssize_t n = ::recv(fd, out, size, 0);
        if (n > 0) {
            out += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd, POLLIN, deadline)) continue;
        return false;
    }
    return true;
}

void put_number(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Connected to the socket, its listener checked; -1 when nobody listens there for this user.
int connect_to(const std::filesystem::path& socket, steady::time_point deadline) {
    sockaddr_un address;
    if (!fill_address(socket, address)) return -1;
    fd_guard fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return -1;
    // NOTE: a local socket whose listener's queue is full refuses at once (EAGAIN) rather than
    // connecting later; the start asks again until the wait ends.
    while (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN || remaining_ms(deadline) == 0) return -1;
        ::usleep(10 * 1000);
    }
    if (!peer_is_this_user(fd.get())) return -1;
    return fd.release();
}

}  // namespace

std::optional<instance_place> find_instance_place(std::string_view display_key, std::string& why) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') {
        why = "XDG_RUNTIME_DIR is not set";
        return std::nullopt;
    }
    instance_place place;
    place.folder = std::filesystem::path(runtime) / "quondelvane";
    if (::mkdir(place.folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = error_text(place.folder.string());
        return std::nullopt;
    }
    // Opened without following a link, then checked on what was opened.
    fd_guard dir(::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (dir.get() < 0 || ::fstat(dir.get(), &st) != 0) {
        why = error_text(place.folder.string());
        return std::nullopt;
    }
    if (st.st_uid != ::geteuid()) {
        why = place.folder.string() + " belongs to another user";
        return std::nullopt;
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(dir.get(), 0700) != 0) {
        why = error_text(place.folder.string());
        return std::nullopt;
    }
    const std::string name = "frame-" + safe_name(display_key);
    place.socket = place.folder / (name + ".socket");
    place.lock = place.folder / (name + ".lock");
    sockaddr_un address;
    if (!fill_address(place.socket, address)) {
        why = place.socket.string() + ": the name is too long for a socket";
        return std::nullopt;
    }
    return place;
}

handed_mails::~handed_mails() {
    if (fd_ >= 0) ::close(fd_);
}

bool handed_mails::answer(bool taken) {
    if (fd_ < 0) return false;
    // A start that has closed its end makes the send fail (EPIPE).
    const char byte = taken ? 'Y' : 'N';
    ssize_t n = -1;
    do {
        n = ::send(fd_, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    ::close(std::exchange(fd_, -1));
    return n == 1;
}

incoming_start::incoming_start(int fd) : fd_(fd), need_(magic.size()) {}

incoming_start::~incoming_start() {
    if (fd_ >= 0) ::close(fd_);
}

incoming_start::progress incoming_start::read_some() {
    if (progress_ != progress::reading) return progress_;
    char buffer[4096];
    for (size_t taken = 0; taken < read_step;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            taken += static_cast<size_t>(n);
            if (!feed(buffer, static_cast<size_t>(n))) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return progress_;
        // The start closes its side after the message: it is whole only if it ends there.
        progress_ = n == 0 && field_ == field::end ? progress::complete : progress::refused;
        break;
    }
    if (progress_ == progress::refused) ::close(std::exchange(fd_, -1));
    return progress_;
}

std::unique_ptr<handed_mails> incoming_start::mails() {
    if (progress_ != progress::complete || fd_ < 0) return nullptr;
    return std::make_unique<handed_mails>(std::exchange(fd_, -1), std::move(paths_));
}

// False, with the message refused, as soon as what has come cannot begin a message of ours.
bool incoming_start::feed(const char* bytes, size_t size) {
    while (size > 0) {
        // Anything after the last path is no message of ours.
        if (field_ == field::end) {
            progress_ = progress::refused;
            return false;
        }
        const size_t part = std::min(size, need_ - part_.size());
        part_.append(bytes, part);
        bytes += part;
        size -= part;
        if (part_.size() == need_ && !take_field()) {
            progress_ = progress::refused;
            return false;
        }
    }
    return true;
}

// The current field, whole in part_: checked, kept, and the next one set.
bool incoming_start::take_field() {
    const auto number = [this] {
        const auto b = [this](int i) { return uint32_t{static_cast<unsigned char>(part_[i])}; };
        return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
    };
    switch (field_) {
    case field::head:
        if (part_ != magic) return false;
        field_ = field::count;
        need_ = 4;
        break;
    case field::count:
        count_ = number();
        if (count_ == 0 || count_ > max_handed_paths) return false;
        field_ = field::length;
        need_ = 4;
        break;
    case field::length: {
        const uint32_t length = number();
        if (length == 0 || length > max_handed_path_bytes) return false;
        field_ = field::path;
        need_ = length;
        break;
    }
    case field::path:
        // A path is absolute and cannot hold a zero byte: the system would cut it there.
        if (part_.front() != '/' || part_.find('\0') != std::string::npos) return false;
        paths_.push_back(std::move(part_));
        field_ = paths_.size() == count_ ? field::end : field::length;
        need_ = field_ == field::end ? 0 : 4;
        break;
    case field::end:
        return false;
    }
    part_.clear();
    return true;
}

std::unique_ptr<instance_listener> instance_listener::listen_at(const instance_place& place, std::string& why) {
    sockaddr_un address;
    if (!fill_address(place.socket, address)) {
        why = place.socket.string() + ": the name is too long for a socket";
        return nullptr;
    }
    fd_guard fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) {
        why = error_text("socket");
        return nullptr;
    }
    if (::unlink(place.socket.c_str()) != 0 && errno != ENOENT) {
        why = error_text(place.socket.string());
        return nullptr;
    }
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), 16) != 0) {
        why = error_text(place.socket.string());
        return nullptr;
    }
    // NOTE: a socket's own descriptor does not say which name it has; the name's node does.
    struct stat st {};
    if (::lstat(place.socket.c_str(), &st) != 0) {
        why = error_text(place.socket.string());
        return nullptr;
    }
    return std::unique_ptr<instance_listener>(new instance_listener(fd.release(), place, st.st_dev, st.st_ino));
}

instance_listener::~instance_listener() {
    {
        // A start held up with the lock (stopped in a terminal) keeps the socket where it is
        // rather than the frame from ending.
        file_lock lock(place_.lock);
        struct stat st {};
        if (lock.status() && ::lstat(place_.socket.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_)
            ::unlink(place_.socket.c_str());
    }
    ::close(fd_);
}

std::unique_ptr<incoming_start> instance_listener::accept() {
    full_ = false;
    for (;;) {
        const int accepted = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (accepted < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            full_ = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
            return nullptr;
        }
        fd_guard fd(accepted);
        if (peer_is_this_user(fd.get())) return std::make_unique<incoming_start>(fd.release());
    }
}

hand_over_outcome hand_over(const std::filesystem::path& socket, const std::vector<std::string>& paths,
                            std::chrono::milliseconds wait) {
    if (paths.empty() || paths.size() > max_handed_paths) return hand_over_outcome::not_answered;
    std::string message(magic);
    put_number(message, static_cast<uint32_t>(paths.size()));
    for (const std::string& path : paths) {
        if (path.empty() || path.size() > max_handed_path_bytes) return hand_over_outcome::not_answered;
        put_number(message, static_cast<uint32_t>(path.size()));
        message += path;
    }
    const auto deadline = steady::now() + wait;
    fd_guard fd(connect_to(socket, deadline));
    if (fd.get() < 0) return hand_over_outcome::not_answered;
    if (!write_all(fd.get(), message, deadline)) return hand_over_outcome::not_answered;
    ::shutdown(fd.get(), SHUT_WR);
    char answer = 0;
    if (!read_exactly(fd.get(), &answer, 1, deadline)) return hand_over_outcome::not_answered;
    if (answer == 'Y') return hand_over_outcome::taken;
    return hand_over_outcome::busy;
}

instance_claim claim_instance(const instance_place& place, const std::vector<std::string>& paths,
                              std::chrono::milliseconds wait) {
    // Waited for a few seconds at most: a start held up with it leaves the next to open a
    // frame of its own.
    file_lock lock(place.lock);
    instance_claim claim;
    if (!lock.status()) {
        claim.why = lock.status().error;
        return claim;
    }
    if (!paths.empty()) {
        if (hand_over(place.socket, paths, wait) == hand_over_outcome::taken) {
            claim.handed = true;
            return claim;
        }
    } else if (fd_guard probe(connect_to(place.socket, steady::now() + wait)); probe.get() >= 0) {
        // A start without mails leaves the place to the frame that has it.
        claim.why = "another frame listens";
        return claim;
    }
    claim.listener = instance_listener::listen_at(place, claim.why);
    return claim;
}

}  // namespace qv
