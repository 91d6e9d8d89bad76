#pragma once
// Answers the program's questions from a script and records every question asked.
#include <QList>
#include <QString>
#include <deque>
#include <optional>

#include "widgets/user_dialogs.h"

namespace qv {

struct asked_message {
    QString text;
    message_buttons buttons;
    message_icon icon;
};

struct asked_file {
    bool save;  // a save dialog, else an open dialog
    file_request request;
};

class scripted_dialogs : public user_dialogs {
public:
    // Answers to give, in order. A question beyond the script is answered No (or OK, or with a
    // cancelled dialog) and counted in unscripted.
    std::deque<message_answer> answers;
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<font_choice>> fonts;
    std::deque<std::optional<colour>> colours;

    QList<asked_message> messages;
    QList<asked_file> file_dialogs;
    QList<font_choice> font_seeds;  // what each font dialog started from
    QList<colour> colour_seeds;
    int unscripted = 0;

    QStringList message_texts() const;
    void clear();

    message_answer message(const QString& text, message_buttons buttons, message_icon icon) override;
    std::optional<QString> open_file_name(const file_request& request) override;
    std::optional<QString> save_file_name(const file_request& request) override;
    std::optional<font_choice> choose_font(const font_choice& seed) override;
    std::optional<colour> choose_color(colour seed) override;

private:
    std::optional<QString> next_file(bool save, const file_request& request);
};

}  // namespace qv
