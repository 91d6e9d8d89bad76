// Not a test by itself: a start of the program as main() makes it, with the tests' scripted
// answers. With mails that a running frame takes it says "handed" and ends; otherwise it says
// "frame" once its frame has started, and then answers a line "mails" on stdin with the names
// of its open mails, as the hex of their bytes, blank-separated. "--send SOCKET PATH" only
// hands PATH over through SOCKET, as someone who is no start of ours may: status 0 when it was
// taken, 3 when the frame was busy, 4 when nobody answered.
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--send") == 0) {
        switch (qv::hand_over(argv[2], {argv[3]})) {
        case qv::hand_over_outcome::taken: return 0;
        case qv::hand_over_outcome::busy: return 3;
        case qv::hand_over_outcome::not_answered: return 4;
        }
        return 5;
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
    // Said once the frame has started and listens for the starts after it.
    QTimer::singleShot(0, &frame, [&frame] {
        QTimer::singleShot(0, &frame, [&frame] { say("frame " + open_mails(frame)); });
    });
    return app.exec();
}
