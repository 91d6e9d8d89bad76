#pragma once
// The program's answers to user_dialogs: Qt's own message boxes, file, font and colour dialogs.
#include "widgets/user_dialogs.h"

class QLocale;

namespace qv {

// Qt's own words (the file, colour and font dialogs, the standard buttons) in the language of
// locale, where Qt has them; the program's own texts are not translated.
void install_qt_translations(const QLocale& locale);

class qt_user_dialogs : public user_dialogs {
public:
    message_answer message(const QString& text, message_buttons buttons, message_icon icon) override;
    std::optional<QString> open_file_name(const file_request& request) override;
    std::optional<QString> save_file_name(const file_request& request) override;
    std::optional<font_choice> choose_font(const font_choice& seed) override;
    std::optional<colour> choose_color(colour seed) override;
};

}  // namespace qv
