#include "platform/ending_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qv {
namespace {

int pipe_fds[2] = {-1, -1};

extern "C" void note_signal(int signal_number) {
    // Only async-signal-safe calls here; a full pipe drops the byte, and the signals already
    // in it end the program as well.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t n = ::write(pipe_fds[1], &byte, 1);
    errno = saved;
}

void set_action(void (*handler)(int)) {
    for (int s : ending_signal_numbers) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(s, &action, nullptr);
    }
}

}  // namespace

int catch_ending_signals() {
    if (pipe_fds[0] >= 0) return pipe_fds[0];
    if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_fds[0] = pipe_fds[1] = -1;
        return -1;
    }
    set_action(note_signal);
    // A reader that goes away must not end the program with its mails unsaved: a write to it
    // fails with EPIPE instead, which every write already reports.
    ::signal(SIGPIPE, SIG_IGN);
    // A signal that came before the handler (a start under a closing terminal) is not lost
    // when it was blocked; unblock them now that someone listens.
    sigset_t set;
    sigemptyset(&set);
    for (int s : ending_signal_numbers) sigaddset(&set, s);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return pipe_fds[0];
}

int take_ending_signal(int fd) {
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && errno == EINTR) continue;
        return 0;
    }
}

void end_at_next_signal() { set_action(SIG_DFL); }

void end_by_signal(int signal_number) {
    ::signal(signal_number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal_number);
    // Only when the signal could not end it.
    ::_exit(128 + signal_number);
}

}  // namespace qv
