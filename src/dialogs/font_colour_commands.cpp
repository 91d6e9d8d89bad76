#include "dialogs/font_colour_commands.h"

#include "dialogs/settings_saving.h"
#include "editor/editor_window.h"
#include "editor/text_control.h"
#include "formats/file_statements.h"
#include "widgets/frame_services.h"
#include "widgets/gothic_font.h"
#include "widgets/qt_text.h"
#include "widgets/user_dialogs.h"


namespace qv {

namespace {

std::u16string flag_text(bool on) { return on ? u"-1" : u"0"; }

}  // namespace

void font_command(frame_services& frame) {
    editor_window* editor = current_editor(frame);
    if (!editor) return;
    text_control* text1 = editor->text1();
    // A selection of mixed fonts, sizes or styles gives the dialog nothing to start from.
    const char_attributes a = text1->selection_attributes();
    if (!a.font_name || !a.font_size || !a.bold || !a.italic || !a.underline || !a.strikethru || !a.color) return;
    // The text may be drawn in another colour than the stored one, to read on the background;
    // the dialog starts from the stored one.
    const Settings& stored = frame.state().settings;
    const colour seed_color = *a.color == shown_fore_color(stored) ? stored.fore_color : *a.color;
    const font_choice seed{*a.font_name, *a.font_size, *a.bold, *a.italic, *a.underline, *a.strikethru, seed_color};
    const std::optional<font_choice> chosen = frame.dialogs().choose_font(seed);
    if (!chosen) return;
    // A size the text control cannot show (0, thousands of points) ends the command unchanged.
    const std::optional<long> size = round_half_even(chosen->size, static_cast<long>(min_font_points),
                                                     static_cast<long>(max_font_points));
    if (!size) return;

    Settings& s = frame.state().settings;
    s.font_name = to_u16(chosen->name);
    s.font_size = static_cast<int16_t>(*size);
    s.font_bold = flag_text(chosen->bold);
    s.font_italic = flag_text(chosen->italic);
    s.font_underline = flag_text(chosen->underline);
    s.font_strike = flag_text(chosen->strikethru);
    s.fore_color = chosen->color;
    if (!save_settings_or_report(frame, font_lines)) return;

    QFont font = settings_font(s, text1->control_font());
    font.setStrikeOut(truth_value(s.font_strike));
    text1->set_control_font(font);
    // Text that carries no colour of its own shows in the text colour; it changes with it, as
    // it does when the window is next activated.
    text1->set_plain_color(shown_fore_color(s));
    text1->set_sel_color(shown_fore_color(s));
    text1->refresh();
    if (!keeps_columns(text1->control_font()))
        frame.set_status_text(1, QStringLiteral("This font does not keep columns: the guide is approximate"));
}

void back_color_command(frame_services& frame) {
    // Without a mail window there is nothing to colour; no dialog is shown only to be ignored.
    if (!current_editor(frame)) return;
    const std::optional<colour> chosen = frame.dialogs().choose_color(frame.state().settings.back_color);
    if (!chosen) return;
    // The mail may have gone while the dialog was up.
    editor_window* editor = current_editor(frame);
    if (!editor) return;
    editor->text1()->set_back_color(*chosen);
    frame.state().settings.back_color = *chosen;
    // The text, the guide and the marks keep readable on the new colour.
    editor->apply_appearance();
    save_settings_or_report(frame, back_color_lines);
}

void wall_color_command(frame_services& frame) {
    const std::optional<colour> chosen = frame.dialogs().choose_color(frame.state().settings.wall_color);
    if (!chosen) return;
    frame.state().settings.wall_color = *chosen;
    frame.apply_wall_color();
    save_settings_or_report(frame, wall_color_lines);
}

}  // namespace qv
