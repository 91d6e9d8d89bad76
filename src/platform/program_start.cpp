#include "platform/program_start.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace qv {

bool start_program(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = 0;
    // NOTE: glibc's posix_spawnp reports a program that is missing or cannot be run as the
    // error of the call itself, so a failure here is known at once.
    if (posix_spawnp(&pid, args.front(), nullptr, nullptr, args.data(), environ) != 0) return false;
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the program runs all the same and is collected at our exit.
    }
    return true;
}

}  // namespace qv
