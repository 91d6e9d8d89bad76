#pragma once
// Every question to the user goes through here: message boxes and file dialogs (and the font and
// colour dialogs). The program answers with Qt's dialogs; tests answer from a script.
#include <QList>
#include <QString>
#include <optional>

#include "state/app_state.h"

namespace qv {

enum class message_buttons { ok, ok_cancel, yes_no };
enum class message_icon { none, exclamation, question };
enum class message_answer { ok, cancel, yes, no };

// One entry of a file dialog's filter: the label the user sees and the patterns that it lists.
struct file_filter {
    QString label;
    QString patterns;  // blank-separated, e.g. "*.txt"
};

struct file_request {
    QList<file_filter> filters;
    int filter_index = 1;  // 1-based, the entry chosen when the dialog opens
    QString folder;        // where the dialog starts
};

// The font sizes the font dialog offers and the text control is given, in points.
inline constexpr double min_font_points = 1;
inline constexpr double max_font_points = 512;

// What the font dialog starts from and gives back.
struct font_choice {
    QString name;
    double size = 0;  // points, as the user chose them (10.5 stays 10.5)
    bool bold = false, italic = false, underline = false, strikethru = false;
    colour color = 0;  // offered nowhere in the dialog: it comes back as it went in

    bool operator==(const font_choice&) const = default;
};

class user_dialogs {
public:
    virtual ~user_dialogs() = default;

    // A modal message box titled "Quondelvane"; the text is shown as plain text.
    virtual message_answer message(const QString& text, message_buttons buttons,
                                   message_icon icon = message_icon::none) = 0;

    // The chosen file's path, or nothing when the user cancelled.
    virtual std::optional<QString> open_file_name(const file_request& request) = 0;
    // As above; the dialog itself never asks about replacing an existing file.
    virtual std::optional<QString> save_file_name(const file_request& request) = 0;

    // The chosen font, or nothing when the user cancelled. A dialog nobody answers (a helper
    // that does not offer one) counts as cancelled, which changes nothing.
    virtual std::optional<font_choice> choose_font(const font_choice& seed) {
        (void)seed;
        return std::nullopt;
    }
    // The chosen colour, starting from seed; nothing when the user cancelled.
    virtual std::optional<colour> choose_color(colour seed) {
        (void)seed;
        return std::nullopt;
    }
};

}  // namespace qv
