/*
 * Checks both halves of ending by a signal: catching it through a pipe, then dying of it. Each
 * case forks, so neither the handlers nor the deaths touch the test process. A child reports
 * failure as text, or by its wait status.
 */
#include "platform/ending_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"

namespace qv {
namespace {

// Each body runs in a child of its own: the handlers are the process's.
TEST(EndingSignals, EachSignalReachesThePipeAndASecondOneEndsAtOnce) {
    for (int s : ending_signal_numbers) {
        const test::child_report report = test::run_in_child([s]() -> std::string {
            const int fd = catch_ending_signals();
            if (fd < 0) return "no pipe";
            // Zero means nothing is waiting.
            if (take_ending_signal(fd) != 0) return "a signal before any came";
            ::raise(s);
            ::raise(s);
            if (take_ending_signal(fd) != s || take_ending_signal(fd) != s) return "the signals did not reach the pipe";
            end_at_next_signal();
            // With a null new action, sigaction only reads the current handler.
            struct sigaction now {};
            ::sigaction(s, nullptr, &now);
            if (now.sa_handler != SIG_DFL) return "the next signal would not end the program";
            return {};
        });
        EXPECT_EQ(report.failure, "") << s;
        EXPECT_FALSE(report.timed_out) << s;
    }
}

TEST(EndingSignals, TheProgramEndsWithTheSignalsOwnStatus) {
    for (int s : ending_signal_numbers) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            catch_ending_signals();
            // Must not return, or the child would carry on with the parent's loop.
            end_by_signal(s);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // An ordinary exit, even with a code such as 128 + s, would fail here.
        EXPECT_TRUE(WIFSIGNALED(status)) << s;
        EXPECT_EQ(WTERMSIG(status), s);
    }
}

}  // namespace
}  // namespace qv
