#include "editor/common_command.h"

#include <QTextCursor>

#include <string_view>

#include "editor/edit_commands.h"
#include "editor/editor_window.h"
#include "editor/find_replace.h"
#include "editor/machine_marks.h"
#include "editor/mail_doc.h"
#include "editor/text_control.h"
#include "text/common_chars.h"
#include "text/reformat_width.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"

namespace qv {

namespace {

constexpr char16_t line_end = u'\u2029';

// Whether a line that the changes touch fits the width now and passes it once they are made.
bool passes_width_now(std::u16string_view raw, std::span<const text_change> changes, int width, bool line_rules) {
    for (size_t i = 0; i < changes.size();) {
        const size_t start = raw.rfind(line_end, changes[i].pos) == std::u16string_view::npos
                                 ? 0
                                 : raw.rfind(line_end, changes[i].pos) + 1;
        size_t end = raw.find(line_end, changes[i].pos);
        if (end == std::u16string_view::npos) end = raw.size();
        std::vector<text_change> in_line;
        for (; i < changes.size() && changes[i].pos < end; ++i)
            in_line.push_back({changes[i].pos - start, changes[i].length, changes[i].to});
        const std::u16string_view before = raw.substr(start, end - start);
        const std::u16string after = with_changes(before, in_line);
        if (width_break(before, width, line_rules) == std::u16string_view::npos &&
            width_break(after, width, line_rules) != std::u16string_view::npos)
            return true;
    }
    return false;
}

}  // namespace

void make_common_command(frame_services& frame, bool ascii_width) {
    editor_window* editor = current_editor(frame);
    if (!editor) return;
    text_control* text1 = editor->text1();
    const QString raw = text1->raw_text();
    const std::u16string_view text = u16_view(raw);
    const QTextCursor cursor = text1->textCursor();
    size_t from = 0, to = text.size();
    if (cursor.hasSelection()) {
        from = static_cast<size_t>(text1->mail_position(cursor.selectionStart()));
        to = static_cast<size_t>(text1->mail_position(cursor.selectionEnd()));
    }
    common_changes found = make_common(text.substr(from, to - from), ascii_width);
    for (text_change& c : found.changes) c.pos += from;

    const app_state& state = frame.state();
    const bool too_wide = passes_width_now(text, found.changes, state.settings.line_width, state.conf.line_rules);
    apply_mail_changes(*text1, text, found.changes);
    settle_machine_count(text1);
    if (!found.changes.empty())
        if (mail_doc* mail = current_mail(frame)) mail->mark_changed();

    // Short, for the panel's width.
    QString said = found.changes.empty() ? QStringLiteral("Nothing to make common")
                                         : QStringLiteral("Made common: %1").arg(found.changes.size());
    if (!found.left.empty()) {
        std::u16string named;
        for (const char16_t c : found.left) named += c;
        said += QStringLiteral("; kept: %1").arg(to_qstring(named));
    }
    if (too_wide) said += QStringLiteral("; a line passes the width");
    frame.set_status_text(1, said);
}

namespace {

constexpr menu_row bar09{.name = "bar09", .kind = row_kind::bar, .in = &menu_edit};
constexpr menu_row menu_make_common{.name = "menu_make_common", .caption = "Make Common", .in = &menu_edit,
                                    .doc = 21,
                                    .handler = [](frame_services& f, bool) { make_common_command(f, false); }};
constexpr menu_row menu_make_common_ascii{.name = "menu_make_common_ascii",
                                          .caption = "Make Common with Letters and Digits", .in = &menu_edit,
                                          .doc = 22,
                                          .handler = [](frame_services& f, bool) { make_common_command(f, true); }};

}  // namespace

menu_rows make_common_rows() {
    static constexpr const menu_row* rows[] = {&bar09, &menu_make_common, &menu_make_common_ascii};
    return rows;
}

}  // namespace qv
