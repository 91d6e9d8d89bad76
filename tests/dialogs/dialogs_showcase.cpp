// Not a test: shows one of the header, registration, Strings or Customize dialogs over a frame
// with a mail and a small address book, for screenshots under Xvfb.
// Usage: dialogs_showcase common|common-picked|sign_idf|option_|option_-list|custom
#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <string>

#include "dialogs/common_dialog.h"
#include "dialogs/custom_dialog.h"
#include "dialogs/sign_idf_dialog.h"
#include "dialogs/strings_dialog.h"
#include "editor/file_commands.h"
#include "formats/addr_book_file.h"
#include "formats/hot_strings_file.h"
#include "frame/mdi_main.h"
#include "state/app_state.h"
#include "support/private_home.h"
#include "widgets/gothic_font.h"
#include "widgets/program_icon.h"
#include "widgets/qt_user_dialogs.h"

// Builds a real frame holding one filled-in mail and two entries in each of the address and
// Strings stores, then opens the dialog named by the first argument and runs until the program is
// closed. The stores and the mail must be filled before the dialog is shown, since it is opened
// only once. With no argument the word is "common"; a word that matches no branch leaves the frame
// alone on screen.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    qv::register_gothic_substitutes();
    app.setWindowIcon(qv::program_icon());
    qv::private_home home;
    qv::app_state state;
    qv::qt_user_dialogs dialogs;
    qv::MDImain frame(state, dialogs);
    frame.start_up(QString());
    frame.commands().new_mail();
    qv::append_addr_entry(state, u"ABC01234", u"大学の先輩　～ｻｰｸﾙ");
    qv::append_addr_entry(state, u"XYZ99999", u"<b>not bold</b> & co.");
    qv::append_hot_string(state, u"%Y/%M/%D　天気：晴れ");
    qv::append_hot_string(state, u"dear %d");
    const int d = frame.current_doc();
    state.doc_table.doc[d].doc_sub = u"お知らせ：来週の会議";
    state.doc_table.doc[d].doc_from = u"山田　太郎";
    state.doc_table.doc[d].doc_to = u"ABC01234";

    const std::string what = argc > 1 ? argv[1] : "common";
    if (what == "common" || what == "common-picked") {
        qv::HeaderDialog* header = qv::show_common(frame);
        if (what == "common-picked") {
            auto* combo = header->findChild<QComboBox*>(QStringLiteral("Combo1"));
            combo->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it
            // is emitted by hand to make the dialog react as to a real pick.
            emit combo->activated(1);
        }
    } else if (what == "sign_idf") {
        // An address that is neither of the two entries added above.
        state.doc_table.doc[d].doc_to = u"NEWID777";
        qv::show_sign_idf(frame);
    } else if (what == "option_" || what == "option_-list") {
        qv::StringsDialog* strings = qv::show_option(frame);
        if (what == "option_-list") {
            auto* combo = strings->findChild<QComboBox*>(QStringLiteral("Combo1"));
            // Delayed so that the event loop is running and the dialog is on screen before its
            // list drops down.
            QTimer::singleShot(500, combo, [combo] { combo->showPopup(); });
        }
    } else if (what == "custom") {
        qv::show_custom(frame);
    }
    return app.exec();
}
