#pragma once
// Marks on the characters that only some systems show (①, ㈱, ㍻, half-width katakana …): a
// blue box around each, drawn over the text, so that it never hides or is hidden by the red
// wavy line of a character that cannot be written at all, nor by the width shading. Only the
// lines being painted are looked at; the count of the whole mail follows the edits.
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <vector>

class QWidget;

namespace qv {

class frame_services;
class text_control;

class machine_marks : public QObject {
    Q_OBJECT
public:
    // Lives as long as the control; hidden until shown.
    explicit machine_marks(text_control* edit);

    void set_shown(bool on);
    bool shown() const { return shown_; }
    // The machine-dependent characters of the whole mail, while shown.
    size_t count() const { return count_; }

    // Counts at once what an edit just changed, so that a command's own notice in panel 1 comes
    // after the count's and is not replaced by it.
    void recount();

    // Where the marks stand in the viewport's `area`, as painting draws them.
    std::vector<QRectF> marks_in(const QRect& area) const;

signals:
    void count_changed(size_t count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void contents_changed(int from, int removed, int added);
    void paint(const QRect& area) const;

    text_control* edit_;
    QWidget* viewport_;
    bool shown_ = false;
    bool painting_ = false;
    size_t count_ = 0;
    QTimer recount_;
};

// The mail window's marks: made with the control, shown as the option says; panel 1 tells the
// count of the current mail when it changes, and when a mail becomes current.
machine_marks* attach_machine_marks(frame_services& frame, text_control* text1);
machine_marks* machine_marks_of(const text_control* text1);
// The count of the control's marks brought up to date now, as recount() does.
void settle_machine_count(const text_control* text1);

// Option → Mark Machine-Dependent Characters: switches the marks in every mail window and keeps
// the choice in quondelvane.conf.
void switch_machine_marks(frame_services& frame, bool on);

// What panel 1 says of a count.
QString machine_count_text(size_t count);

}  // namespace qv
