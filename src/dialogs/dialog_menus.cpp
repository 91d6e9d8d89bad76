/*
 * Describes Common and the Option menu as a table of rows and carries out the check items among
 * them. Plain rows pass a click on to a dialog or command and ignore the check state. A check row
 * goes through flip(), which saves the new value, lets the windows follow it and then reports a
 * failed write. Rows form a tree through .in, and dialog_menu_rows() hands them to the frame.
 */
#include "dialogs/dialog_menus.h"

#include "dialogs/common_dialog.h"
#include "dialogs/custom_dialog.h"
#include "dialogs/font_colour_commands.h"
#include "dialogs/strings_dialog.h"
#include "editor/guide_switch.h"
#include "editor/machine_marks.h"
#include "formats/conf_file.h"
#include "widgets/failure_report.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"

namespace qv {
namespace {

// Ties one field of ProgramConf to its failure text and its effect on screen. flip() saves through
// the same field that the menu row shows as its check mark.
struct option_switch {
    conf_switch field;
    const char* holds;  // what the user is told holds when the file cannot be written
    void (*follow)(frame_services& frame, bool on);  // what shows the option at once, if anything
};

// Keeps the choice in quondelvane.conf; when the file cannot be written the user is told, and
// the choice holds until the program ends.
void flip(frame_services& frame, const option_switch& option, bool on) {
    // Saving comes before follow: two of the callbacks drop the bool and pass just the frame on,
    // so the new value must be reachable from there by then.
    const io_status saved = save_conf_switch(frame.state(), option.field, on);
    if (option.follow) option.follow(frame, on);
    // The report waits until the option has taken effect, because a failed write does not undo the
    // choice.
    if (!saved)
        report_unwritten(frame.dialogs(), to_qstring(conf_file_name), QString::fromUtf8(option.holds), saved);
}

// The guides and the shading of every mail window show the first two.
constexpr option_switch guide_option{&ProgramConf::width_guide, "The Width Guide stays as chosen",
                                     [](frame_services& f, bool) { show_width_guide(f); }};
constexpr option_switch rules_option{&ProgramConf::line_rules, "The Line-Break Rules stay as chosen",
                                     [](frame_services& f, bool) { show_width_guide(f); }};
// With nullptr here, flip() saves the choice without calling anything to show it.
constexpr option_switch splash_option{&ProgramConf::splash, "The Splash at Start stays as chosen", nullptr};
constexpr option_switch marks_option{&ProgramConf::machine_marks, "The marks stay as chosen", show_machine_marks};

// A top-level item that acts by itself, without a menu below it.
constexpr menu_row menu_common{.name = "menu_common", .caption = "Common(&M)", .doc = 10,
                               .handler = [](frame_services& f, bool) { show_common(f); }};

// Has no parent of its own. It must be defined ahead of the rows below, which take its address for
// .in.
constexpr menu_row menu_option{.name = "menu_option", .caption = "Option(&O)", .kind = row_kind::menu};
constexpr menu_row menu_custom{.name = "menu_custom", .caption = "Customize(&C)", .in = &menu_option,
                               .handler = [](frame_services& f, bool) { show_custom(f); }};
constexpr menu_row menu_string{.name = "menu_string", .caption = "String(&S)", .in = &menu_option,
                               .handler = [](frame_services& f, bool) { show_option(f); }};
constexpr menu_row menu_font{.name = "menu_font", .caption = "Font(&F)", .in = &menu_option, .doc = 8,
                             .handler = [](frame_services& f, bool) { font_command(f); }};
// A menu within the Option menu; Back Color and Wall Color name it as their parent.
constexpr menu_row menu_color{.name = "menu_color", .caption = "Color", .kind = row_kind::menu, .in = &menu_option};
constexpr menu_row menu_back{.name = "menu_back", .caption = "Back Color", .in = &menu_color, .doc = 9,
                             .handler = [](frame_services& f, bool) { back_color_command(f); }};
constexpr menu_row menu_wall{.name = "menu_wall", .caption = "Wall Color", .in = &menu_color,
                             .handler = [](frame_services& f, bool) { wall_color_command(f); }};
// Both check and handler use guide_option, so the tick shows the field that a click saves. The
// other switches follow the same pattern.
constexpr menu_row menu_guide{.name = "menu_guide", .caption = "Width Guide", .in = &menu_option,
                              .check = guide_option.field,
                              .handler = [](frame_services& f, bool on) { flip(f, guide_option, on); }};
constexpr menu_row menu_line_rules{.name = "menu_line_rules", .caption = "Line-Break Rules", .in = &menu_option,
                                   .check = rules_option.field,
                                   .handler = [](frame_services& f, bool on) { flip(f, rules_option, on); }};
constexpr menu_row menu_splash{.name = "menu_splash", .caption = "Splash at Start", .in = &menu_option,
                               .check = splash_option.field, .handler = [](frame_services& f, bool on) { flip(f, splash_option, on); }};
constexpr menu_row menu_machine_marks{.name = "menu_machine_marks", .caption = "Mark Machine-Dependent Characters",
                                      .in = &menu_option, .check = marks_option.field,
                                      .handler = [](frame_services& f, bool on) { flip(f, marks_option, on); }};

}  // namespace

// The array and its rows have static storage, so pointers to them stay valid after the return. A
// new row must be listed here too; as it stands, each menu comes before its own items.
menu_rows dialog_menu_rows() {
    static constexpr const menu_row* rows[] = {
        &menu_common, &menu_option, &menu_custom, &menu_string,     &menu_font,  &menu_color,
        &menu_back,   &menu_wall,   &menu_guide,  &menu_line_rules, &menu_splash, &menu_machine_marks,
    };
    return rows;
}

}  // namespace qv
