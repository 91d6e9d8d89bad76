#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

namespace qv {
namespace {

std::string why(const std::string& what, const std::filesystem::path& path, int err) {
    return what + " " + path.string() + ": " + std::strerror(err);
}

std::string why(const std::string& what, const std::filesystem::path& path, const char* reason) {
    return what + " " + path.string() + ": " + reason;
}

constexpr const char* not_regular = "it is not a regular file";
constexpr const char* read_only = "it is read-only";

std::string too_large(std::uintmax_t limit = max_file_bytes) {
    return "it is larger than " + std::to_string(limit >> 20) + " MB";
}

// Writes all bytes, going on after short writes and interrupted calls.
bool write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Copies the whole content of one file over the start of another, then cuts the second to
// that length and syncs it.
bool copy_content(int from, int to) {
    std::string buf(1 << 20, '\0');
    off_t at = 0;
    for (;;) {
        ssize_t n = ::pread(from, buf.data(), buf.size(), at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::pwrite(to, buf.data() + done, static_cast<size_t>(n - done), at + done);
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
        at += n;
    }
    return ::ftruncate(to, at) == 0 && ::fsync(to) == 0;
}

// May a link that stands in this folder be followed? The kernel's rule for protected_symlinks,
// kept whether or not the system has it on: in a sticky folder that everybody may write, only a
// link of the user's own or of the folder's owner, since anybody could have planted it there.
bool may_follow(const struct stat& link, const std::filesystem::path& folder) {
    struct stat dir {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &dir) != 0) return false;
    if ((dir.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return link.st_uid == ::geteuid() || link.st_uid == dir.st_uid;
}

// One step along the link at path: what it names, taken from the link's own folder; nothing
// when no link can be read there.
std::optional<std::filesystem::path> link_step(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path next = std::filesystem::read_symlink(path, ec);
    if (ec) return std::nullopt;
    return next.is_absolute() ? next : path.parent_path() / next;
}

}  // namespace

io_status write_target(const std::filesystem::path& path, std::filesystem::path& target) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
        if (!may_follow(st, target.parent_path()))
            return io_status::failure(why("Cannot write", path, "it is a link that another user put in a shared folder"));
        std::optional<std::filesystem::path> next = link_step(target);
        if (!next) return {};
        target = std::move(*next);
    }
    return io_status::failure(why("Cannot write", path, ELOOP));
}

std::filesystem::path link_leads_to(const std::filesystem::path& path) {
    std::filesystem::path target;
    if (write_target(path, target)) return target;
    return link_step(path).value_or(path);
}

namespace {

// Why nothing may be written to what stands at the target (st from stat); empty when it may.
const char* refusal(const struct stat& st, const std::filesystem::path& target) {
    if (!S_ISREG(st.st_mode)) return not_regular;
    // A file without any write permission is read-only to root as well: its owner said so.
    if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return read_only;
    return nullptr;
}

// Named temporaries are ".NAME.qv-" and six letters or digits; a backup of the old bytes,
// ".NAME.qv-old-XXXXXX", never matches.
constexpr std::string_view temp_mark = ".qv-";
constexpr size_t temp_suffix = 6;

// The part of the file's name that a temporary's name carries: the whole name when it leaves
// room for the rest (".", ".qv-old-" and six letters), else its beginning, so that every name
// that can be opened can be written.
constexpr size_t temp_name_room = NAME_MAX - 1 - temp_mark.size() - 4 - temp_suffix;

std::string temp_prefix(const std::filesystem::path& target) {
    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) on "." + name + "..." here.
    std::string name = ".";
    name += std::string_view(target.filename().native()).substr(0, temp_name_room);
    name += temp_mark;
    return name;
}

bool is_temp_name(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + temp_suffix || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string random_suffix() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // One generator per thread: the recovery writer names its temporaries beside the window's.
    thread_local std::mt19937_64 gen{std::random_device{}() ^ static_cast<uint64_t>(::getpid())};
    std::string s(temp_suffix, 'x');
    for (char& c : s) c = letters[gen() % (sizeof letters - 1)];
    return s;
}

// Puts every extended attribute of the file at path (its ACL among them) on fd. False when one
// could not be taken over.
bool copy_attributes(const std::filesystem::path& path, int fd) {
    ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::string names(static_cast<size_t>(size), '\0');
    size = ::llistxattr(path.c_str(), names.data(), names.size());
    if (size < 0) return false;  // changed meanwhile
    names.resize(static_cast<size_t>(size));
    for (size_t at = 0; at < names.size();) {
        const char* name = names.c_str() + at;
        at += std::strlen(name) + 1;
        ssize_t length = ::lgetxattr(path.c_str(), name, nullptr, 0);
        if (length < 0) return false;
        std::string value(static_cast<size_t>(length), '\0');
        length = ::lgetxattr(path.c_str(), name, value.data(), value.size());
        if (length < 0 || ::fsetxattr(fd, name, value.data(), static_cast<size_t>(length), 0) != 0) return false;
    }
    return true;
}

// A named temporary of an earlier write of the same target, left by a process that was killed
// between naming it and renaming it: ours (same owner), and no living writer holds its lock.
void remove_stale_temporaries(const std::filesystem::path& folder, const std::filesystem::path& target) {
    const std::string prefix = temp_prefix(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (!is_temp_name(e->d_name, prefix)) continue;
        int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {}, again {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dfd, e->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
            again.st_ino == st.st_ino && again.st_dev == st.st_dev)
            ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

file_stamp stamp_of(const struct stat& st) {
    return file_stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// Reads the whole file open at fd (closed here), refusing what is no regular file or larger
// than limit; own_only also what is not this user's own file, or one with other links. stamp,
// when given, gets the file's stamp as fstat saw it before the read.
io_status read_open_file(int fd, const std::filesystem::path& path, std::string& bytes, std::uintmax_t limit,
                         bool own_only, file_stamp* stamp = nullptr) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return io_status::failure(why("Cannot read", path, err));
    }
    const char* refused = nullptr;
    if (!S_ISREG(st.st_mode)) refused = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : not_regular;
    else if (own_only && st.st_uid != ::geteuid()) refused = "it belongs to another user";
    else if (own_only && st.st_nlink != 1) refused = "it has other links";
    if (refused) {
        ::close(fd);
        return io_status::failure(why("Cannot read", path, refused));
    }
    if (static_cast<std::uintmax_t>(st.st_size) > limit) {
        ::close(fd);
        return io_status::failure(why("Cannot read", path, too_large(limit).c_str()));
    }
    if (stamp) *stamp = stamp_of(st);
    if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            bytes.clear();
            return io_status::failure(why("Cannot read", path, err));
        }
        bytes.append(buf, static_cast<size_t>(n));
        // A file that grows while it is read is held to the same limit.
        if (bytes.size() > limit) {
            ::close(fd);
            bytes.clear();
            bytes.shrink_to_fit();
            return io_status::failure(why("Cannot read", path, too_large().c_str()));
        }
    }
    ::close(fd);
    return {};
}

io_status read_named_file(const std::filesystem::path& path, std::string& bytes, std::uintmax_t limit,
                          file_stamp* stamp) {
    bytes.clear();
    // Before the open: a link swapped in between the two is then seen as new when the file is
    // written, never the other way round.
    const link_id link = stamp ? link_at(path) : link_id{};
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return io_status::failure(why("Cannot open", path, errno));
    io_status status = read_open_file(fd, path, bytes, limit, false, stamp);
    if (stamp) stamp->link = link;
    return status;
}

}  // namespace

io_status read_file(const std::filesystem::path& path, std::string& bytes) {
    return read_file(path, bytes, max_file_bytes);
}

io_status read_file(const std::filesystem::path& path, std::string& bytes, std::uintmax_t limit) {
    return read_named_file(path, bytes, limit, nullptr);
}

io_status read_file(const std::filesystem::path& path, std::string& bytes, file_stamp& stamp) {
    return read_named_file(path, bytes, max_file_bytes, &stamp);
}

io_status open_regular_file(const std::filesystem::path& path, int& fd) {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return io_status::failure(why("Cannot open", path, errno));
    struct stat st {};
    const char* refused = nullptr;
    int err = 0;
    if (::fstat(fd, &st) != 0) err = errno;
    else if (!S_ISREG(st.st_mode)) refused = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : not_regular;
    // Reads of a regular file never wait anyway; the flag only kept the open from waiting.
    else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
    if (err == 0 && !refused) return {};
    ::close(fd);
    fd = -1;
    return io_status::failure(refused ? why("Cannot read", path, refused) : why("Cannot read", path, err));
}

io_status read_own_file(const std::filesystem::path& path, std::string& bytes, std::uintmax_t limit) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return io_status::failure(why("Cannot open", path, err == ELOOP ? "it is a symbolic link" : std::strerror(err)));
    }
    return read_open_file(fd, path, bytes, limit, true);
}

std::optional<file_stamp> stamp_of(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    file_stamp stamp = stamp_of(st);
    stamp.link = link_at(path);
    return stamp;
}

link_id link_at(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    return {st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

atomic_file::atomic_file(const std::filesystem::path& path, std::optional<mode_t> mode_asked, bool follow_link)
    : target_(path), mode_(mode_asked) {
    // A private file is never reached through a link: whatever stands at its name, a link or a
    // file someone else put there, is replaced by a new file of this user's.
    if (!mode_ && follow_link) {
        if (io_status s = write_target(path, target_); !s) {
            status_ = s;
            return;
        }
    }
    folder_ = target_.parent_path();
    if (folder_.empty()) folder_ = ".";

    struct stat old {};
    bool had_file = (mode_ || !follow_link ? ::lstat(target_.c_str(), &old) : ::stat(target_.c_str(), &old)) == 0;
    // A link not to be followed goes as a name does that nothing stands at.
    if (had_file && S_ISLNK(old.st_mode)) had_file = false;
    if (had_file && S_ISDIR(old.st_mode)) {
        fail(EISDIR);
        return;
    }
    if (had_file && !mode_) {
        if (const char* reason = refusal(old, target_)) {
            fail(reason);
            return;
        }
        // A rename would give the name a new inode: other links would keep the old content,
        // and the file would pass to whoever writes it.
        in_place_ = old.st_nlink > 1 || old.st_uid != ::geteuid() || old.st_gid != ::getegid();
    }

    mode_t mode;
    if (mode_) {
        mode = *mode_;
    } else if (had_file) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    remove_stale_temporaries(folder_, target_);
    // NOTE: an unnamed temporary is freed by the kernel when the process dies, even by kill -9;
    // it gets a name only for the rename.
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        tmp_ = (folder_ / (temp_prefix(target_) + "XXXXXX")).native();
        fd_ = ::mkstemp(tmp_.data());
        if (fd_ < 0) {
            const int err = errno;
            tmp_.clear();
            // NOTE: a folder of a system file system (/proc, /sys) answers "No such file or
            // directory" to a new file in it, which would say the folder is not there.
            struct stat folder {};
            if (err == ENOENT && ::stat(folder_.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode))
                fail("the file system takes no new files in this folder");
            else
                fail(err);
            return;
        }
    }
    // Held from the start until the process ends, also across the naming of an unnamed one: a
    // writer that still lives keeps its temporary from another's clean-up.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    if (::fchmod(fd_, mode) != 0 && (had_file || mode_)) fail(errno);
    // ACLs and other extended attributes go with the inode: where the new one cannot take them
    // all, the old one is written in place.
    if (status_ && had_file && !mode_ && !in_place_ && !copy_attributes(target_, fd_)) in_place_ = true;
}

atomic_file::~atomic_file() {
    if (fd_ >= 0) ::close(fd_);
    if (!tmp_.empty()) ::unlink(tmp_.c_str());
}

io_status atomic_file::fail(int err) { return fail(std::strerror(err)); }

io_status atomic_file::fail(std::string reason) {
    if (status_) status_ = io_status::failure(why("Cannot write", target_, reason.c_str()));
    return status_;
}

io_status atomic_file::write(std::string_view bytes) {
    if (status_ && fd_ < 0) fail(EBADF);  // written after commit
    if (status_ && !write_all(fd_, bytes)) fail(errno);
    return status_;
}

void atomic_file::start_writeback() {
    if (status_ && fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

io_status atomic_file::replace_by_rename() {
    if (tmp_.empty()) {
        // The unnamed file gets a name beside the target, then the rename moves it over.
        const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
        for (int tries = 0; tries < 100 && tmp_.empty(); ++tries) {
            std::string name = (folder_ / (temp_prefix(target_) + random_suffix())).native();
            if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                tmp_ = std::move(name);
            else if (errno != EEXIST)
                return fail(errno);
        }
        if (tmp_.empty()) return fail(EEXIST);
    }
    if (::rename(tmp_.c_str(), target_.c_str()) != 0) return fail(errno);  // the destructor removes it
    tmp_.clear();
    return status_;
}

io_status atomic_file::replace_in_place() {
    int out = ::open(target_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (out < 0) return fail(errno);
    struct stat st {};
    if (::fstat(out, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(out);
        return fail(not_regular);
    }
    // The old bytes stay whole beside the file until the new ones are all in it.
    std::string backup = (folder_ / (temp_prefix(target_) + "old-XXXXXX")).native();
    int keep = ::mkstemp(backup.data());
    if (keep < 0) {
        int err = errno;
        ::close(out);
        return fail(err);
    }
    if (!copy_content(out, keep)) {
        int err = errno;
        ::close(keep);
        ::unlink(backup.c_str());
        ::close(out);
        return fail(err);
    }
    if (!copy_content(fd_, out)) {
        int err = errno;
        // Put the old bytes back; only if even that fails does the copy aside stay.
        bool restored = copy_content(keep, out);
        ::close(keep);
        if (restored) ::unlink(backup.c_str());
        ::close(out);
        return fail(err);
    }
    ::close(keep);
    ::unlink(backup.c_str());
    if (mode_ && ::fchmod(out, *mode_) != 0) {
        const int err = errno;
        ::close(out);
        return fail(err);
    }
    if (::close(out) != 0) return fail(errno);
    return status_;
}

io_status atomic_file::link_as_new() {
    if (tmp_.empty()) {
        const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) != 0) return fail(errno);
        return status_;
    }
    if (::link(tmp_.c_str(), target_.c_str()) != 0) return fail(errno);  // the destructor removes tmp_
    return status_;
}

io_status atomic_file::finish(io_status (atomic_file::*replace)()) {
    if (status_ && fd_ < 0) fail(EBADF);
    if (status_ && ::fsync(fd_) != 0) fail(errno);
    if (status_) (this->*replace)();
    if (fd_ >= 0 && ::close(fd_) != 0) fail(errno);
    fd_ = -1;
    if (!status_) return status_;
    // The rename is durable only once the folder itself is synced; a failure here loses nothing.
    int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return status_;
}

io_status atomic_file::commit() { return finish(in_place_ ? &atomic_file::replace_in_place : &atomic_file::replace_by_rename); }

io_status atomic_file::commit_as_new() { return finish(&atomic_file::link_as_new); }

io_status write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    atomic_file file(path);
    file.write(bytes);
    return file.commit_as_new();
}

io_status write_file_atomic(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode) {
    atomic_file file(path, mode);
    file.write(bytes);
    return file.commit();
}

io_status write_file_replacing_link(const std::filesystem::path& path, std::string_view bytes) {
    atomic_file file(path, std::nullopt, false);
    file.write(bytes);
    return file.commit();
}

io_status append_file(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path target;
    if (io_status s = write_target(path, target); !s) return s;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        if (const char* reason = S_ISDIR(old.st_mode) ? std::strerror(EISDIR) : refusal(old, target))
            return io_status::failure(why("Cannot write", path, reason));
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return io_status::failure(why("Cannot write", path, errno));
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
    if (sized && !S_ISREG(before.st_mode)) {
        ::close(fd);
        return io_status::failure(why("Cannot write", path, not_regular));
    }
    int err = 0;
    if (!write_all(fd, bytes)) err = errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    // A line cut short by a full disk would read back as a different record: take it away.
    if (err != 0 && sized && ::ftruncate(fd, before.st_size) == 0) ::fsync(fd);
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) return io_status::failure(why("Cannot write", path, err));
    return {};
}

io_status append_line(const std::filesystem::path& path, std::string_view line_bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    bool open_end = false;
    if (fd >= 0) {
        struct stat st {};
        char last = '\n';
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            ::pread(fd, &last, 1, st.st_size - 1) == 1)
            open_end = last != '\n' && last != '\r';
        ::close(fd);
    }
    if (!open_end) return append_file(path, line_bytes);
    std::string bytes = "\r\n";
    bytes += line_bytes;
    return append_file(path, bytes);
}

io_status create_file_if_missing(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return io_status::failure(why("Cannot create", path, errno));
    ::close(fd);
    return {};
}

bool something_at(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

io_status read_or_create_empty(const std::filesystem::path& path, std::string& bytes) {
    io_status read = read_file(path, bytes);
    if (read || something_at(path)) return read;
    create_file_if_missing(path);  // a failure here only means the next start tries again
    return {};
}

bool can_read_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return ok;
}

}  // namespace qv
