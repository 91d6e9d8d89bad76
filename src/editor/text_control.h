#pragma once
// The mail's text: a plain-text editor that hands its text out with CR LF between lines and
// takes only plain text in, whether typed, pasted or dropped.
#include <QPlainTextEdit>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "encoding/text_encoding.h"
#include "state/app_state.h"

namespace qv {

class misfit_marks;

// The character attributes of a selection (or of the caret); nothing where the selection holds
// several values.
struct char_attributes {
    std::optional<QString> font_name;
    std::optional<double> font_size;
    std::optional<bool> bold, italic, underline, strikethru;
    std::optional<colour> color;
};

class text_control : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit text_control(QWidget* parent = nullptr);

    // The whole text, lines joined by CR LF; writing replaces everything with a plain text.
    std::u16string text() const;
    void set_text(std::u16string_view text);
    // The same, for a text the caller no longer needs: it is freed before the control makes
    // its own copy, so that a big mail is never held three times.
    void set_text_freeing(std::u16string&& text);
    // text() in two steps, so that the second may run on another thread:
    // text() == crlf_text(raw_text()).
    QString raw_text() const;
    static std::u16string crlf_text(const QString& raw);

    // The selected text; writing replaces the selection or inserts at the caret.
    std::u16string sel_text() const;
    void set_sel_text(std::u16string_view text);

    // Replaces everything with the file, read as plain text in the encoding it is in. On
    // failure the text is left as it was.
    io_status load_file(std::u16string_view path);
    // The text that load_file shows, and the encoding it was read in, without a control; stamp
    // gets the stamp of the file read.
    static io_status read_plain_file(std::u16string_view path, decoded_file& file, file_stamp& stamp);

    // The font of the whole text.
    QFont control_font() const;
    void set_control_font(const QFont& font);

    char_attributes selection_attributes() const;

    std::optional<colour> sel_color() const { return selection_attributes().color; }
    void set_sel_color(colour c);
    void set_back_color(colour c);
    // The colour of text that carries none of its own.
    void set_plain_color(colour c);

    void refresh();

    // The number of CR in text(), without building it.
    long line_breaks() const;

signals:
    void key_released(int virtual_key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Lines longer than this are wrapped anywhere (see follow_long_lines).
    static constexpr int long_line = 10'000;
    void set_lines(const QString& lines);
    void follow_long_lines(int from, int removed, int added);
    misfit_marks* marks_ = nullptr;
};

}  // namespace qv
