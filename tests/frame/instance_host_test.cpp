// One frame for many files, with real processes: a frame started as the program starts, and
// later starts of the program itself, all of one user on one display (the offscreen platform,
// with a runtime folder of the test's own).
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/instance_socket.h"
#include "support/child_process.h"
#include "support/socket_peer.h"

namespace fs = std::filesystem;

namespace {

std::string hex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

// A folder for the processes' support files, runtime place and mails.
struct session {
    QTemporaryDir dir;
    fs::path root = dir.path().toStdString();
    fs::path runtime = root / "runtime";
    fs::path mails = root / "mails";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    // NOTE: QTemporaryDir removes only names that are text; some here are not.
    ~session() { fs::remove_all(root); }
    session() {
        fs::create_directory(runtime);
        ::chmod(runtime.c_str(), 0700);
        fs::create_directory(mails);
        fs::create_directories(root / "config" / "quondelvane");
        std::ofstream(root / "config" / "quondelvane" / "quondelvane.conf") << "splash=0\n";
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((root / "config").string()));
        env.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString((root / "state").string()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    fs::path socket() const { return runtime / "quondelvane" / "frame-offscreen.socket"; }
    fs::path mail(const std::string& name) const {
        std::ofstream(mails / name, std::ios::binary) << "TO:ID1\r\nSUB:s\r\nFROM:me\r\nbody\r\n/POST\r\n";
        return mails / name;
    }
};

// A frame of the instance child, started without mails unless given some.
class frame_process {
public:
    frame_process(const session& s, const QStringList& mails = {}) {
        process_.setProcessEnvironment(s.env);
        process_.setWorkingDirectory(QString::fromStdString(s.mails.string()));
        process_.start(QStringLiteral(QV_INSTANCE_CHILD), mails);
    }
    ~frame_process() {
        process_.kill();
        process_.waitForFinished();
    }
    // "listening" and then "frame" with its mails, or "handed".
    QByteArray started() {
        const QByteArray first = line();
        return first == "listening" ? line() : first;
    }
    QByteArray listening() { return line(); }
    QByteArray mails() {
        process_.write("mails\n");
        return line();
    }
    QProcess& process() { return process_; }

private:
    QByteArray line() {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(20000)) return "<no answer: " + process_.readAllStandardError() + ">";
        return process_.readLine().trimmed();
    }
    QProcess process_;
};

// A start of the program itself, with its arguments as raw bytes (QProcess would pass them
// through the locale's encoding), run to its end for at most 20 s.
struct start_result {
    bool ended = false;
    int status = -1;
};
start_result start_program(const session& s, const std::vector<std::string>& arguments) {
    std::vector<std::string> env_lines;
    for (const QString& line : s.env.toStringList()) env_lines.push_back(line.toStdString());
    std::vector<char*> envp, argv{const_cast<char*>(QV_PROGRAM)};
    for (std::string& line : env_lines) envp.push_back(line.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(s.mails.c_str()) == 0) ::execve(QV_PROGRAM, argv.data(), envp.data());
        ::_exit(127);
    }
    start_result result;
    for (int i = 0; i < 2000 && !result.ended; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            result.ended = true;
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else {
            QTest::qWait(10);
        }
    }
    if (!result.ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return result;
}

std::string message_for(const std::vector<fs::path>& paths) {
    std::string out = "QVOPEN1\n";
    const auto number = [&out](size_t n) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
    };
    number(paths.size());
    for (const fs::path& p : paths) {
        number(p.native().size());
        out += p.native();
    }
    return out;
}

// What the frame has done with a connection, asked without waiting: "held" while it keeps it
// open, "closed" when it closed it without an answer, else its answer.
std::string frame_side(int fd) {
    char answer = 0;
    const ssize_t n = ::recv(fd, &answer, 1, MSG_DONTWAIT | MSG_PEEK);
    if (n == 1) return std::string(1, answer);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return "held";
    return "closed";
}

// Connections held open for as long as the test keeps this.
struct peers {
    std::vector<int> fds;
    ~peers() {
        for (int fd : fds) ::close(fd);
    }
    bool all(const std::string& side) const {
        for (int fd : fds)
            if (frame_side(fd) != side) return false;
        return true;
    }
};

std::string hexes(const std::vector<fs::path>& paths) {
    std::string out;
    for (const fs::path& p : paths) out += (out.empty() ? "" : " ") + hex(p.native());
    return out;
}

}  // namespace

class instance_host_test : public QObject {
    Q_OBJECT
private slots:
    void AStartWithMailsHandsThemOverAndEnds_data();
    void AStartWithMailsHandsThemOverAndEnds();
    void MailsHandedDuringTheSplashOpenAfterTheFramesOwn();
    void AStartWithoutMailsRunsAFrameOfItsOwn();
    void AFrameThatDoesNotAnswerIsPassedOver();
    void AnotherUsersMailsAreRefused();
    void SilentConnectionsHoldTheFrameUpNever_data();
    void SilentConnectionsHoldTheFrameUpNever();
    void ATricklingStartIsServedOnlyInTime();
};

void instance_host_test::AStartWithMailsHandsThemOverAndEnds_data() {
    QTest::addColumn<std::vector<std::string>>("names");
    QTest::addColumn<bool>("one_argument");  // else each name is an argument of its own
    QTest::newRow("plain") << std::vector<std::string>{"mail.txt"} << true;
    QTest::newRow("blanks, in parts") << std::vector<std::string>{"my mail.txt"} << false;
    QTest::newRow("Japanese") << std::vector<std::string>{"\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB.txt"} << true;
    QTest::newRow("no UTF-8") << std::vector<std::string>{"m\xFF\x81.txt"} << true;
    QTest::newRow("several, as a file manager passes them")
        << std::vector<std::string>{"one.txt", "two \xFF.txt", "three.txt"} << false;
}

void instance_host_test::AStartWithMailsHandsThemOverAndEnds() {
    QFETCH(std::vector<std::string>, names);
    QFETCH(bool, one_argument);
    session s;
    frame_process frame(s);
    QCOMPARE(frame.started(), QByteArray("frame none"));
    std::vector<fs::path> paths;
    std::vector<std::string> arguments;
    for (const std::string& name : names) {
        paths.push_back(s.mail(name));
        if (one_argument || names.size() > 1) {
            arguments.push_back(name);  // relative: the frame runs in a folder of its own
        } else {
            // An unquoted path with blanks, as the shell splits it.
            QString joined = QString::fromStdString(name);
            for (const QString& part : joined.split(u' ')) arguments.push_back(part.toStdString());
        }
    }
    const start_result start = start_program(s, arguments);
    QVERIFY2(start.ended, "the start did not end: it opened a frame of its own");
    QCOMPARE(start.status, 0);
    QCOMPARE(frame.mails(), QByteArray::fromStdString(hexes(paths)));
}

void instance_host_test::MailsHandedDuringTheSplashOpenAfterTheFramesOwn() {
    session s;
    std::ofstream(s.root / "config" / "quondelvane" / "quondelvane.conf") << "splash=1\n";
    s.mail("own.txt");
    const fs::path handed = s.mail("handed.txt");
    frame_process frame(s, {QStringLiteral("own.txt")});
    QCOMPARE(frame.listening(), QByteArray("listening"));
    QCOMPARE(start_program(s, {"handed.txt"}).status, 0);
    QCOMPARE(frame.started(), QByteArray::fromStdString("frame " + hex("own.txt") + " " + hex(handed.native())));
    // Its own mail, handed by another spelling of its path, is not opened twice.
    QCOMPARE(start_program(s, {"./own.txt"}).status, 0);
    QCOMPARE(start_program(s, {(s.mails / "own.txt").string()}).status, 0);
    QCOMPARE(frame.mails(), QByteArray::fromStdString(hex("own.txt") + " " + hex(handed.native())));
}

void instance_host_test::AStartWithoutMailsRunsAFrameOfItsOwn() {
    session s;
    frame_process first(s);
    QCOMPARE(first.started(), QByteArray("frame none"));
    frame_process second(s);
    QCOMPARE(second.started(), QByteArray("frame none"));
    // The place stays with the first frame.
    const fs::path mail = s.mail("later.txt");
    QCOMPARE(start_program(s, {"later.txt"}).status, 0);
    QCOMPARE(first.mails(), QByteArray::fromStdString(hex(mail.native())));
    QCOMPARE(second.mails(), QByteArray("none"));
}

void instance_host_test::AFrameThatDoesNotAnswerIsPassedOver() {
    session s;
    // A frame that hangs: its socket takes the connection and never reads.
    fs::create_directory(s.runtime / "quondelvane");
    ::chmod((s.runtime / "quondelvane").c_str(), 0700);
    const int hung = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, s.socket().c_str());
    QCOMPARE(::bind(hung, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    QCOMPARE(::listen(hung, 4), 0);
    s.mail("kept.txt");
    frame_process start(s, {QStringLiteral("kept.txt")});
    // Its own mail by the name it was given, as a start always opens it.
    QCOMPARE(start.started(), QByteArray::fromStdString("frame " + hex("kept.txt")));
    // It listens now, for the starts after it.
    const fs::path next = s.mail("next.txt");
    QCOMPARE(start_program(s, {"next.txt"}).status, 0);
    QCOMPARE(start.mails(), QByteArray::fromStdString(hex("kept.txt") + " " + hex(next.native())));
    ::close(hung);
}

void instance_host_test::AnotherUsersMailsAreRefused() {
    if (::geteuid() != 0) QSKIP("only root can act as another user");
    if (qv::test::as_second_user("true") != 0) QSKIP("setpriv cannot act as the second user");
    session s;
    frame_process frame(s);
    QCOMPARE(frame.started(), QByteArray("frame none"));
    const fs::path mail = s.mail("planted.txt");
    // Folders and the socket opened to everybody, as a careless umask or chmod might: the
    // peer's user is all that is left to refuse it.
    for (const fs::path& p : {s.root, s.runtime, s.runtime / "quondelvane", s.mails}) ::chmod(p.c_str(), 0755);
    ::chmod(s.socket().c_str(), 0777);
    ::chmod(mail.c_str(), 0644);
    QCOMPARE(qv::test::as_second_user(std::string(QV_INSTANCE_CHILD) + " --send '" + s.socket().string() + "' '" +
                                      mail.string() + "'"),
             4);  // nobody answered
    QCOMPARE(frame.mails(), QByteArray("none"));
    // The frame still takes its own user's mails.
    QCOMPARE(start_program(s, {"planted.txt"}).status, 0);
    QCOMPARE(frame.mails(), QByteArray::fromStdString(hex(mail.native())));
}

void instance_host_test::SilentConnectionsHoldTheFrameUpNever_data() {
    QTest::addColumn<int>("silent");
    QTest::addColumn<int>("wait_ms");  // the in-process start's wait for an answer
    // A frame that gave each a second in turn would pass over a start behind three of them.
    QTest::newRow("three") << 3 << int(qv::hand_over_wait.count());
    // Those past the bound wait in the queue, as the start behind them does, till one goes.
    QTest::newRow("more than it holds") << int(qv::max_incoming_starts) + 3 << 20000;
}

void instance_host_test::SilentConnectionsHoldTheFrameUpNever() {
    QFETCH(int, silent);
    QFETCH(int, wait_ms);
    session s;
    frame_process frame(s);
    QCOMPARE(frame.started(), QByteArray("frame none"));
    peers held;
    for (int i = 0; i < silent; ++i) {
        held.fds.push_back(qv::connect_to_socket(s.socket()));
        QVERIFY(held.fds.back() >= 0);
    }
    const fs::path first = s.mail("first.txt");
    QCOMPARE(qv::hand_over(s.socket(), {first.native()}, std::chrono::milliseconds(wait_ms)),
             qv::hand_over_outcome::taken);
    // The frame answers its input meanwhile, and a real start's mail opens.
    QCOMPARE(frame.mails(), QByteArray::fromStdString(hex(first.native())));
    const fs::path second = s.mail("second.txt");
    QCOMPARE(start_program(s, {"second.txt"}).status, 0);
    QCOMPARE(frame.mails(), QByteArray::fromStdString(hexes({first, second})));
    // Each silent one is dropped in the end, with no answer.
    QTRY_VERIFY_WITH_TIMEOUT(held.all("closed"), 20000);
}

void instance_host_test::ATricklingStartIsServedOnlyInTime() {
    session s;
    frame_process frame(s);
    QCOMPARE(frame.started(), QByteArray("frame none"));
    // A message a byte at a time, well within the frame's wait.
    const fs::path slow = s.mail("slow.txt");
    peers trickling;
    trickling.fds.push_back(qv::connect_to_socket(s.socket()));
    const int fd = trickling.fds.back();
    QVERIFY(fd >= 0);
    for (char c : message_for({slow})) {
        QCOMPARE(::send(fd, &c, 1, MSG_NOSIGNAL), ssize_t{1});
        ::usleep(1000);
    }
    ::shutdown(fd, SHUT_WR);
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(frame_side(fd)), QStringLiteral("Y"), 20000);
    QCOMPARE(frame.mails(), QByteArray::fromStdString(hex(slow.native())));

    // One that stops short of its end, and one that keeps trickling past the frame's wait:
    // both are dropped unanswered and their mails stay closed.
    const fs::path short_of = s.mail("short.txt"), endless = s.mail("endless.txt");
    peers dropped;
    dropped.fds.push_back(qv::connect_to_socket(s.socket()));
    QVERIFY(dropped.fds.back() >= 0);
    const std::string all_but_end = message_for({short_of});
    QCOMPARE(::send(dropped.fds.back(), all_but_end.data(), all_but_end.size() - 1, MSG_NOSIGNAL),
             ssize_t(all_but_end.size() - 1));
    const int steady = qv::connect_to_socket(s.socket());
    QVERIFY(steady >= 0);
    std::atomic<bool> refused{false}, stop{false};
    std::thread trickler([&] {
        // Its path, slashes before it, is long enough that it cannot end in time.
        const std::string bytes = message_for({std::string(4000, '/') + endless.native()});
        for (size_t i = 0; i < bytes.size() && !stop; ++i) {
            if (::send(steady, &bytes[i], 1, MSG_NOSIGNAL) != 1) {
                refused = true;
                return;
            }
            ::usleep(10000);
        }
    });
    const std::unique_ptr<std::thread, void (*)(std::thread*)> joined(&trickler, [](std::thread* t) { t->join(); });
    const bool gone = QTest::qWaitFor([&] { return refused && dropped.all("closed"); }, 20000);
    stop = true;
    QVERIFY(gone);
    QCOMPARE(frame_side(steady), std::string("closed"));
    ::close(steady);
    // A last byte after the frame gave up changes nothing.
    (void)::send(dropped.fds.back(), &all_but_end.back(), 1, MSG_NOSIGNAL);
    ::shutdown(dropped.fds.back(), SHUT_WR);
    QCOMPARE(frame.mails(), QByteArray::fromStdString(hex(slow.native())));
}

QTEST_GUILESS_MAIN(instance_host_test)
#include "instance_host_test.moc"
