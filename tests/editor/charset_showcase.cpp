// Not a test: a mail with characters code page 932 cannot carry and a byte kept from its file,
// marked, and with "question" the question Over Write asks about them, for screenshots under
// Xvfb. Usage: charset_showcase [marks|question]
#include <QApplication>
#include <QTimer>

#include <fstream>
#include <string>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "frame/mdi_main.h"
#include "encoding/cp932.h"
#include "state/app_state.h"
#include "support/private_home.h"
#include "widgets/gothic_font.h"
#include "widgets/program_icon.h"
#include "widgets/qt_user_dialogs.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    qv::register_gothic_substitutes();
    app.setWindowIcon(qv::program_icon());
    qv::private_home home;
    qv::app_state state;
    qv::qt_user_dialogs dialogs;
    qv::MDImain frame(state, dialogs);
    frame.start_up(QString());

    // A mail file with one byte that is no code page 932 (0x80) in its body.
    const std::string path = home.filePath(QStringLiteral("mail.txt")).toStdString();
    {
        std::ofstream out(path, std::ios::binary);
        out << qv::encode_cp932(u"TO:ABC01234\r\nSUB:お知らせ\r\nFROM:山田　太郎\r\n会議は") << "\x80"
            << qv::encode_cp932(u"火曜日です。\r\n/POST\r\n");
    }
    frame.commands().open_command_line(QString::fromStdString(path));
    qv::text_control* text1 = frame.current_editor()->text1();
    text1->moveCursor(QTextCursor::End);
    text1->set_sel_text(u"\r\nCafé au lait: 5 €, 😀 Ĉu vi?");

    const std::string what = argc > 1 ? argv[1] : "marks";
    if (what == "question") QTimer::singleShot(500, &frame, [&frame] { frame.commands().over_write(); });
    return app.exec();
}
