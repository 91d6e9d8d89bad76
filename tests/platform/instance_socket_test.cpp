#include "platform/instance_socket.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/socket_peer.h"
#include "support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string number(uint32_t n) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
    return out;
}

std::string message(const std::vector<std::string>& paths) {
    std::string out = "QVOPEN1\n" + number(static_cast<uint32_t>(paths.size()));
    for (const std::string& p : paths) out += number(static_cast<uint32_t>(p.size())) + p;
    return out;
}

class InstanceSocket : public test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        runtime = root() / "runtime";
        fs::create_directory(runtime);
        ::chmod(runtime.c_str(), 0700);
        old_runtime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override {
        if (old_runtime.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", old_runtime.c_str(), 1);
        TempHome::TearDown();
    }
    instance_place place() {
        std::string why;
        std::optional<instance_place> p = find_instance_place("x11-:0", why);
        EXPECT_TRUE(p) << why;
        return p.value_or(instance_place{});
    }

    // Connects and sends raw bytes as a start would, then closes its side; the small messages
    // here fit the socket's buffer, so the frame can take them afterwards on this thread.
    static int send_raw(const fs::path& socket, const std::string& bytes) {
        const int fd = connect_to_socket(socket);
        if (fd < 0) return -1;
        (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        return fd;
    }
    // The start's message once it has all come, as the frame reads it: nothing when refused.
    static std::unique_ptr<handed_mails> read_whole(instance_listener& listener) {
        std::unique_ptr<incoming_start> start;
        while (!(start = listener.accept())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        incoming_start::progress progress;
        while ((progress = start->read_some()) == incoming_start::progress::reading) {
            pollfd p{start->fd(), POLLIN, 0};
            ::poll(&p, 1, -1);
        }
        return start->mails();
    }
    // The frame's answer, "" when it closed without one.
    static std::string answer_of(int fd) {
        char answer = 0;
        const ssize_t n = ::recv(fd, &answer, 1, 0);
        ::close(fd);
        return n == 1 ? std::string(1, answer) : std::string();
    }

    fs::path runtime;
    std::string old_runtime;
};

TEST_F(InstanceSocket, ThePlaceIsTheUsersAloneOrNone) {
    const instance_place p = place();
    struct stat st {};
    ASSERT_EQ(::stat(p.folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(p.socket.filename(), "frame-x11-%3A0.socket");

    // A folder left open is closed again.
    ::chmod(p.folder.c_str(), 0755);
    place();
    ASSERT_EQ(::stat(p.folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link in the folder's place is not followed.
    fs::remove_all(p.folder);
    fs::create_directory(root() / "elsewhere");
    fs::create_directory_symlink(root() / "elsewhere", p.folder);
    std::string why;
    EXPECT_FALSE(find_instance_place("x11-:0", why));
    EXPECT_FALSE(why.empty());

    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(find_instance_place("x11-:0", why));
    ::setenv("XDG_RUNTIME_DIR", "relative/run", 1);
    EXPECT_FALSE(find_instance_place("x11-:0", why));
}

// The frame takes exactly one well-formed message of absolute paths; anything else is closed
// without an answer, so the start opens a frame of its own.
TEST_F(InstanceSocket, TheFrameTakesItsMessageAndNothingElse) {
    const instance_place p = place();
    std::string why;
    std::unique_ptr<instance_listener> listener = instance_listener::listen_at(p, why);
    ASSERT_TRUE(listener) << why;
    const std::string odd = "/home/u/m\xFF\x80\xE3\x83\xA1 x.txt";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> taken;  // empty: refused
    } cases[] = {
        {"one path, its bytes kept", message({odd}), {odd}},
        {"several paths", message({"/a", "/b c"}), {"/a", "/b c"}},
        {"no paths", message({}), {}},
        {"a relative path", message({"mail.txt"}), {}},
        {"a zero byte in a path", message({std::string("/a\0b", 4)}), {}},
        {"an empty path", "QVOPEN1\n" + number(1) + number(0), {}},
        {"a length past the end", "QVOPEN1\n" + number(1) + number(10) + "/short", {}},
        {"a path too long", "QVOPEN1\n" + number(1) + number(max_handed_path_bytes + 1), {}},
        {"too many paths", "QVOPEN1\n" + number(max_handed_paths + 1), {}},
        {"bytes after the message", message({"/a"}) + "x", {}},
        {"another greeting", "GET / HTTP/1.0\r\n\r\n", {}},
        {"nothing at all", "", {}},
    };
    for (const Case& c : cases) {
        const int start = send_raw(p.socket, c.bytes);
        ASSERT_GE(start, 0) << c.what;
        std::unique_ptr<handed_mails> mails = read_whole(*listener);
        if (c.taken.empty()) {
            EXPECT_FALSE(mails) << c.what;
            EXPECT_EQ(answer_of(start), "") << c.what;
            continue;
        }
        ASSERT_TRUE(mails) << c.what;
        EXPECT_EQ(mails->paths(), c.taken) << c.what;
        mails->answer(true);
        EXPECT_EQ(answer_of(start), "Y") << c.what;
    }
    // A start that gave up waiting (closed) does not count as having handed its mails over.
    ::close(send_raw(p.socket, message({"/late.txt"})));
    std::unique_ptr<handed_mails> late = read_whole(*listener);
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->answer(true));
    // Nobody waiting: nothing taken, and no wait either.
    EXPECT_FALSE(listener->accept());
    EXPECT_FALSE(listener->full());

    // A start that comes when this process can open no more descriptors is not taken and is
    // said so; it is taken once there is room again.
    const int waiting = connect_to_socket(p.socket);
    ASSERT_GE(waiting, 0);
    rlimit limits{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limits), 0);
    const int spare = ::dup(0);
    ASSERT_GE(spare, 0);
    rlimit none_left = limits;
    none_left.rlim_cur = static_cast<rlim_t>(spare);  // the lowest free descriptor is now beyond it
    ::close(spare);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none_left), 0);
    const bool taken_while_full = static_cast<bool>(listener->accept());
    const bool said_full = listener->full();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limits), 0);
    EXPECT_FALSE(taken_while_full);
    EXPECT_TRUE(said_full);
    EXPECT_TRUE(listener->accept());
    EXPECT_FALSE(listener->full());
    ::close(waiting);
}

// Each read takes what has come and returns: a message is whole only when its last byte and
// the start's end have come, however they are cut.
TEST_F(InstanceSocket, AMessageIsReadAsItComesWithoutWaiting) {
    const instance_place p = place();
    std::string why;
    std::unique_ptr<instance_listener> listener = instance_listener::listen_at(p, why);
    ASSERT_TRUE(listener) << why;

    // One byte at a time: every field cut at every place, and a silence before each byte.
    const std::vector<std::string> paths{"/a b", "/m\xFF.txt"};
    const std::string bytes = message(paths);
    const int fd = connect_to_socket(p.socket);
    ASSERT_GE(fd, 0);
    std::unique_ptr<incoming_start> incoming = listener->accept();
    ASSERT_TRUE(incoming);
    for (char c : bytes) {
        EXPECT_EQ(incoming->read_some(), incoming_start::progress::reading);
        ASSERT_EQ(::send(fd, &c, 1, MSG_NOSIGNAL), 1);
    }
    // The whole message, but the start has not ended it yet.
    EXPECT_EQ(incoming->read_some(), incoming_start::progress::reading);
    EXPECT_FALSE(incoming->mails());
    ::shutdown(fd, SHUT_WR);
    EXPECT_EQ(incoming->read_some(), incoming_start::progress::complete);
    std::unique_ptr<handed_mails> mails = incoming->mails();
    ASSERT_TRUE(mails);
    EXPECT_EQ(mails->paths(), paths);
    EXPECT_TRUE(mails->answer(true));
    EXPECT_EQ(answer_of(fd), "Y");

    // A wrong greeting is refused as soon as it is known, without waiting for the end.
    const int wrong = connect_to_socket(p.socket);
    ASSERT_GE(wrong, 0);
    incoming = listener->accept();
    ASSERT_TRUE(incoming);
    ASSERT_EQ(::send(wrong, "QVOPEN2\n", 8, MSG_NOSIGNAL), 8);
    EXPECT_EQ(incoming->read_some(), incoming_start::progress::refused);
    EXPECT_EQ(answer_of(wrong), "");

    // The largest paths, more than the socket holds at once, read in several steps.
    const std::vector<std::string> large(4, "/" + std::string(max_handed_path_bytes - 1, 'x'));
    std::thread sender([&] { ::close(send_raw(p.socket, message(large))); });
    std::unique_ptr<handed_mails> whole = read_whole(*listener);
    sender.join();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->paths(), large);
}

TEST_F(InstanceSocket, AStartHandsOverOnlyToAFrameThatTakesTheMails) {
    const instance_place p = place();
    // No frame: this start listens.
    instance_claim first = claim_instance(p, {"/m.txt"});
    EXPECT_FALSE(first.handed);
    ASSERT_TRUE(first.listener);

    // A frame that takes the mails, and one that is busy.
    for (bool takes : {true, false}) {
        std::thread frame([&] {
            std::unique_ptr<handed_mails> mails = read_whole(*first.listener);
            ASSERT_TRUE(mails);
            mails->answer(takes);
        });
        EXPECT_EQ(hand_over(p.socket, {"/m.txt"}),
                  takes ? hand_over_outcome::taken : hand_over_outcome::busy);
        frame.join();
    }

    // Without mails a start leaves the place to the frame there.
    instance_claim plain = claim_instance(p, {});
    EXPECT_FALSE(plain.handed);
    EXPECT_FALSE(plain.listener);

    // A frame that never answers is passed over after the wait, and the start takes the place.
    instance_claim next = claim_instance(p, {"/m.txt"}, std::chrono::milliseconds(200));
    EXPECT_FALSE(next.handed);
    ASSERT_TRUE(next.listener);
    // The first frame's end leaves the new frame's socket where it is.
    first.listener.reset();
    EXPECT_TRUE(fs::exists(fs::symlink_status(p.socket)));
    next.listener.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(p.socket)));
    EXPECT_EQ(hand_over(p.socket, {"/m.txt"}), hand_over_outcome::not_answered);
}

}  // namespace
}  // namespace qv
