#pragma once
// Marks on the characters that only some systems show (①, ㈱, ㍻, half-width katakana …): a
// blue box around each, drawn over the text, so that it never hides or is hidden by the red
// wavy line of a character that cannot be written at all, nor by the width shading. Only the
// lines being painted are looked at; the count of the whole mail follows each edit, looking
// only at what the edit changed.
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
    size_t count() const { return too_many_ ? count_ : at_.size(); }

    // Brings a count that waits for the end of the edits up to date now, so that a command's own
    // notice in panel 1 comes after the count's and is not replaced by it.
    void settle();

    // Where the marks stand in the viewport's `area`, as painting draws them.
    std::vector<QRectF> marks_in(const QRect& area) const;

signals:
    void count_changed(size_t count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void contents_changed(int from, int removed, int added);
    // Finds them all again.
    void recount();
    // Tells the count when it is not what was told last.
    void tell_count();
    void paint(const QRect& area) const;

    text_control* edit_;
    QWidget* viewport_;
    bool shown_ = false;
    bool painting_ = false;
    // Where they stand in the document, in order; a mail with more of them than this is only
    // counted, once the edits of a turn are done, to keep its memory.
    static constexpr size_t most_kept = 1 << 22;
    std::vector<int> at_;
    bool too_many_ = false;
    size_t count_ = 0;
    size_t told_ = 0;
    QTimer recount_;
};

// The mail window's marks: made with the control, shown as the option says; panel 1 tells the
// count of the current mail when it changes, and when a mail becomes current.
machine_marks* attach_machine_marks(frame_services& frame, text_control* text1);
machine_marks* machine_marks_of(const text_control* text1);
// The count of the control's marks brought up to date now, as recount() does.
void settle_machine_count(const text_control* text1);

// Option → Mark Machine-Dependent Characters: shows or hides the marks in every mail window, and
// the current mail's count in panel 1.
void show_machine_marks(frame_services& frame, bool on);

// What panel 1 says of a count.
QString machine_count_text(size_t count);

}  // namespace qv
