/*
 * Builds a small fixed dialog from two icon pictures, three centred lines of text and a button
 * that closes it. Closing also deletes the dialog, and show_thanks reaches it through a static
 * guarded pointer, so a call after that finds null and builds a new one.
 */
#include "help/about_box.h"

#include <QLabel>
#include <QPushButton>

#include "widgets/form_controls.h"
#include "widgets/gothic_font.h"
#include "widgets/maker_line.h"
#include "widgets/program_version.h"
#include "widgets/show_once.h"
#include "widgets/twips_rect.h"
#include "widgets/window_setup.h"

namespace qv {

AboutBox::AboutBox() : QDialog(nullptr, fixed_window_flags) {
    set_up_window(this, {"Thanks", 3420, 1680});
    // The dialog has no parent that would destroy it, so closing has to; without this, each closed
    // box would stay in memory, hidden.
    setAttribute(Qt::WA_DeleteOnClose);

    make_icon_picture(this, "Image1", twips_rect(120, 0, 480, 480));
    make_icon_picture(this, "Image2", twips_rect(2760, 0, 480, 480));
    QLabel* name = make_label(this, "Label1", twips_rect(720, 120, 1935, 375));
    name->setFont(gothic_font(15.75));
    name->setAlignment(Qt::AlignCenter);
    name->setText(QStringLiteral("Quondelvane"));
    fit_text(name);
    QLabel* version = make_label(this, "Label2", twips_rect(120, 480, 3135, 255));
    version->setAlignment(Qt::AlignCenter);
    version->setText(QStringLiteral("Version ") + program_version);
    fit_text(version);
    QLabel* makers = make_label(this, "Label3", twips_rect(120, 840, 3135, 255));
    makers->setAlignment(Qt::AlignCenter);
    makers->setText(maker_line());
    fit_text(makers);
    QPushButton* ok = make_button(this, "Command1", QStringLiteral("OK!"), twips_rect(1320, 1200, 855, 375));
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
}

AboutBox* show_thanks() {
    // QPointer turns null by itself when the box is deleted; a plain pointer would be left
    // dangling after the first close.
    static QPointer<AboutBox> box;
    return show_once(box, [] { return new AboutBox; });
}

}  // namespace qv
