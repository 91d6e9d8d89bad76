#pragma once
// Controls placed by hand at their designed places, each named so tests and screen readers
// find it. Labels show their text as plain text, never as markup.
#include <QRect>
#include <QString>

#include <string_view>

class QLabel;
class QPushButton;
class QWidget;

namespace qv {

// A text with CR LF line ends as a label shows it: Qt breaks lines at LF alone, and a last line
// end would only add an empty line below the text.
QString label_text(std::u16string_view text);

QLabel* make_label(QWidget* parent, const char* name, const QRect& place);
// A label holding a fixed text, its font fitted to the place (see fit_text).
QLabel* make_caption(QWidget* parent, const char* name, const QString& text, const QRect& place);
// The name a screen reader announces for a caption: its text without the "&" that marks an
// access key and without the colon that ends it ("Your Name：" gives "Your Name").
QString accessible_caption(const QString& caption);
// Makes the label the caption of its field: the label's access key moves the focus there, and
// a screen reader announces the field, and the edit line of an editable combo box, by the
// label's text.
void caption_field(QLabel* label, QWidget* field);
// A button that Enter never presses only because it has the focus: Enter keeps pressing the
// dialog's default button, also after another button was clicked.
QPushButton* make_button(QWidget* parent, const char* name, const QString& caption, const QRect& place);
// Steps the label's font down until its text fits: each line within the width or, for a label
// that wraps its lines, the whole text within the height. Never below min_points; true when the
// text fits.
bool fit_text(QLabel* label, double min_points = 6.0);
// A picture of the program's icon, centred in its place.
QLabel* make_icon_picture(QWidget* parent, const char* name, const QRect& place);

}  // namespace qv
