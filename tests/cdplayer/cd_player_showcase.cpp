// Not a test: the frame with the CD Player window, for screenshots under Xvfb. With "playing"
// the player drives a generated disc image, started from the Audio menu, and the output is
// paced in real time, so the buttons show the playing state.
// Usage: cd_player_showcase [idle|playing]
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>

#include <string>

#include "cdplayer/audio_window.h"
#include "editor/file_commands.h"
#include "formats/settings_file.h"
#include "frame/mdi_main.h"
#include "state/app_state.h"
#include "support/private_home.h"
#include "support/cd_image.h"
#include "widgets/gothic_font.h"
#include "widgets/program_icon.h"
#include "widgets/qt_user_dialogs.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    qv::register_gothic_substitutes();
    app.setWindowIcon(qv::program_icon());
    qv::private_home home;
    {
        qv::app_state s;
        qv::load_settings(s);
        qv::load_settings(s);
        s.settings.cd_on = 1;
        qv::save_settings(s);
    }
    const std::string what = argc > 1 ? argv[1] : "idle";
    qv::test::cd_image image;
    if (what == "playing") {
        image = qv::test::make_cd_image(home.path().toStdString(), {{75 * 60}, {75 * 60}});
        qv::set_cd_device_factory(
            [&image](std::shared_ptr<qv::pcm_sink> sink) { return qv::make_cd_image_device(image.cue_sheet, sink); });
    }
    qv::app_state state;
    qv::qt_user_dialogs dialogs;
    qv::MDImain frame(state, dialogs);
    frame.start_up(QString());
    frame.commands().new_mail();
    if (what == "playing") {
        emit frame.findChild<QMenu*>(QStringLiteral("menu_audio"))->aboutToShow();
        frame.findChild<QAction*>(QStringLiteral("menu_start"))->trigger();
        if (qv::Audio* audio = qv::find_audio(frame)) frame.workspace()->setActiveSubWindow(audio->sub_window());
    }
    const int code = app.exec();
    qv::set_cd_device_factory({});
    return code;
}
