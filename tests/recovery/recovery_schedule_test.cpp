/*
 * Checks when a copy falls due, on made-up time points, so no test sleeps. A change puts the due
 * time one pause after itself, capped by the longest wait since the first change not yet taken.
 */
#include "recovery/recovery_schedule.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
using clock = recovery_schedule::clock;

TEST(RecoverySchedule, IsDueAfterAPauseOrAtTheLatestAfterThirtySeconds) {
    const clock::time_point t0{};
    struct Case {
        std::vector<std::chrono::milliseconds> changes;
        std::chrono::milliseconds due;
    } table[] = {
        {{0ms}, 2000ms},
        {{0ms, 1500ms}, 3500ms},
        {{0ms, 1900ms, 3800ms, 5700ms}, 7700ms},
        // Typing on without a pause of two seconds: written after thirty all the same.
        {{0ms, 1000ms, 2900ms, 4800ms, 29000ms}, 30000ms},
    };
    for (const Case& c : table) {
        recovery_schedule s;
        EXPECT_FALSE(s.pending());
        for (auto at : c.changes) s.changed(t0 + at);
        EXPECT_EQ(s.due(), t0 + c.due);
        EXPECT_FALSE(s.is_due(t0 + c.due - 1ms));
        EXPECT_TRUE(s.is_due(t0 + c.due));
    }
}

TEST(RecoverySchedule, TakingTheCopyStartsTheLongestWaitAfresh) {
    recovery_schedule s;
    const clock::time_point t0{};
    s.changed(t0);
    s.changed(t0 + 29s);
    s.taken();
    EXPECT_FALSE(s.pending());
    EXPECT_FALSE(s.is_due(t0 + 60s));
    s.changed(t0 + 31s);
    // The pause counts from 31 s and gives 33 s; if the change at 0 s still counted, the cap would
    // hold it at 30 s.
    EXPECT_EQ(s.due(), t0 + 33s);
}

TEST(RecoverySchedule, ShortenedTimingsKeepTheSameRule) {
    recovery_schedule s({50ms, 200ms});
    const clock::time_point t0{};
    s.changed(t0);
    EXPECT_EQ(s.due(), t0 + 50ms);
    for (auto at : {40ms, 80ms, 120ms, 160ms}) s.changed(t0 + at);
    // The last change plus the pause would be 160 + 50 = 210 ms, so the 200 ms cap decides.
    EXPECT_EQ(s.due(), t0 + 200ms);
}

}  // namespace
}  // namespace qv
