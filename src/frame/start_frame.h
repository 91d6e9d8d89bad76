#pragma once
// How the program comes up: the splash window's animation, unless Splash at Start is off, while
// the mail named on the command line is read on a thread of its own; then the frame's start-up
// with that mail, and the offer of mails a run that ended without saving left behind.
#include <QString>

namespace qv {

struct app_state;
class MDImain;

void start_frame(app_state& state, MDImain& frame, const QString& command_line);

}  // namespace qv
