#pragma once
// How the program comes up: the splash window's animation, unless Splash at Start is off, while
// the first mail named on the command line is read on a thread of its own; then the frame's
// start-up with that mail, the other mails named, and the offer of mails a run that ended
// without saving left behind.
#include <QStringList>
#include <future>
#include <memory>

#include "editor/mail_io.h"
#include "platform/instance_socket.h"

namespace qv {

struct app_state;
class MDImain;

// The program's name for the desktop: its desktop entry, by which docks and task switchers
// find its icon.
inline constexpr char desktop_file_name[] = "org.quondelvane.Quondelvane";

// The first of the mails read on a thread of its own, begun before the frame is built so that
// the two overlap; nothing when there are none.
std::future<mail_read> read_ahead(const QStringList& mails);

// listener: this frame's end of the display's meeting place, when it has one; the mails later
// starts hand over are opened once the frame has started. ahead: read_ahead(mails), when begun
// already; else it begins here.
void start_frame(app_state& state, MDImain& frame, const QStringList& mails,
                 std::unique_ptr<instance_listener> listener = {}, std::future<mail_read> ahead = {});

}  // namespace qv
