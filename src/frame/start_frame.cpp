#include "frame/start_frame.h"

#include <QGuiApplication>
#include <QTimer>

#include <future>
#include <memory>

#include "editor/file_commands.h"
#include "editor/mail_io.h"
#include "editor/recovery_keeper.h"
#include "formats/conf_file.h"
#include "recovery/recovery_schedule.h"
#include "frame/instance_host.h"
#include "frame/mdi_main.h"
#include "frame/splash_window.h"
#include "state/app_state.h"
#include "widgets/fixed_windows.h"
#include "widgets/qt_text.h"

namespace qv {

namespace {

// NOTE: Qt's Wayland plugin ends the process itself when the compositor goes away, and no
// handler of ours runs then; what is not in a copy by that moment is lost. So under Wayland a
// mail's copy follows each pause in typing closely.
void keep_copies_for_the_platform(MDImain& frame) {
    if (QGuiApplication::platformName().startsWith(u"wayland")) frame.recovery().set_timings(recovery_schedule::quick);
}

}  // namespace

std::future<mail_read> read_ahead(const QStringList& mails) {
    const QString first = mails.value(0);
    if (first.isEmpty()) return {};
    return std::async(std::launch::async, [path = to_u16(first)] { return read_mail_text(path); });
}

void start_frame(app_state& state, MDImain& frame, const QStringList& mails,
                 std::unique_ptr<instance_listener> listener, std::future<mail_read> ahead_read) {
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktop_file_name));
    keep_fixed_windows_unmaximised();
    keep_copies_for_the_platform(frame);
    auto* host = new instance_host(frame, std::move(listener));
    // Only the switch is needed before the frame loads; the frame reads the file again with the
    // other support files.
    load_conf(state);
    auto ahead = std::make_shared<std::future<mail_read>>(ahead_read.valid() ? std::move(ahead_read) : read_ahead(mails));
    auto show_frame = [&frame, host, mails, ahead] {
        frame.start_up(mails.value(0), std::move(*ahead));
        for (qsizetype i = 1; i < mails.size(); ++i) frame.commands().open_command_line(mails[i]);
        // With the splash, it closes itself as this returns; the question comes after that.
        QTimer::singleShot(0, &frame, [&frame, host] {
            frame.offer_left_mails();
            host->frame_started();
        });
    };
    if (state.conf.splash)
        show_splash(state, show_frame);
    else
        show_frame();
}

}  // namespace qv
