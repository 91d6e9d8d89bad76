#include "frame/instance_host.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "editor/file_commands.h"
#include "frame/mdi_main.h"
#include "platform/files.h"
#include "state/doc_table.h"
#include "widgets/qt_text.h"

namespace qv {

std::string display_key() {
    const QString platform = QGuiApplication::platformName();
    if (platform == u"xcb") {
        // ":0" and ":0.0" are one display; the screen after the dot is not.
        QByteArray display = qgetenv("DISPLAY");
        if (const qsizetype colon = display.lastIndexOf(':'), dot = display.lastIndexOf('.'); dot > colon && colon >= 0)
            display.truncate(dot);
        return "x11-" + display.toStdString();
    }
    if (platform == u"wayland") {
        const QByteArray display = qgetenv("WAYLAND_DISPLAY");
        return "wayland-" + (display.isEmpty() ? std::string("wayland-0") : display.toStdString());
    }
    return platform.toStdString();
}

instance_claim claim_display(const QStringList& mails) {
    instance_claim claim;
    const std::optional<instance_place> place = find_instance_place(display_key(), claim.why);
    if (!place) return claim;
    // The frame runs in a folder of its own: a path reaches it whole.
    std::vector<std::string> paths;
    for (const QString& mail : mails) {
        std::error_code error;
        std::filesystem::path path = std::filesystem::absolute(to_path(to_u16(mail)), error);
        if (!error) paths.push_back(path.native());
    }
    return claim_instance(*place, paths);
}

namespace {

// How long the listener rests when this process has no descriptor to spare for a start.
constexpr std::chrono::milliseconds full_pause{100};

// One start's connection while its message comes, read on the window's thread as its socket
// becomes readable. A notifier rather than a reader thread: each read takes only what has
// arrived, so it costs no more than a thread's hand-over would, and nothing is shared.
class start_reader : public QObject {
public:
    using done_call = std::function<void(std::unique_ptr<handed_mails>)>;
    start_reader(std::unique_ptr<incoming_start> start, QObject* parent, done_call done)
        : QObject(parent), start_(std::move(start)), done_(std::move(done)),
          notifier_(start_->fd(), QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, &start_reader::read);
        // A start that has not given its whole message by then is dropped, unanswered.
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] { end(nullptr); });
        deadline_.start(handed_message_wait);
    }

private:
    void read() {
        switch (start_->read_some()) {
        case incoming_start::progress::reading:
            return;
        case incoming_start::progress::complete:
            end(start_->mails());
            return;
        case incoming_start::progress::refused:
            end(nullptr);
            return;
        }
    }
    // Once only; the reader goes when control is back in the event loop, since its own
    // notifier may be calling it, and what is done with the mails may open a question.
    void end(std::unique_ptr<handed_mails> mails) {
        if (!done_) return;
        notifier_.setEnabled(false);
        deadline_.stop();
        deleteLater();
        std::exchange(done_, {})(std::move(mails));
    }

    std::unique_ptr<incoming_start> start_;
    done_call done_;
    QSocketNotifier notifier_;  // goes before start_ closes the socket
    QTimer deadline_;
};

}  // namespace

instance_host::instance_host(MDImain& frame, std::unique_ptr<instance_listener> listener)
    : QObject(&frame), frame_(frame), listener_(std::move(listener)) {
    if (!listener_) return;
    notifier_ = new QSocketNotifier(listener_->fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &instance_host::accept);
}

instance_host::~instance_host() = default;

void instance_host::frame_started() {
    started_ = true;
    open(std::exchange(waiting_, {}));
}

// Starts past the bound wait in the socket's queue (a start asks again while its queue is
// full) for a reader to end, as each does within handed_message_wait, well inside a start's
// own wait: a start turned away here would open a frame of its own instead.
void instance_host::accept() {
    while (reading_ < max_incoming_starts) {
        std::unique_ptr<incoming_start> start = listener_->accept();
        if (!start) {
            // With no descriptor to spare the start stays queued and the socket readable:
            // asking again at once would spin the window's thread. It is asked again later.
            if (listener_->full()) {
                notifier_->setEnabled(false);
                QTimer::singleShot(full_pause, this, [this] { notifier_->setEnabled(reading_ < max_incoming_starts); });
            }
            return;
        }
        ++reading_;
        new start_reader(std::move(start), this,
                         [this](std::unique_ptr<handed_mails> mails) { finished(std::move(mails)); });
    }
    notifier_->setEnabled(false);
}

void instance_host::finished(std::unique_ptr<handed_mails> mails) {
    --reading_;
    notifier_->setEnabled(true);
    if (mails) receive(std::move(mails));
}

void instance_host::receive(std::unique_ptr<handed_mails> mails) {
    // A question on the screen (the offer to save before Quit, a message) keeps the frame
    // from opening a window now; the start then opens its own frame rather than wait.
    if (frame_.state().quit_flag != 0 || (started_ && QApplication::activeModalWidget())) {
        mails->answer(false);
        return;
    }
    // A start that gave up waiting opens the mails in a frame of its own.
    if (!mails->answer(true)) return;
    if (!started_) {
        waiting_.insert(waiting_.end(), mails->paths().begin(), mails->paths().end());
        return;
    }
    open(mails->paths());
}

// The name under which the frame knows the file: a mail open already under another spelling
// of its path (the frame's own command-line mail, named from the folder it started in) is
// brought to the front rather than opened twice.
QString instance_host::name_in_frame(const std::string& path) const {
    const std::filesystem::path wanted = std::filesystem::path(path).lexically_normal();
    const DocTable& docs = frame_.state().doc_table;
    for (int k = 1; k <= docs.doc_count; ++k) {
        std::error_code error;
        const std::filesystem::path open = std::filesystem::absolute(to_path(docs.doc[k].doc_name), error);
        if (!error && open.lexically_normal() == wanted) return to_qstring(docs.doc[k].doc_name);
    }
    return to_qstring(to_text(wanted));
}

void instance_host::open(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    for (const std::string& path : paths) frame_.commands().open_command_line(name_in_frame(path));
    if (frame_.isMinimized()) frame_.showNormal();
    frame_.raise();
    frame_.activateWindow();
}

}  // namespace qv
