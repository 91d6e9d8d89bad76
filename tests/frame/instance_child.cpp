// Not a test by itself: a start of the program as main() makes it, with the tests' scripted
// answers. With mails that a running frame takes it says "handed" and ends; otherwise it says
// "frame" once its frame has started, and then answers a line "mails" on stdin with the names
// of its open mails, as the hex of their bytes, blank-separated. "--send SOCKET PATH" only
// sends a message for PATH to SOCKET as anybody may, without our start's own checks: status 0
// when it was taken, 3 when the frame was busy, 4 when nobody answered.
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "editor/editor_window.h"
#include "frame/instance_host.h"
#include "frame/mdi_main.h"
#include "frame/start_frame.h"
#include "platform/command_line.h"
#include "platform/files.h"
#include "state/doc_table.h"
#include "support/scripted_dialogs.h"
#include "widgets/qt_text.h"

namespace {

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string hex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

std::string open_mails(const qv::MDImain& frame) {
    std::string out;
    const qv::DocTable& docs = frame.state().doc_table;
    for (int k = 1; k <= docs.doc_count; ++k) {
        if (!out.empty()) out += ' ';
        out += hex(qv::to_path(docs.doc[k].doc_name).native());
    }
    return out.empty() ? "none" : out;
}

int send_as_anybody(const char* socket, const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket, sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 4;
    std::string message = "QVOPEN1\n";
    for (uint32_t n : {uint32_t{1}, static_cast<uint32_t>(path.size())})
        for (int shift = 24; shift >= 0; shift -= 8) message += static_cast<char>((n >> shift) & 0xFF);
    message += path;
    if (::send(fd, message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size())) return 4;
    ::shutdown(fd, SHUT_WR);
    char answer = 0;
    if (::recv(fd, &answer, 1, 0) != 1) return 4;
    return answer == 'Y' ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--send") == 0) {
        return send_as_anybody(argv[2], argv[3]);
    }
    QApplication app(argc, argv);
    QStringList mails;
    for (const std::u16string& mail : qv::command_line_mails({argv + 1, argv + argc})) mails << qv::to_qstring(mail);
    qv::instance_claim claim = qv::claim_display(mails);
    if (claim.handed) {
        say("handed");
        return 0;
    }
    qv::app_state state;
    qv::scripted_dialogs dialogs;
    qv::MDImain frame(state, dialogs);
    qv::start_frame(state, frame, mails, std::move(claim.listener));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&frame] {
        char line[64] = {};
        if (::read(STDIN_FILENO, line, sizeof line - 1) <= 0) ::_exit(0);
        if (std::strncmp(line, "mails", 5) == 0) say(open_mails(frame));
    });
    say("listening");
    // Said once the frame has started, after the splash if there is one, and has opened what
    // came meanwhile.
    QTimer started;
    QObject::connect(&started, &QTimer::timeout, [&] {
        if (!frame.isVisible()) return;
        started.stop();
        QTimer::singleShot(0, &frame, [&frame] {
            QTimer::singleShot(0, &frame, [&frame] { say("frame " + open_mails(frame)); });
        });
    });
    started.start(10);
    return app.exec();
}
