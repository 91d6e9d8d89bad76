// reflow_file [--rules] WIDTH IN OUT: the Width command's rule over a whole file of code page 932
// text, as the mail window's Width breaks a body. OUT may be IN; it is replaced only once the
// whole of it is written and on the disk.
#include "platform/files.h"
#include "text/reformat_width_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr int exit_bad_arguments = 2;
constexpr int exit_io_failure = 1;
constexpr size_t read_size = 256 * 1024;

int io_failure(const std::string& why) {
    std::fprintf(stderr, "reflow_file: %s\n", why.c_str());
    return exit_io_failure;
}

constexpr const char* usage_text =
    "usage: reflow_file [--rules] WIDTH IN OUT\n"
    "  Breaks every line of IN (code page 932, CR LF) that does not start with \">\" or \"\xef\xbc\x9e\"\n"
    "  into pieces of WIDTH columns (a double-byte character counts 2) and writes OUT.\n"
    "  WIDTH is a whole number from 1 to 32767.\n"
    "  --rules  follow the line-break rules: no line starts with a closing mark, punctuation,\n"
    "           \xe3\x83\xbc or a small kana, none ends with an opening mark, and no English word\n"
    "           or number is cut; a break moves back within its piece, never forward.\n"
    "  --help   shows this text.\n";

int usage(const char* why) {
    std::fprintf(stderr, "reflow_file: %s\n%s", why, usage_text);
    return exit_bad_arguments;
}

bool parse_width(std::string_view arg, int& width) {
    auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), width);
    return ec == std::errc{} && end == arg.data() + arg.size() && width >= 1 && width <= 32767;
}

// Writes each run of output on a thread of its own while the next run is made: the copy into
// the page cache costs the kernel about as much as the rule costs us, so the two overlap.
class background_writer {
public:
    explicit background_writer(qv::atomic_file& file) : file_(file), thread_([this] { work(); }) {}
    ~background_writer() {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // Hands the bytes over once the run before is written; they must stay as they are until
    // the next call. False when a write failed.
    bool write(std::string_view bytes) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !busy_; });
        if (!status_) return false;
        pending_ = bytes;
        busy_ = true;
        changed_.notify_all();
        return true;
    }

    // Waits for the last run; the first failure, if any.
    qv::io_status finish() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !busy_; });
        return status_;
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return busy_ || ending_; });
            if (!busy_) return;
            const std::string_view bytes = pending_;
            lock.unlock();
            qv::io_status s = file_.write(bytes);
            // The disk starts on each run at once, so that the fsync at the end waits for less.
            file_.start_writeback();
            lock.lock();
            if (!s && status_) status_ = s;
            busy_ = false;
            changed_.notify_all();
        }
    }

    qv::atomic_file& file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string_view pending_;
    bool busy_ = false, ending_ = false;
    qv::io_status status_;
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    bool line_rules = false;
    if (argc > 1 && std::strcmp(argv[1], "--rules") == 0) {
        line_rules = true;
        --argc;
        ++argv;
    }
    if (argc != 4) return usage("expected WIDTH IN OUT");
    int width = 0;
    if (!parse_width(argv[1], width)) {
        std::string why = std::string("WIDTH \"") + argv[1] + "\" is not a whole number from 1 to 32767";
        return usage(why.c_str());
    }
    const std::filesystem::path in = argv[2];
    const std::filesystem::path out = argv[3];

    // Only a regular file is read: a FIFO would wait for a writer, and a device such as
    // /dev/zero never ends.
    int input = -1;
    if (qv::io_status s = qv::open_regular_file(in, input); !s) return io_failure(s.error);
    qv::atomic_file output(out);
    qv::reformat_width_stream reflow(width, line_rules);
    // The file streams through a buffer that stays in the processor's cache, whatever its lines.
    int read_errno = 0;
    background_writer writer(output);
    const bool complete = reflow.run(
        read_size,
        [&](char* buffer, size_t size) -> size_t {
            for (;;) {
                const ssize_t n = ::read(input, buffer, size);
                if (n >= 0) return static_cast<size_t>(n);
                if (errno != EINTR) {
                    read_errno = errno;
                    return 0;
                }
            }
        },
        [&](std::string_view bytes) { return writer.write(bytes); });
    ::close(input);
    // A run stops only where a write failed, and the writer keeps that failure.
    if (qv::io_status s = writer.finish(); !complete || !s) return io_failure(s.error);
    if (read_errno != 0) return io_failure("Cannot read " + in.string() + ": " + std::strerror(read_errno));
    if (qv::io_status s = output.commit(); !s) return io_failure(s.error);
    if (reflow.bad_bytes() > 0)
        std::fprintf(stderr, "reflow_file: warning: %s holds %zu bytes that are not code page 932; each is kept as it was\n",
                     argv[2], reflow.bad_bytes());
    return 0;
}
