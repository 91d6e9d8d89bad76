#pragma once
// What every dialog of the frame shares: a fixed-size window titled "Quondelvane" without
// minimise or maximise buttons, shown modeless and centred as it loads. No button answers
// Escape. A dialog goes when its frame goes, since its handlers reach into the frame.
#include <QDialog>
#include <QPointer>

#include "widgets/geometry.h"
#include "widgets/show_once.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QRect;

namespace qv {

class frame_services;

class form_dialog : public QDialog {
    Q_OBJECT
public:
    // width and height in twips.
    form_dialog(frame_services& frame, const char* name, int width, int height);

protected:
    frame_services& frame() const { return frame_; }
    void keyPressEvent(QKeyEvent* event) override;

private:
    frame_services& frame_;
};

// A single-line text box at its designed place. A line break pasted or dropped into it becomes
// a blank, so a header line, an ID or a folder never spans two lines.
QLineEdit* make_text_box(QWidget* parent, const char* name, const QRect& place);
void keep_on_one_line(QLineEdit* edit);

// A label drawn as a display box: white, with a single border.
void make_white_box(QLabel* label);

// Puts a stored or typed text into a display label, in the dialog's font or, for a long text,
// in a smaller one, so that as much as possible of it shows.
void show_fitted(QLabel* label, const QString& text);

}  // namespace qv
