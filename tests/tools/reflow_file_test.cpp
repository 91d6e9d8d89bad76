// reflow_file as a user runs it: its exit status, what it says, and the bytes it writes.
#include "encoding/cp932.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

struct tool_run {
    int status = -1;  // the exit status; -1 when it did not end by itself in time
    std::string out, err;
    long peak_kb = 0;  // the largest resident size it had
};

// Runs reflow_file with the arguments; killed when it has not ended after `seconds`.
tool_run run_tool(const std::vector<std::string>& args, int seconds = 10) {
    int out_pipe[2], err_pipe[2];
    // O_CLOEXEC closes these descriptors in the tool when it is executed. The copies made by dup2
    // do not carry the flag, so descriptors 1 and 2 stay open there.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A tool that runs away with memory must not take the shared machine with it.
        // AddressSanitizer reserves terabytes of address space for itself, so not there.
#ifndef QV_ADDRESS_SANITIZER
        const rlimit space{rlim_t{1} << 30, rlim_t{1} << 30};
        ::setrlimit(RLIMIT_AS, &space);
#endif
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        std::vector<char*> argv{const_cast<char*>(REFLOW_FILE)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv needs the null at the end. If it fails, the child leaves with status 127 through
        // _exit, without running the test program's own exit handlers.
        argv.push_back(nullptr);
        ::execv(REFLOW_FILE, argv.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // With the parent's write ends closed, reading reports the end once the tool has closed its
    // own; otherwise the loop would wait until the deadline.
    tool_run run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Both pipes are watched together, because a tool that fills one while the parent waits on the
    // other would block for good.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* into[2] = {&run.out, &run.err};
    bool killed = false;
    for (int open = 2; open > 0;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        // Time run out and an interrupted call both go back to the top, where the time left is
        // worked out anew, so output that trickles in cannot stretch the limit.
        if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // poll skips a negative descriptor and clears its revents. POLLHUP can come while
            // bytes are still in the pipe, so a pipe is closed only once read returns 0 or fails.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // wait4 collects the child, also after a kill, and gives the usage of this one child; on Linux
    // ru_maxrss is in kilobytes.
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    for (const pollfd& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    run.peak_kb = usage.ru_maxrss;
    // The flag keeps the status at -1 for a tool that was over time but ended just before the
    // signal. Death by another signal, a crash for instance, also leaves -1.
    if (!killed && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is closed at the end of the statement, so the bytes are there when the tool
// starts.
void write_all(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class ReflowFile : public ::testing::Test {
protected:
    void SetUp() override {
        // An array, since mkdtemp writes the chosen name over the X's in place.
        char name[] = "/tmp/reflow_file_test.XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ReflowFile, WritesTheBrokenLinesOfASmallMail) {
    const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt";
    // At width 10 the first line breaks as 10 + 3, the quote line is kept, 漢 closes a piece of 9 +
    // 2 = 11, and the fourth line breaks after five characters of two bytes each.
    write_all(in, qv::encode_cp932(u"0123456789abc\r\n>0123456789abc\r\n123456789漢xyz\r\nあいうえお。かきく\r\n"));
    const std::u16string broken = u"0123456789\r\nabc\r\n>0123456789abc\r\n123456789漢\r\nxyz\r\n";
    tool_run run = run_tool({"10", in, out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_all(out), qv::encode_cp932(broken + u"あいうえお\r\n。かきく\r\n\r\n"));
    // With the rules no line starts with "。": the break moves back before "お".
    run = run_tool({"--rules", "10", in, out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_all(out), qv::encode_cp932(broken + u"あいうえ\r\nお。かきく\r\n\r\n"));
    // OUT may be IN; every line fits now, and the text gains its one CR LF.
    run = run_tool({"10", out, out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_all(out), qv::encode_cp932(broken + u"あいうえ\r\nお。かきく\r\n\r\n\r\n"));
}

TEST_F(ReflowFile, KeepsAndNamesTheBytesThatAreNoCodePage932) {
    const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt";
    // The literal is split because \x80cd would be read as one hexadecimal escape.
    write_all(in, std::string("ab\x80" "cd\xFF\r\n", 7));
    const tool_run run = run_tool({"3", in, out});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_all(out), std::string("ab\x80\r\ncd\xFF\r\n\r\n"));
    EXPECT_NE(run.err.find("warning: " + in.string() + " holds 2 bytes that are not code page 932"), std::string::npos)
        << run.err;
}

TEST_F(ReflowFile, AnswersHelpAndRefusesBadArguments) {
    const tool_run help = run_tool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: reflow_file [--rules] WIDTH IN OUT\n", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt";
    write_all(in, "abc\r\n");
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{}, "expected WIDTH IN OUT"},
        {{"60", in}, "expected WIDTH IN OUT"},
        {{"60", in, out, "more"}, "expected WIDTH IN OUT"},
        {{"0", in, out}, "WIDTH \"0\" is not a whole number from 1 to 32767"},
        {{"32768", in, out}, "WIDTH \"32768\" is not a whole number from 1 to 32767"},
        {{"-5", in, out}, "WIDTH \"-5\" is not a whole number from 1 to 32767"},
        {{"6x", in, out}, "WIDTH \"6x\" is not a whole number from 1 to 32767"},
        {{"", in, out}, "WIDTH \"\" is not a whole number from 1 to 32767"},
        {{"--rules", "--rules", in, out}, "WIDTH \"--rules\" is not a whole number from 1 to 32767"},
    };
    // Bad arguments end with 2, a file that cannot be used with 1. OUT must not exist afterwards,
    // so the arguments have to be refused before it is created. In the last case the first --rules
    // is the option and the second stands where WIDTH belongs.
    for (const auto& c : cases) {
        const tool_run run = run_tool(c.args);
        EXPECT_EQ(run.status, 2) << c.said;
        EXPECT_EQ(run.err.rfind("reflow_file: " + c.said + "\nusage: reflow_file", 0), 0u) << run.err;
        EXPECT_FALSE(fs::exists(out)) << c.said;
    }
}

TEST_F(ReflowFile, RefusesWhatIsNoRegularFileAtOnce) {
    const fs::path fifo = dir_ / "fifo", out = dir_ / "out.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO would wait for a writer, /dev/zero and /dev/urandom never end.
    const struct {
        std::string in;
        std::string said;
    } cases[] = {
        {fifo, "Cannot read " + fifo.string() + ": it is not a regular file"},
        {"/dev/zero", "Cannot read /dev/zero: it is not a regular file"},
        {"/dev/urandom", "Cannot read /dev/urandom: it is not a regular file"},
        {dir_, "Cannot read " + dir_.string() + ": Is a directory"},
        {(dir_ / "missing").string(), "Cannot open " + (dir_ / "missing").string() + ": No such file or directory"},
    };
    // The limit of 5 seconds turns a tool that hangs into status -1. The whole message is
    // compared, so no usage text may follow it here.
    for (const auto& c : cases) {
        const tool_run run = run_tool({"60", c.in, out}, 5);
        EXPECT_EQ(run.status, 1) << c.in << " (-1: still running after 5 s)";
        EXPECT_EQ(run.err, "reflow_file: " + c.said + "\n");
        EXPECT_FALSE(fs::exists(out)) << c.in;
    }
}

TEST_F(ReflowFile, SaysWhyOutCannotBeWritten) {
    const fs::path in = dir_ / "in.txt";
    write_all(in, std::string(300000, 'a'));  // more than one run of output
    const struct {
        std::string out;
        std::string said;
    } cases[] = {
        {(dir_ / "missing" / "out.txt").string(),
         "Cannot write " + (dir_ / "missing" / "out.txt").string() + ": No such file or directory"},
        {"/dev/full", "Cannot write /dev/full: it is not a regular file"},
    };
    // The message for /dev/full shows that the kind of file is checked before writing, as a write
    // there would fail with no space left.
    for (const auto& c : cases) {
        const tool_run run = run_tool({"60", in, c.out});
        EXPECT_EQ(run.status, 1) << c.out;
        EXPECT_EQ(run.err, "reflow_file: " + c.said + "\n");
    }
    EXPECT_EQ(fs::file_size(in), 300000u);
}

TEST_F(ReflowFile, AFullDiskStopsItAndLeavesOutAsItWas) {
    qv::test::SmallDisk disk(1 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    // Some megabytes of output, written while the next part is made: the disk fills in the middle.
    const fs::path in = dir_ / "in.txt", out = disk.root() / "out.txt";
    write_all(in, std::string(3 << 20, 'a'));
    // The old content must survive the failure, so OUT may not be emptied or partly overwritten
    // before the whole output has been written.
    write_all(out, "old\r\n");
    const tool_run run = run_tool({"60", in, out});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "reflow_file: Cannot write " + out.string() + ": No space left on device\n");
    EXPECT_EQ(read_all(out), "old\r\n");
}

TEST_F(ReflowFile, ALineLongerThanMemoryWouldHoldTwiceStreams) {
    // 48 MB in one line: held whole, the line alone would be twice the bound below. Each piece
    // of 64 bytes is four blocks, so every break falls where it would without the rules.
    const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt";
    // Six double-byte characters and four ASCII ones make 16 bytes, so four blocks fill 64.
    const std::string block = qv::encode_cp932(u"長い行です、abc ");
    {
        std::ofstream f(in, std::ios::binary);
        for (size_t written = 0; written < (48u << 20); written += block.size()) f << block;
    }
    const tool_run run = run_tool({"--rules", "64", in, out}, 60);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_LT(run.peak_kb, 24 * 1024);
    // 50331648 bytes are 786432 pieces of 64. Each but the last gets a break and the last gets the
    // final CR LF, so 2 bytes are added per piece.
    EXPECT_EQ(fs::file_size(out), fs::file_size(in) + 2 * (fs::file_size(in) / 64));
}

}  // namespace
