#include "frame/start_frame.h"

#include <QTimer>

#include <future>
#include <memory>

#include "editor/mail_io.h"
#include "formats/conf_file.h"
#include "frame/mdi_main.h"
#include "frame/splash_window.h"
#include "state/app_state.h"
#include "widgets/qt_text.h"

namespace qv {

void start_frame(app_state& state, MDImain& frame, const QString& command_line) {
    // Only the switch is needed before the frame loads; the frame reads the file again with the
    // other support files.
    load_conf(state);
    auto ahead = std::make_shared<std::future<mail_read>>();
    if (!command_line.isEmpty())
        *ahead = std::async(std::launch::async, [path = to_u16(command_line)] { return read_mail_text(path); });
    auto show_frame = [&frame, command_line, ahead] {
        frame.start_up(command_line, std::move(*ahead));
        // With the splash, it closes itself as this returns; the question comes after that.
        QTimer::singleShot(0, &frame, &MDImain::offer_left_mails);
    };
    if (state.conf.splash)
        show_splash(state, show_frame);
    else
        show_frame();
}

}  // namespace qv
