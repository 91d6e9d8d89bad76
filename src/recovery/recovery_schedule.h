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
    static constexpr std::chrono::milliseconds pause{2000};
    static constexpr std::chrono::milliseconds longest{30000};

    void changed(clock::time_point now) {
        if (!first_) first_ = now;
        last_ = now;
    }
    bool pending() const { return first_.has_value(); }
    // Only while pending.
    clock::time_point due() const { return std::min(*last_ + pause, *first_ + longest); }
    bool is_due(clock::time_point now) const { return pending() && now >= due(); }
    // The copy has taken every change so far.
    void taken() { first_.reset(), last_.reset(); }

private:
    std::optional<clock::time_point> first_, last_;
};

}  // namespace qv
