#include "dialogs/custom_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <cstdint>
#include <optional>

#include "cdplayer/cd_player.h"
#include "dialogs/list_combo.h"
#include "dialogs/settings_saving.h"
#include "editor/guide_switch.h"
#include "editor/line_count.h"
#include "formats/file_statements.h"
#include "encoding/cp932.h"
#include "platform/support_dir.h"
#include "text/numbers.h"
#include "widgets/form_controls.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"
#include "widgets/twips_rect.h"
#include "widgets/user_dialogs.h"

namespace qv {

namespace {

// Turns null by itself once the dialog is destroyed, which happens on close because form_dialog
// sets WA_DeleteOnClose.
QPointer<CustomizeDialog> custom_dialog;

QGroupBox* make_frame(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setGeometry(place);
    return frame;
}

QRadioButton* make_option(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(QString::fromLatin1(name));
    option->setGeometry(place);
    // Tab into a group lands on its selected option, as on other desktops; the arrow keys
    // still move between the options of the group.
    option->setFocusPolicy(Qt::ClickFocus);
    QObject::connect(option, &QRadioButton::toggled, option, [option](bool on) {
        option->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
    });
    return option;
}

// The line width that a text gives: a decimal number as typed (in full-width digits too, blanks
// around it allowed, a fraction and an exponent too), taken to the nearest whole number with a
// half going to the even neighbour. Nothing when the text is no number, is 9 or less, or is
// beyond a 16-bit integer.
std::optional<int> line_width_of(const QString& typed) {
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const std::u16string text = typed_number(to_u16(typed));
    if (!number.match(to_qstring(text)).hasMatch()) return std::nullopt;
    const double value = leading_number(text);
    // NOTE: only 9 or less is refused, so 9.4 passes and is stored as 9, a width that works.
    if (value <= 9) return std::nullopt;
    const std::optional<long> width = round_half_even(value, 1, INT16_MAX);
    if (!width) return std::nullopt;
    return static_cast<int>(*width);
}

}  // namespace

CustomizeDialog::CustomizeDialog(frame_services& frame) : form_dialog(frame, "custom", 3825, 2970) {
    QLabel* heading = make_label(this, "Label2", twips_rect(120, 120, 3585, 300));
    QFont italic = font();
    italic.setItalic(true);
    heading->setFont(italic);
    heading->setText(QStringLiteral("☆Customize☆"));
    heading->setAlignment(Qt::AlignCenter);
    make_white_box(heading);
    fit_text(heading);

    QLabel* width_caption = make_caption(this, "Label1", QStringLiteral("Line Width:"), twips_rect(120, 600, 1095, 255));
    combo1_ = new list_combo(this, "Combo1", twips_rect(1320, 570, 1095, 300));
    keep_on_one_line(combo1_->lineEdit());
    caption_field(width_caption, combo1_);
    QLabel* folder_caption = make_caption(this, "Label3", QStringLiteral("Data Holder:"), twips_rect(120, 990, 1095, 255));
    text1_ = make_text_box(this, "Text1", twips_rect(1320, 960, 2385, 270));
    caption_field(folder_caption, text1_);

    QGroupBox* footer = make_frame(this, "Frame1", QStringLiteral("Footer"), twips_rect(120, 1380, 1155, 1080));
    option_[1] = make_option(footer, "Option1", QStringLiteral("/POST"), twips_rect(120, 240, 975, 255));
    option_[2] = make_option(footer, "Option2", QStringLiteral("/END"), twips_rect(120, 495, 975, 255));
    option_[3] = make_option(footer, "Option3", QStringLiteral("none"), twips_rect(120, 750, 975, 255));
    QGroupBox* lines = make_frame(this, "Frame2", QStringLiteral("Lines"), twips_rect(1335, 1380, 1155, 795));
    option_[4] = make_option(lines, "Option4", QStringLiteral("On"), twips_rect(120, 240, 975, 255));
    option_[5] = make_option(lines, "Option5", QStringLiteral("Off"), twips_rect(120, 495, 975, 255));
    QGroupBox* cd = make_frame(this, "Frame3", QStringLiteral("CD Player"), twips_rect(2550, 1380, 1155, 795));
    option_[6] = make_option(cd, "Option6", QStringLiteral("On"), twips_rect(120, 240, 975, 255));
    option_[7] = make_option(cd, "Option7", QStringLiteral("Off"), twips_rect(120, 495, 975, 255));

    QPushButton* ok_button = make_button(this, "Command1", QStringLiteral("OK!"), twips_rect(1440, 2400, 975, 375));
    ok_button->setDefault(true);
    QPushButton* cancel_button =
        make_button(this, "Command2", QStringLiteral("Cancel"), twips_rect(2640, 2400, 975, 375));
    connect(ok_button, &QPushButton::clicked, this, &CustomizeDialog::ok);
    connect(cancel_button, &QPushButton::clicked, this, &CustomizeDialog::cancel);

    // Load: the current settings, afresh at every opening.
    const Settings& s = frame.state().settings;
    // Offers 10, 15, 20 and so on up to 100 as suggestions only; ok() reads the field's text, so a
    // width such as 72 works too.
    for (int width = 10; width <= 100; width += 5) combo1_->add_entry(QString::number(width));
    combo1_->set_text(QString::number(s.line_width));
    text1_->setText(to_qstring(s.data_folder));
    // The match is exact: any other stored footer, "/end" included, selects Option3, and OK then
    // replaces it with an empty one.
    option_[s.footer == u"/POST" ? 1 : s.footer == u"/END" ? 2 : 3]->setChecked(true);
    option_[s.line_count_on == 1 ? 4 : 5]->setChecked(true);
    option_[s.cd_on == 1 ? 6 : 7]->setChecked(true);
    combo1_->setFocus();
}

void CustomizeDialog::ok() {
    frame_services& f = frame();
    Settings& s = f.state().settings;
    const std::optional<int> width = line_width_of(combo1_->text());
    if (!width) {
        f.dialogs().message(QStringLiteral("Illegal Number!"), message_buttons::ok, message_icon::exclamation);
        combo1_->set_text(QStringLiteral("10"));
        return;
    }
    // NOTE: the settings file is code page 932; a folder name with a character it lacks would
    // come back as another folder at the next start.
    if (!fits_cp932(to_u16(text1_->text()))) {
        f.dialogs().message(
            QStringLiteral("I cannot keep this Data Holder: it has a character that code page 932 lacks."),
            message_buttons::ok, message_icon::exclamation);
        return;
    }
    s.line_width = static_cast<int16_t>(*width);
    show_width_guide(f);
    s.footer = option_[1]->isChecked() ? u"/POST" : option_[2]->isChecked() ? u"/END" : u"";
    s.data_folder = text1_->text().isEmpty() ? documents_dir() : to_u16(text1_->text());
    if (option_[4]->isChecked()) {
        s.line_count_on = 1;
        if (f.state().doc_table.doc_count != 0) update_line_count(f);
    } else {
        s.line_count_on = 0;
        f.set_status_text(2, QString());
    }
    if (option_[6]->isChecked())
        switch_cd_on(f);
    else
        switch_cd_off(f);
    save_settings_or_report(f, customize_lines);
    close();
}

// Needs no undo, since only ok() writes to the settings.
void CustomizeDialog::cancel() { close(); }

CustomizeDialog* show_custom(frame_services& frame) {
    return show_once(custom_dialog, [&frame] { return new CustomizeDialog(frame); });
}

}  // namespace qv
