#pragma once
// Whole-file reads and writes. Every replacing write goes through a temporary file in the
// same folder, so a failure leaves the old file whole. Only regular files (or links to them)
// are read or written: a FIFO or a device would block the program or never end.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace qv {

struct io_status {
    bool ok = true;
    std::string error;  // the system's reason, for the user when ok is false

    explicit operator bool() const { return ok; }
    static io_status failure(std::string why) { return {false, std::move(why)}; }
};

// The largest file that is read: a mail or text file far larger is no mail, and holding it as
// text takes some five times its size.
inline constexpr std::uintmax_t max_file_bytes = std::uintmax_t{512} << 20;

// Which symbolic link stands at a name: its inode, and when it last changed (which nobody can
// set back), since a link removed and made anew often gets the inode it had at once. No inode
// for none.
struct link_id {
    ino_t inode = 0;
    time_t ctime_sec = 0;
    long ctime_nsec = 0;

    explicit operator bool() const { return inode != 0; }
    bool operator==(const link_id&) const = default;
};

// What tells one state of a file from another: which file stands at the name, its size and
// when it was last written.
struct file_stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t mtime_sec = 0;
    long mtime_nsec = 0;
    // The symbolic link that stood at the name itself, if any: a link put in the file's place
    // later is told from the one the file was read through.
    link_id link{};

    bool operator==(const file_stamp&) const = default;
};

// The stamp of the file at path (through links); none when nothing can be found there.
std::optional<file_stamp> stamp_of(const std::filesystem::path& path);

// The symbolic link that stands at path itself; none when no link stands there.
link_id link_at(const std::filesystem::path& path);

// Refuses, before reading anything, what is not a regular file or is larger than
// max_file_bytes.
io_status read_file(const std::filesystem::path& path, std::string& bytes);
// The same with a limit of the caller's: the program's own files that may hold more than a mail.
io_status read_file(const std::filesystem::path& path, std::string& bytes, std::uintmax_t limit);

// The same, with the stamp of the file the bytes came from, taken from the descriptor the read
// used: a stamp taken by name afterwards may already be another file's or a later state's.
io_status read_file(const std::filesystem::path& path, std::string& bytes, file_stamp& stamp);

// Opens a file to be read part by part, as a tool streams one that need not fit in memory:
// refused as read_file refuses it when it is no regular file, at once (a FIFO is not waited
// on), but with no limit on its size. The descriptor is the caller's to close.
io_status open_regular_file(const std::filesystem::path& path, int& fd);

// As read_file, for the program's own private files: refused as well, with nothing read, when
// path is a symbolic link, the file belongs to another user or has other hard links.
io_status read_own_file(const std::filesystem::path& path, std::string& bytes, std::uintmax_t limit = max_file_bytes);

// The file a write to path replaces: a symbolic link is followed to its target, so the link
// stays a link. A link in a sticky folder that everybody may write is followed only when it is
// the user's own or the folder owner's (the kernel's protected_symlinks rule); otherwise, as for
// a loop of links, the write is refused.
io_status write_target(const std::filesystem::path& path, std::filesystem::path& target);

// Where the symbolic link at path leads, to be shown to the user: the file a write through it
// would replace (write_target), or, where that write is refused (a loop, another user's link
// in a shared folder), the link's own first step. path itself when no link stands there.
std::filesystem::path link_leads_to(const std::filesystem::path& path);

// Replaces the file's whole content: the new bytes go to a temporary file that vanishes with
// the process (or, where the file system cannot make one, a named one that the next write of
// the same target removes), then fsync and rename. Keeps the old file's permission bits, ACL
// and other extended attributes; through a symbolic link, replaces the link's target (see
// write_target). Refused, with nothing written, when the target is not a regular file or is
// read-only. A target with other hard links, owned by another user or group, or with an
// attribute the new file cannot take, keeps its inode: once the new bytes are safely in the
// temporary file, the old ones are copied aside, the new ones are copied over the file and the
// copy aside is removed (after a crash in that step it stays, hidden beside the file, as
// ".NAME.qv-old-XXXXXX"; a temporary's name carries at most the first 240 bytes of NAME).
// With a mode the file is a private one of the program's: always a new file of this user's
// with exactly that mode (no umask) renamed over the name, never through a link and never in
// place, whatever stood there.
io_status write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                            std::optional<mode_t> mode = std::nullopt);

// The same replacing write where a symbolic link at path is not to be followed: the link
// itself is replaced by a new file of this user's (0666 less the umask), and whatever it led
// to is left untouched. A regular file at path is replaced as write_file_atomic does.
io_status write_file_replacing_link(const std::filesystem::path& path, std::string_view bytes);

// The same replacing write for bytes that come in parts, too many to hold at once. Nothing
// reaches the target before commit(); dropped without it, the old file stays as it was.
class atomic_file {
public:
    explicit atomic_file(const std::filesystem::path& path, std::optional<mode_t> mode = std::nullopt,
                         bool follow_link = true);
    ~atomic_file();
    atomic_file(const atomic_file&) = delete;
    atomic_file& operator=(const atomic_file&) = delete;

    // After the first failure every later call gives that failure again and writes nothing.
    io_status write(std::string_view bytes);
    // Starts writing the bytes so far to the disk without waiting for them, so that commit's
    // fsync finds less left to wait for; a failure shows at commit.
    void start_writeback();
    // fsync, rename over the target, fsync of the folder.
    io_status commit();
    // As commit(), but the file takes the target's name only while nothing stands there.
    io_status commit_as_new();

private:
    io_status fail(int err);
    io_status fail(std::string why);
    io_status replace_by_rename();
    io_status replace_in_place();
    io_status link_as_new();
    io_status finish(io_status (atomic_file::*replace)());

    std::filesystem::path target_, folder_;
    std::string tmp_;  // the temporary file's path while it has a name
    int fd_ = -1;
    bool in_place_ = false;
    std::optional<mode_t> mode_;  // the mode asked for, if any
    io_status status_;
};

// Writes a new file whole, or nothing: refused when anything stands at path meanwhile.
io_status write_new_file(const std::filesystem::path& path, std::string_view bytes);

// Adds bytes at the end, creating the file when missing. When not all of them can be written
// the file is cut back to its old length. Refused like a replacing write.
io_status append_file(const std::filesystem::path& path, std::string_view bytes);

// Appends one line's bytes; when the file does not end with a line break, CR LF comes first so
// that the new line cannot run into the last one.
io_status append_line(const std::filesystem::path& path, std::string_view line_bytes);

// Creates an empty file when none stands at path; an existing file is left alone.
io_status create_file_if_missing(const std::filesystem::path& path);

// Reads the file, or creates it empty when nothing stands at path. A failure (and no file
// made) when something stands there that cannot be read.
io_status read_or_create_empty(const std::filesystem::path& path, std::string& bytes);

// Opens for reading and closes again at once: does a readable regular file stand at path?
bool can_read_file(const std::filesystem::path& path);

// Does anything at all (a dangling link included) stand at path?
bool something_at(const std::filesystem::path& path);

// Paths are texts in the program and bytes on the system. File names are bytes: UTF-8 becomes
// its characters, and every other byte b (0x80 to 0xFF) becomes the lone surrogate U+DC00 + b,
// which to_path turns back into b, so that any name goes to the system as it came.
std::filesystem::path to_path(std::u16string_view text);
std::u16string to_text(const std::filesystem::path& path);

// A path's text fit to be shown: each byte that could not be read as UTF-8 shows as U+FFFD.
std::u16string shown_path_text(std::u16string_view text);

}  // namespace qv
