#pragma once
// Bodies run in a forked child: to drop root and act as an ordinary user, to survive a call
// that would block for ever, or to be a second copy of the program with memory of its own.
#include <sys/types.h>

#include <functional>
#include <string>

namespace qv::test {

// What a body reported: empty when everything held, otherwise what failed.
struct child_report {
    std::string failure;
    bool timed_out = false;  // still running when the time was up, and killed
};

// Runs body in a forked child that is killed after timeout_seconds.
child_report run_in_child(const std::function<std::string()>& body, int timeout_seconds = 20);

// The ordinary user the tests act as: nobody.
inline constexpr uid_t nobody_uid = 65534;
inline constexpr gid_t nobody_gid = 65534;

// Why this process cannot act as nobody (it is not root); empty when it can.
std::string why_not_as_nobody();
// As run_in_child, with the child's groups, group and user set to nobody's before body runs.
child_report run_as_nobody(const std::function<std::string()>& body, int timeout_seconds = 20);
// Gives the tree at path to nobody, so that a body run as nobody may use it.
void give_to_nobody(const std::string& path);

// A second local user, the other side of the tests on what one user may do to another's files.
inline constexpr uid_t second_uid = 4242;
// Runs a shell command as the second user (setpriv, no groups); its exit status, or -1 when
// it could not be run. Needs root.
int as_second_user(const std::string& shell_command);
// The user whose files the second user goes after: nobody when this process is root (run_as_nobody),
// this process's user otherwise.
child_report run_as_ordinary_user(const std::function<std::string()>& body, int timeout_seconds = 20);

// A process of its own that keeps its memory from step to step; the test hands it steps one
// at a time and waits for each to finish.
class instance_process {
public:
    explicit instance_process(std::function<std::string(size_t)> run_step);
    ~instance_process();
    instance_process(const instance_process&) = delete;
    instance_process& operator=(const instance_process&) = delete;

    // Runs step i in the child and gives what it reported.
    std::string run(size_t i);

private:
    pid_t pid_ = -1;
    int to_child_ = -1, from_child_ = -1;
};

}  // namespace qv::test
