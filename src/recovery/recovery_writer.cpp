/*
 * Runs the file work of recovery copies on one background thread. Callers put a producer, or an
 * empty one for a removal, into a map keyed by path; the thread takes an entry out, writes or
 * unlinks the file without holding the queue's mutex, then reports through on_done. Both sides
 * share the queue through a shared_ptr, and one condition variable wakes the thread as well as
 * flush.
 */
#include "recovery/recovery_writer.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "recovery/recovery_dir.h"
#include "recovery/recovery_file.h"

namespace qv {

namespace {

io_status write_parts(const std::filesystem::path& file, const recovery_writer::producer& produce) {
    atomic_file out(file, 0600);
    std::uintmax_t written = 0;
    bool too_large = false;
    const bool whole = produce([&](std::string_view part) {
        // A copy that a start would refuse to read is never written: the last one that fits
        // stays.
        written += part.size();
        if (written > max_recovery_bytes) {
            too_large = true;
            return false;
        }
        return static_cast<bool>(out.write(part));
    });
    if (too_large)
        return io_status::failure("the mail is larger than a recovery copy can hold (" +
                                  std::to_string(max_recovery_bytes >> 20) + " MB)");
    // The sink passes on only true or false, so an empty write, which adds no bytes, asks for the
    // reason before the general message below is used.
    if (io_status s = out.write({}); !s) return s;
    if (!whole) return io_status::failure("the copy was not made");
    return out.commit();
}

}  // namespace

struct recovery_writer::queue {
    std::mutex mutex;
    std::condition_variable changed;
    // An empty producer asks for the file's removal.
    std::map<std::filesystem::path, producer> waiting;
    std::optional<std::filesystem::path> busy;
    bool stopping = false;

    std::mutex done_mutex;  // held while on_done runs, so the owner can take it away safely
    done_fn on_done;

    void run() {
        for (;;) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stopping || !waiting.empty(); });
            // Empty here means stopping is set; requests still waiting at shutdown are worked off
            // first.
            if (waiting.empty()) return;
            // The map gives the lowest path first, not the oldest request.
            auto job = waiting.extract(waiting.begin());
            // Set under the same lock as the extract, so flush never sees a job in neither place.
            busy = job.key();
            lock.unlock();

            io_status result;
            if (job.mapped()) {
                result = write_parts(job.key(), job.mapped());
            } else if (::unlink(job.key().c_str()) != 0 && errno != ENOENT) {
                result = io_status::failure("Cannot remove " + job.key().string() + ": " + std::strerror(errno));
            }
            {
                // The queue's mutex is free here, so on_done may queue more work, but it must not
                // call flush: busy is still set.
                std::lock_guard done(done_mutex);
                if (on_done) on_done(job.key(), result);
            }

            lock.lock();
            busy.reset();
            changed.notify_all();
        }
    }
};

recovery_writer::recovery_writer(done_fn on_done) : queue_(std::make_shared<queue>()) {
    queue_->on_done = std::move(on_done);
    // The thread holds the queue, not this object, so it can outlast the destructor.
    thread_ = bounded_thread([q = queue_] { q->run(); });
}

recovery_writer::~recovery_writer() {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
        queue_->changed.notify_all();
    }
    thread_.finish_within(std::chrono::seconds(5));
    std::lock_guard done(queue_->done_mutex);
    // A thread still working after the five seconds then finds no callback to run.
    queue_->on_done = nullptr;
}

void recovery_writer::write(std::filesystem::path file, std::function<std::string()> make_bytes) {
    write_in_parts(std::move(file), [make_bytes = std::move(make_bytes)](const recovery_part_sink& put) {
        return put(make_bytes());
    });
}

void recovery_writer::write_in_parts(std::filesystem::path file, producer produce) {
    std::lock_guard lock(queue_->mutex);
    queue_->waiting[std::move(file)] = std::move(produce);
    queue_->changed.notify_all();
}

void recovery_writer::remove(std::filesystem::path file) {
    std::lock_guard lock(queue_->mutex);
    // Replaces a write still waiting for this file, which then never runs.
    queue_->waiting[std::move(file)] = nullptr;
    queue_->changed.notify_all();
}

void recovery_writer::flush() {
    std::unique_lock lock(queue_->mutex);
    queue_->changed.wait(lock, [&] { return queue_->waiting.empty() && !queue_->busy; });
}

}  // namespace qv
