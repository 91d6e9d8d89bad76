#include "recovery/recovery_dir.h"

#include <dirent.h>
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
#include <map>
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

// One entry of the recovery folder as it stands, never followed through a link.
struct entry {
    std::string name;
    bool own = false;  // a regular file of this user's with no other link
    std::string odd;   // otherwise why not, for the user
};

std::string oddness(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (st.st_uid != ::geteuid()) return "it belongs to another user";
    if (st.st_nlink != 1) return "it has other links";
    return {};
}

std::vector<entry> entries_of(const std::filesystem::path& dir) {
    std::vector<entry> out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    const int dfd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        entry it{std::string(name), false, oddness(st)};
        it.own = it.odd.empty();
        out.push_back(std::move(it));
    }
    ::closedir(d);
    return out;
}

// The regular files of a folder that are the user's own; links and everything else are passed
// over.
std::vector<std::filesystem::path> regular_files(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const entry& e : entries_of(dir))
        if (e.own) files.push_back(dir / e.name);
    return files;
}

bool has_copies(const std::filesystem::path& folder, std::string_view instance) {
    for (const auto& file : regular_files(folder))
        if (auto copy = parse_copy_name(file); copy && copy->instance == instance) return true;
    return false;
}

std::optional<std::string> lock_instance(std::string_view name) {
    if (!name.ends_with(".lock")) return std::nullopt;
    name.remove_suffix(5);
    if (!parse_instance(name)) return std::nullopt;
    return std::string(name);
}

// Takes the lock of another instance without waiting: -1 while that instance runs. A copy whose
// lock file is gone gets a new one, so that two starts still cannot both take it; so does one
// whose lock is a link or an empty folder of the user's own, which no instance can hold. A lock
// that is someone else's, or otherwise odd, is never taken: odd says why.
int take_lock_of(const std::filesystem::path& lock, std::string& odd) {
    struct stat st {};
    if (::lstat(lock.c_str(), &st) == 0) {
        std::string why_odd = oddness(st);
        if (!why_odd.empty()) {
            const bool own_stray = st.st_uid == ::geteuid() && (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode));
            // Gone already: another start cleared it first, and holds the new lock now.
            if (!own_stray ||
                ((S_ISDIR(st.st_mode) ? ::rmdir(lock.c_str()) : ::unlink(lock.c_str())) != 0 && errno != ENOENT)) {
                odd = "Cannot use " + lock.string() + ": " + why_odd;
                return -1;
            }
        }
    }
    int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct stat held {}, now {};
    // The file must still be the one that stands at the name: an instance that had just ended
    // may have been cleaned up by another start in between.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || ::lstat(lock.c_str(), &now) != 0 ||
        held.st_ino != now.st_ino || held.st_dev != now.st_dev || !oddness(held).empty()) {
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
    // Whatever stands at that name is a leftover, or was put there: the lock is a new file.
    ::unlink(making.c_str());
    fd_ = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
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

orphaned_copies::orphaned_copies(const std::filesystem::path& folder, std::string_view own_instance,
                                 size_t max_copies)
    : folder_(folder) {
    // Every instance that left a lock file or a copy of the user's own, in the order they
    // started, with the number of its copies.
    std::map<instance_key, std::pair<std::string, size_t>> instances;
    for (const entry& e : entries_of(folder_)) {
        const std::optional<std::string> lock = lock_instance(e.name);
        const std::optional<left_copy> copy = lock ? std::nullopt : parse_copy_name(folder_ / e.name);
        if (!lock && !copy) continue;
        if (copy && !e.own) {
            odd_.push_back("Cannot use " + (folder_ / e.name).string() + ": " + e.odd);
            continue;
        }
        const std::string& instance = lock ? *lock : copy->instance;
        if (instance == own_instance) continue;
        auto& [name, count] = instances[*parse_instance(instance)];
        name = instance;
        if (copy) ++count;
    }
    std::set<std::string> held_names;
    size_t gathered = 0;
    for (const auto& [key, found] : instances) {
        const auto& [instance, count] = found;
        if (gathered >= max_copies) {
            left_over_ += count;
            continue;
        }
        std::string odd;
        const std::filesystem::path lock = folder_ / (instance + ".lock");
        int fd = take_lock_of(lock, odd);
        if (!odd.empty()) odd_.push_back(std::move(odd));
        if (fd < 0) continue;
        if (count == 0) {
            // An instance that ended with nothing unsaved. Its lock goes at once, so that
            // thousands of them never hold as many files open; a copy it wrote after the first
            // look finds a new lock at the next start.
            ::unlink(lock.c_str());
            ::close(fd);
            continue;
        }
        held_.push_back({instance, fd});
        held_names.insert(instance);
        gathered += count;
    }
    // Listed only now: an instance that ended after the first look wrote nothing since.
    for (const auto& file : regular_files(folder_))
        if (auto copy = parse_copy_name(file); copy && held_names.count(copy->instance)) copies_.push_back(*copy);
    std::sort(copies_.begin(), copies_.end(), [](const left_copy& a, const left_copy& b) {
        return std::pair(*parse_instance(a.instance), a.serial) < std::pair(*parse_instance(b.instance), b.serial);
    });
}

orphaned_copies::~orphaned_copies() {
    if (held_.empty()) return;
    std::set<std::string> held, with_copies;
    for (const held_lock& h : held_) held.insert(h.instance);
    for (const entry& e : entries_of(folder_)) {
        if (!e.own) continue;
        if (e.name.starts_with(".")) {
            // The temporary files (".<instance>.…") of writes that the instance's end cut off.
            const size_t dot = e.name.find('.', 1);
            if (dot != std::string::npos && held.count(e.name.substr(1, dot - 1)))
                ::unlink((folder_ / e.name).c_str());
        } else if (auto copy = parse_copy_name(folder_ / e.name); copy && held.count(copy->instance)) {
            with_copies.insert(copy->instance);
        }
    }
    for (const held_lock& h : held_) {
        if (!with_copies.count(h.instance)) ::unlink((folder_ / (h.instance + ".lock")).c_str());
        ::close(h.fd);
    }
}

namespace {

// A copy is taken over only while it is still a file of the user's own.
io_status check_own(const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return failed("Cannot use", file, errno);
    if (std::string odd = oddness(st); !odd.empty()) return io_status::failure("Cannot use " + file.string() + ": " + odd);
    return {};
}

}  // namespace

bool is_own_file(const std::filesystem::path& file) { return check_own(file).ok; }

io_status orphaned_copies::adopt(const left_copy& copy, const std::filesystem::path& own_path) {
    if (io_status s = check_own(copy.file); !s) return s;
    if (::rename(copy.file.c_str(), own_path.c_str()) != 0) return failed("Cannot rename", copy.file, errno);
    return {};
}

io_status orphaned_copies::keep_in_old(const left_copy& copy) {
    std::string bytes;
    if (io_status s = read_own_file(copy.file, bytes); !s) return s;
    const std::filesystem::path old = folder_ / "old";
    if (io_status s = make_private_folder(old); !s) return s;
    return write_private_file(old / copy.file.filename(), bytes);
}

io_status orphaned_copies::set_aside(const left_copy& copy) {
    const std::filesystem::path old = folder_ / "old";
    if (io_status s = make_private_folder(old); !s) return s;
    const std::filesystem::path target = old / copy.file.filename();
    if (io_status s = check_own(copy.file); !s) return s;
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
