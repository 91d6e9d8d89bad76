/*
 * Mounts a tmpfs of limited size on a fresh folder, and takes both away again at the end. If the
 * folder, the root check or the mount fails, the constructor keeps the reason in why_not_ and
 * leaves mounted_ false.
 */
#include "support/small_disk.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace qv::test {

SmallDisk::SmallDisk(size_t bytes) {
    // Not const, because mkdtemp writes the final name over the X's.
    std::string tmpl = (std::filesystem::temp_directory_path() / "qv-disk-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        why_not_ = std::string("no temporary folder: ") + std::strerror(errno);
        return;
    }
    root_ = tmpl;
    if (::geteuid() != 0) {
        why_not_ = "mounting a small tmpfs needs root";
        return;
    }
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", root_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why_not_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    // Detaching works even while files there are still open, and it must come before the folder
    // can be removed.
    if (mounted_) ::umount2(root_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

// Needs the mounted tmpfs, since the loops end only when a write fails.
void SmallDisk::fill() {
    std::ofstream out(root_ / ".filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
    // Without this the stream stays failed after the last block and put would write nothing.
    out.clear();
    // The last partial block: byte by byte until nothing more fits.
    while (out.put('x') && out.flush()) {
    }
}

void SmallDisk::unfill() {
    std::error_code ec;
    std::filesystem::remove(root_ / ".filler", ec);
}

// A remount changes the flags of the existing mount, so its files stay and no source or type is
// needed.
void SmallDisk::make_read_only() {
    ::mount(nullptr, root_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
}

}  // namespace qv::test
