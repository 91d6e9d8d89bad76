#pragma once
// Whole-file reads and writes. Every replacing write goes through a temporary file in the
// same folder, so a failure leaves the old file whole.
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

struct io_status {
    bool ok = true;
    std::string error;  // the system's reason, for the user when ok is false

    explicit operator bool() const { return ok; }
    static io_status failure(std::string why) { return {false, std::move(why)}; }
};

io_status read_file(const std::filesystem::path& path, std::string& bytes);

// Replaces the file's whole content atomically: temporary file, fsync, rename. Keeps the old
// file's permission bits; through a symbolic link, replaces the link's target.
io_status write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// The same replacing write for bytes that come in parts, too many to hold at once. Nothing
// reaches the target before commit(); dropped without it, the old file stays as it was.
class atomic_file {
public:
    explicit atomic_file(const std::filesystem::path& path);
    ~atomic_file();
    atomic_file(const atomic_file&) = delete;
    atomic_file& operator=(const atomic_file&) = delete;

    // After the first failure every later call gives that failure again and writes nothing.
    io_status write(std::string_view bytes);
    // fsync, rename over the target, fsync of the folder.
    io_status commit();

private:
    io_status failure() const;

    std::filesystem::path target_, folder_;
    std::string tmp_;  // the temporary file's path while it exists
    int fd_ = -1;
    int err_ = 0;
};

// Adds bytes at the end, creating the file when missing. When not all of them can be written
// the file is cut back to its old length.
io_status append_file(const std::filesystem::path& path, std::string_view bytes);

// Appends one line's bytes; when the file does not end with a line break, CR LF comes first so
// that the new line cannot run into the last one.
io_status append_line(const std::filesystem::path& path, std::string_view line_bytes);

// Creates an empty file when none stands at path; an existing file is left alone.
io_status create_file_if_missing(const std::filesystem::path& path);

// Reads the file, or creates it empty when nothing stands at path. False (and no file made)
// when something stands there that cannot be read.
bool read_or_create_empty(const std::filesystem::path& path, std::string& bytes);

// Opens for reading and closes again at once: does a readable file stand at path?
bool can_read_file(const std::filesystem::path& path);

// Paths are texts in the program and bytes (UTF-8) on the system.
std::filesystem::path to_path(std::u16string_view text);
std::u16string to_text(const std::filesystem::path& path);

}  // namespace qv
