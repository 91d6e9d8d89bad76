#pragma once
// When a mail's recovery copy is due: a short pause after the last change, and at the latest a
// fixed while after the first change the copy does not hold yet, however long typing goes on.
#include <algorithm>
#include <chrono>
#include <optional>

namespace qv {

class recovery_schedule {
public:
    using clock = std::chrono::steady_clock;
    // How long typing pauses before a copy, and the longest a change waits for one.
    struct timings {
        std::chrono::milliseconds pause{2000};
        std::chrono::milliseconds longest{30000};
    };

    // Where a lost display ends the program before any handler of ours runs (Wayland), the
    // copy follows each pause in typing closely.
    static constexpr timings quick{std::chrono::milliseconds(300), std::chrono::milliseconds(5000)};

    recovery_schedule() = default;
    explicit recovery_schedule(timings t) : timings_(t) {}

    void changed(clock::time_point now) {
        if (!first_) first_ = now;
        last_ = now;
    }
    bool pending() const { return first_.has_value(); }
    // Only while pending.
    clock::time_point due() const { return std::min(*last_ + timings_.pause, *first_ + timings_.longest); }
    bool is_due(clock::time_point now) const { return pending() && now >= due(); }
    // The copy has taken every change so far.
    void taken() { first_.reset(), last_.reset(); }

private:
    timings timings_;
    std::optional<clock::time_point> first_, last_;
};

}  // namespace qv
