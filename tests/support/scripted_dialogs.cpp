/*
 * Takes the place of real dialogs: each call first records what was asked, then takes the front
 * answer from the queue for its kind. Opening and saving share one file queue, so their answers
 * must be scripted in the order the program asks. When a queue is empty the call gives a fixed
 * reply and raises unscripted, so a test can tell that a question came unexpectedly.
 */
#include "support/scripted_dialogs.h"

namespace qv {

QStringList scripted_dialogs::message_texts() const {
    QStringList out;
    for (const asked_message& m : messages) out << m.text;
    return out;
}

// Drops unused answers as well as the records, so the next part of a test starts from nothing.
void scripted_dialogs::clear() {
    answers.clear();
    files.clear();
    fonts.clear();
    colours.clear();
    messages.clear();
    file_dialogs.clear();
    font_seeds.clear();
    colour_seeds.clear();
    unscripted = 0;
}

message_answer scripted_dialogs::message(const QString& text, message_buttons buttons, message_icon icon) {
    messages.append({text, buttons, icon});
    if (answers.empty()) {
        ++unscripted;
        return buttons == message_buttons::yes_no ? message_answer::no : message_answer::ok;
    }
    const message_answer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> scripted_dialogs::next_file(bool save, const file_request& request) {
    file_dialogs.append({save, request});
    // An empty queue is counted as unscripted, whereas an entry without a value is a scripted
    // cancel and is not.
    if (files.empty()) {
        ++unscripted;
        return std::nullopt;
    }
    // Both facts are taken out before pop_front destroys the entry.
    const QString name = files.front().value_or(QString());
    const bool chosen = files.front().has_value();
    files.pop_front();
    if (!chosen) return std::nullopt;
    return name;
}

std::optional<QString> scripted_dialogs::open_file_name(const file_request& request) { return next_file(false, request); }

std::optional<QString> scripted_dialogs::save_file_name(const file_request& request) { return next_file(true, request); }

std::optional<font_choice> scripted_dialogs::choose_font(const font_choice& seed) {
    font_seeds.append(seed);
    if (fonts.empty()) {
        ++unscripted;
        return std::nullopt;
    }
    std::optional<font_choice> chosen;
    chosen.swap(fonts.front());
    fonts.pop_front();
    return chosen;
}

std::optional<colour> scripted_dialogs::choose_color(colour seed) {
    colour_seeds.append(seed);
    if (colours.empty()) {
        ++unscripted;
        return std::nullopt;
    }
    std::optional<colour> chosen = colours.front();
    colours.pop_front();
    return chosen;
}

}  // namespace qv
