#include "frame/unchosen_endings.h"

#include <QPointer>
#include <QSocketNotifier>
#include <cstdlib>

#include "editor/recovery_keeper.h"
#include "frame/mdi_main.h"
#include "platform/ending_signals.h"

namespace qv {
namespace {

QPointer<MDImain> watched;

// NOTE: when the X server goes, Qt's xcb plugin says "The X11 connection broke" and calls
// exit(): no stack unwinds, but handlers registered with atexit still run, while the text
// documents and the writer's thread are there. A normal end has destroyed the frame by then.
void keep_at_exit() {
    if (watched && watched->state().quit_flag == 0) watched->recovery().keep_all_now();
}

}  // namespace

void watch_unchosen_endings(MDImain& frame) {
    watched = &frame;
    std::atexit(keep_at_exit);
    const int fd = catch_ending_signals();
    if (fd < 0) return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &frame);
    QObject::connect(notifier, &QSocketNotifier::activated, &frame, [fd, &frame] {
        const int signal_number = take_ending_signal(fd);
        if (signal_number == 0) return;
        // Nobody may be there to answer: no question, and a second signal ends it at once.
        end_at_next_signal();
        frame.end_unasked();
        end_by_signal(signal_number);
    });
}

}  // namespace qv
