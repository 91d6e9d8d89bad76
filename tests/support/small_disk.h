#pragma once
// A tiny tmpfs of its own, for the faults a real disk gives: full, or read-only. Mounting
// needs root; without it a test skips with the reason.
#include <filesystem>
#include <string>

namespace qv::test {

class SmallDisk {
public:
    // Mounts a tmpfs of `bytes` at a fresh temporary folder; check mounted() before use.
    explicit SmallDisk(size_t bytes = 256 * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why_not() const { return why_not_; }
    const std::filesystem::path& root() const { return root_; }

    // Takes every free byte, so that the next write fails with ENOSPC.
    void fill();
    // Gives the filler's bytes back.
    void unfill();
    void make_read_only();

private:
    std::filesystem::path root_;
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace qv::test
