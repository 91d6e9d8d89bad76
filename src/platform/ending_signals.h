#pragma once
// The signals that end a program it did not choose to end: SIGTERM (a logout, a shutdown, a
// service manager), SIGHUP (its terminal closed) and SIGINT (Ctrl+C). The handler only writes
// the signal's number into a pipe; the program reads it in its event loop, where it may do
// anything, and then ends as the signal would have ended it. SIGPIPE is ignored from then on.
#include <csignal>
#include <initializer_list>

namespace qv {

inline constexpr std::initializer_list<int> ending_signal_numbers = {SIGTERM, SIGHUP, SIGINT};

// Installs the handlers once per process and ignores SIGPIPE; the descriptor to watch for reading, or -1 when no
// pipe could be made (the signals then keep their default action). Each byte read from it is
// one signal's number.
int catch_ending_signals();

// Reads one signal number from the pipe; 0 when none is waiting.
int take_ending_signal(int fd);

// Gives the signals their default action back, so that one more ends the program at once
// while it still saves what it can.
void end_at_next_signal();

// Ends the process as the signal does by default: the status a parent sees is "killed by
// signal".
[[noreturn]] void end_by_signal(int signal_number);

}  // namespace qv
