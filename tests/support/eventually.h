#pragma once
// Polls a condition that another thread makes true, with a deadline: a working one answers in
// milliseconds, a broken one fails the test instead of hanging it.
#include <chrono>
#include <functional>
#include <thread>

namespace qv::test {

inline bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace qv::test
