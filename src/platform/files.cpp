#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace qv {
namespace {

std::string why(const std::string& what, const std::filesystem::path& path, int err) {
    return what + " " + path.string() + ": " + std::strerror(err);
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

// The file a write must really replace: a symbolic link is followed to its target, so the
// link stays a link.
std::filesystem::path write_target(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(target, ec)) break;
        std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

}  // namespace

io_status read_file(const std::filesystem::path& path, std::string& bytes) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return io_status::failure(why("Cannot open", path, errno));
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return io_status::failure(why("Cannot read", path, EISDIR));
    }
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
    }
    ::close(fd);
    return {};
}

atomic_file::atomic_file(const std::filesystem::path& path) : target_(write_target(path)) {
    folder_ = target_.parent_path();
    if (folder_.empty()) folder_ = ".";

    struct stat old {};
    bool had_file = ::stat(target_.c_str(), &old) == 0;
    if (had_file && S_ISDIR(old.st_mode)) {
        err_ = EISDIR;
        return;
    }

    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) on "." + name + "..." here.
    std::string name = ".";
    name += target_.filename().string();
    name += ".XXXXXX";
    tmp_ = (folder_ / name).string();
    fd_ = ::mkstemp(tmp_.data());
    if (fd_ < 0) {
        err_ = errno;
        tmp_.clear();
        return;
    }

    mode_t mode;
    if (had_file) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0 && had_file) err_ = errno;
}

atomic_file::~atomic_file() {
    if (fd_ >= 0) ::close(fd_);
    if (!tmp_.empty()) ::unlink(tmp_.c_str());
}

io_status atomic_file::failure() const { return io_status::failure(why("Cannot write", target_, err_)); }

io_status atomic_file::write(std::string_view bytes) {
    if (err_ == 0 && fd_ < 0) err_ = EBADF;  // written after commit
    if (err_ == 0 && !write_all(fd_, bytes)) err_ = errno;
    return err_ == 0 ? io_status{} : failure();
}

io_status atomic_file::commit() {
    if (err_ == 0 && fd_ < 0) err_ = EBADF;
    if (err_ == 0 && ::fsync(fd_) != 0) err_ = errno;
    if (fd_ >= 0 && ::close(fd_) != 0 && err_ == 0) err_ = errno;
    fd_ = -1;
    if (err_ == 0 && ::rename(tmp_.c_str(), target_.c_str()) != 0) err_ = errno;
    if (err_ != 0) return failure();  // the destructor takes the temporary file away
    tmp_.clear();
    // The rename is durable only once the folder itself is synced; a failure here loses nothing.
    int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

io_status write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
    atomic_file file(path);
    file.write(bytes);
    return file.commit();
}

io_status append_file(const std::filesystem::path& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return io_status::failure(why("Cannot write", path, errno));
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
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
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool open_end = false;
    if (fd >= 0) {
        struct stat st {};
        char last = '\n';
        if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1)
            open_end = last != '\n' && last != '\r';
        ::close(fd);
    }
    if (!open_end) return append_file(path, line_bytes);
    std::string bytes = "\r\n";
    bytes += line_bytes;
    return append_file(path, bytes);
}

io_status create_file_if_missing(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return io_status::failure(why("Cannot create", path, errno));
    ::close(fd);
    return {};
}

bool read_or_create_empty(const std::filesystem::path& path, std::string& bytes) {
    if (read_file(path, bytes)) return true;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;
    create_file_if_missing(path);  // a failure here only means the next start tries again
    return true;
}

bool can_read_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return ok;
}

// Hand-made UTF-8 conversions: the standard ones throw on a lone surrogate or on a file name
// that is not UTF-8, and a path must never stop a command that way.
std::filesystem::path to_path(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return std::filesystem::path(std::move(out));
}

std::u16string to_text(const std::filesystem::path& path) {
    const std::string& s = path.native();
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= s.size()) { ok = false; break; }
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (t & 0x3F);
        }
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace qv
