#include "recovery/recovery_dir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>

#include "platform/support_dir.h"

namespace qv {
namespace {

io_status failed(const std::string& what, const std::filesystem::path& path, int err) {
    return io_status::failure(what + " " + path.string() + ": " + std::strerror(err));
}

io_status make_private_folder(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return failed("Cannot create", dir, errno);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return failed("Cannot use", dir, errno);
    if (!S_ISDIR(st.st_mode)) return failed("Cannot use", dir, ENOTDIR);
    if (st.st_uid != ::geteuid()) return failed("Cannot use", dir, EPERM);
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return failed("Cannot use", dir, errno);
    return {};
}

// "<start time>-<pid>" as two numbers, for the order of instances.
struct instance_key {
    long long started = 0, pid = 0;
    auto operator<=>(const instance_key&) const = default;
};

std::optional<long long> whole_number(std::string_view s) {
    long long n = 0;
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || err != std::errc{} || end != s.data() + s.size() || n < 0) return std::nullopt;
    return n;
}

std::optional<instance_key> parse_instance(std::string_view s) {
    size_t dash = s.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    auto started = whole_number(s.substr(0, dash));
    auto pid = whole_number(s.substr(dash + 1));
    if (!started || !pid) return std::nullopt;
    return instance_key{*started, *pid};
}

// "<instance>.<serial>.qvr" as its instance and serial.
std::optional<left_copy> parse_copy_name(const std::filesystem::path& file) {
    std::string name = file.filename().string();
    if (!name.ends_with(recovery_extension)) return std::nullopt;
    std::string_view stem = std::string_view(name).substr(0, name.size() - recovery_extension.size());
    size_t dot = stem.find('.');
    if (dot == std::string_view::npos || !parse_instance(stem.substr(0, dot))) return std::nullopt;
    auto serial = whole_number(stem.substr(dot + 1));
    if (!serial) return std::nullopt;
    return left_copy{file, std::string(stem.substr(0, dot)), static_cast<long>(*serial)};
}

// The regular files of a folder; links and everything else are passed over.
std::vector<std::filesystem::path> regular_files(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path());
    return files;
}

bool has_copies(const std::filesystem::path& folder, std::string_view instance) {
    for (const auto& file : regular_files(folder))
        if (auto copy = parse_copy_name(file); copy && copy->instance == instance) return true;
    return false;
}

// Takes the lock of another instance without waiting: -1 while that instance runs. A copy whose
// lock file is gone gets a new one, so that two starts still cannot both take it.
int take_lock_of(const std::filesystem::path& lock) {
    int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct stat held {}, now {};
    // The file must still be the one that stands at the name: an instance that had just ended
    // may have been cleaned up by another start in between.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || ::lstat(lock.c_str(), &now) != 0 ||
        held.st_ino != now.st_ino || held.st_dev != now.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

io_status make_recovery_folder(std::filesystem::path& folder) {
    const std::filesystem::path state = state_dir();
    // The levels above are made as XDG asks (0700) but not judged: they may well be links.
    std::filesystem::path level;
    for (const auto& part : state.parent_path()) {
        level /= part;
        ::mkdir(level.c_str(), 0700);
    }
    if (io_status s = make_private_folder(state); !s) return s;
    folder = state / "recovery";
    return make_private_folder(folder);
}

io_status write_private_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_file_atomic(path, bytes, 0600);
}

recovery_lock::recovery_lock(std::filesystem::path folder) : folder_(std::move(folder)) {
    const long long started = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::system_clock::now().time_since_epoch()).count();
    // Made under another name and locked before it appears under its own (a hard link, which
    // never replaces a file): no other start can ever find this lock free.
    const std::filesystem::path making = folder_ / ("." + std::to_string(::getpid()) + ".locking");
    fd_ = ::open(making.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        status_ = failed("Cannot create", making, errno);
        return;
    }
    int err = ::flock(fd_, LOCK_EX | LOCK_NB) == 0 ? EEXIST : errno;
    // A second program object in this process within the same microsecond takes the next one.
    for (long long at = started; err == EEXIST && at < started + 1000; ++at) {
        instance_ = std::to_string(at) + "-" + std::to_string(::getpid());
        err = ::link(making.c_str(), (folder_ / (instance_ + ".lock")).c_str()) == 0 ? 0 : errno;
    }
    ::unlink(making.c_str());
    if (err != 0) {
        status_ = failed("Cannot lock", instance_.empty() ? making : folder_ / (instance_ + ".lock"), err);
        ::close(fd_);
        fd_ = -1;
    }
}

recovery_lock::~recovery_lock() {
    if (fd_ < 0) return;
    if (!has_copies(folder_, instance_)) ::unlink((folder_ / (instance_ + ".lock")).c_str());
    ::close(fd_);
}

std::filesystem::path recovery_lock::next_copy_path() {
    return folder_ / (instance_ + "." + std::to_string(++serial_) + std::string(recovery_extension));
}

orphaned_copies::orphaned_copies(const std::filesystem::path& folder, std::string_view own_instance)
    : folder_(folder) {
    // Every instance that left a lock file or a copy, then those whose lock can be taken.
    std::set<std::string> instances;
    for (const auto& file : regular_files(folder_)) {
        std::string name = file.filename().string();
        if (name.ends_with(".lock") && parse_instance(std::string_view(name).substr(0, name.size() - 5)))
            instances.insert(name.substr(0, name.size() - 5));
        else if (auto copy = parse_copy_name(file))
            instances.insert(copy->instance);
    }
    instances.erase(std::string(own_instance));
    for (const std::string& instance : instances) {
        int fd = take_lock_of(folder_ / (instance + ".lock"));
        if (fd >= 0) held_.push_back({instance, fd});
    }
    // Listed only now: an instance that ended after the first look wrote nothing since.
    for (const auto& file : regular_files(folder_)) {
        auto copy = parse_copy_name(file);
        if (!copy) continue;
        if (std::any_of(held_.begin(), held_.end(), [&](const held_lock& h) { return h.instance == copy->instance; }))
            copies_.push_back(*copy);
    }
    std::sort(copies_.begin(), copies_.end(), [](const left_copy& a, const left_copy& b) {
        return std::pair(*parse_instance(a.instance), a.serial) < std::pair(*parse_instance(b.instance), b.serial);
    });
}

orphaned_copies::~orphaned_copies() {
    for (const held_lock& h : held_) {
        // The temporary files of writes that the instance's end cut off.
        for (const auto& file : regular_files(folder_))
            if (file.filename().string().starts_with("." + h.instance + ".")) ::unlink(file.c_str());
        if (!has_copies(folder_, h.instance)) ::unlink((folder_ / (h.instance + ".lock")).c_str());
        ::close(h.fd);
    }
}

io_status orphaned_copies::adopt(const left_copy& copy, const std::filesystem::path& own_path) {
    if (::rename(copy.file.c_str(), own_path.c_str()) != 0) return failed("Cannot rename", copy.file, errno);
    return {};
}

io_status orphaned_copies::keep_in_old(const left_copy& copy) {
    std::string bytes;
    if (io_status s = read_file(copy.file, bytes); !s) return s;
    const std::filesystem::path old = folder_ / "old";
    if (io_status s = make_private_folder(old); !s) return s;
    return write_private_file(old / copy.file.filename(), bytes);
}

io_status orphaned_copies::set_aside(const left_copy& copy) {
    const std::filesystem::path old = folder_ / "old";
    if (io_status s = make_private_folder(old); !s) return s;
    const std::filesystem::path target = old / copy.file.filename();
    if (::rename(copy.file.c_str(), target.c_str()) != 0) return failed("Cannot move", copy.file, errno);
    ::utimensat(AT_FDCWD, target.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);  // its 14 days start now
    return {};
}

void remove_old_copies(const std::filesystem::path& folder, std::filesystem::file_time_type now) {
    for (const auto& file : regular_files(folder / "old")) {
        if (!file.filename().string().ends_with(recovery_extension)) continue;  // not ours to remove
        std::error_code ec;
        auto written = std::filesystem::last_write_time(file, ec);
        if (!ec && now - written > old_copy_age) std::filesystem::remove(file, ec);
    }
}

}  // namespace qv
