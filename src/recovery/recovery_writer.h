#pragma once
// Writes recovery copies on a thread of their own, so that a large mail on a slow disk never
// holds up typing. Per file only the newest request counts: one still waiting is replaced by a
// newer one, and a request made while that file is being written runs after it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/bounded_thread.h"
#include "platform/files.h"
#include "recovery/recovery_file.h"

namespace qv {

class recovery_writer {
public:
    // Runs on the writer's thread after each write or removal.
    using done_fn = std::function<void(const std::filesystem::path& file, const io_status& result)>;

    explicit recovery_writer(done_fn on_done = {});
    // Finishes what is queued, waiting a few seconds at most for a disk that hangs.
    ~recovery_writer();
    recovery_writer(const recovery_writer&) = delete;
    recovery_writer& operator=(const recovery_writer&) = delete;

    // make_bytes runs on the writer's thread; the file is replaced atomically, mode 0600.
    void write(std::filesystem::path file, std::function<std::string()> make_bytes);
    // The same for bytes that come in parts: produce hands each to its sink as it is made, and
    // each goes to the file before the next is asked for. What is too large for a copy, or
    // stopped by produce's false, leaves the copy before it as it was.
    using producer = std::function<bool(const recovery_part_sink& put)>;
    void write_in_parts(std::filesystem::path file, producer produce);
    void remove(std::filesystem::path file);

    // Waits until nothing is queued or being written.
    void flush();

private:
    struct queue;
    std::shared_ptr<queue> queue_;
    bounded_thread thread_;
};

}  // namespace qv
