#pragma once
// A thread that can be left behind. A drive that hangs inside the kernel would hang whoever
// joins its reader, so finish_within() waits a while and then lets the thread go; whatever the
// thread uses must be shared with it, not borrowed.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace qv {

class bounded_thread {
public:
    bounded_thread() = default;

    template <class Body>
    explicit bounded_thread(Body body) : done_(std::make_shared<done_flag>()) {
        thread_ = std::thread([done = done_, body = std::move(body)]() mutable {
            body();
            done->set();
        });
    }

    bounded_thread(bounded_thread&&) = default;
    bounded_thread& operator=(bounded_thread&& other) {
        finish_within(std::chrono::seconds(1));
        thread_ = std::move(other.thread_);
        done_ = std::move(other.done_);
        return *this;
    }
    ~bounded_thread() { finish_within(std::chrono::seconds(1)); }

    // Joins when the thread ends within the wait, else detaches it. True when it was joined.
    bool finish_within(std::chrono::milliseconds wait) {
        if (!thread_.joinable()) return true;
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
            return false;
        }
        if (done_->wait_for(wait)) {
            thread_.join();
            return true;
        }
        thread_.detach();
        return false;
    }

private:
    struct done_flag {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;

        void set() {
            std::lock_guard lock(mutex);
            done = true;
            changed.notify_all();
        }
        bool wait_for(std::chrono::milliseconds wait) {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, wait, [&] { return done; });
        }
    };

    std::thread thread_;
    std::shared_ptr<done_flag> done_;
};

}  // namespace qv
