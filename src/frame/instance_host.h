#pragma once
// One frame for many files: a start with mails first offers them to the frame of this user
// that runs on the same display; the frame opens each in a window of its own, as Open does,
// and comes to the front. A start whose mails no frame takes runs a frame of its own, and
// listens for the starts after it.
#include <QObject>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "platform/instance_socket.h"

class QSocketNotifier;

namespace qv {

class MDImain;

// The display this process shows its windows on, as a name: the platform and its display.
std::string display_key();

// Hands the mails to the display's frame, or claims the place for this start's frame (see
// claim_instance). Needs the application object, for the display.
instance_claim claim_display(const QStringList& mails);

class instance_host : public QObject {
    Q_OBJECT
public:
    instance_host(MDImain& frame, std::unique_ptr<instance_listener> listener);
    ~instance_host() override;

    // Mails that come before the frame has started are taken and opened here, after the
    // frame's own.
    void frame_started();

private:
    void accept();
    void finished(std::unique_ptr<handed_mails> mails);
    void receive(std::unique_ptr<handed_mails> mails);
    void open(const std::vector<std::string>& paths);
    QString name_in_frame(const std::string& path) const;

    MDImain& frame_;
    std::unique_ptr<instance_listener> listener_;
    QSocketNotifier* notifier_ = nullptr;
    size_t reading_ = 0;  // starts whose messages are still coming
    bool started_ = false;
    std::vector<std::string> waiting_;
};

}  // namespace qv
