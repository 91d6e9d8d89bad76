#pragma once
// The editor window of one mail: its text control fills it, the stored font and colours come
// back on every activation, key releases mark the mail changed, and only the program closes it.
#include <QFont>
#include <QList>
#include <QWidget>

#include "state/app_state.h"

class QMdiSubWindow;

namespace qv {

class frame_services;
class mail_doc;
class text_control;
class width_guide;

// The stored font name, size, bold, italic and underline put on `font`; strikethrough is left as
// it is, since only the Font command applies it.
QFont settings_font(const Settings& s, QFont font);

// The stored text colour, or black or white where it would not read on the stored background.
colour shown_fore_color(const Settings& s);

class editor_window : public QWidget {
    Q_OBJECT
public:
    editor_window(frame_services& frame, QWidget* parent = nullptr);

    text_control* text1() const { return text1_; }
    // The mail this window shows; it goes with the window.
    mail_doc* mail() const { return mail_; }
    width_guide* guide() const { return guide_; }

    // The font and colours of the settings, in their fixed order.
    void apply_appearance();
    // The stored line width and the Width Guide switch, on this window's guide.
    void apply_width_guide();
    // The frame made this window its active child.
    void activated();

    // The caption is what active_doc finds the window's slot by; its mail sets it.
    // A path's bytes that are no UTF-8 show as U+FFFD in the title, while the caption keeps
    // them, so that two such mails never share a caption.
    void set_caption(const QString& caption);
    QString caption() const { return caption_; }

    QMdiSubWindow* sub_window() const;

    // The width this window needs to show a line of the line width in its font, with the
    // text's margins and a vertical scroll bar.
    int width_for_line() const;

    // Whether the text differs from what was last loaded or written. A safety net beside
    // doc_dirty: text can change without a key release (menu commands, drops, duplicate captions).
    bool text_changed() const;
    void mark_unchanged();

    // Closes the window for the program (Close, Quit); the window's own controls cannot.
    void close_by_program();

signals:
    // The text is in the mail's file now (or was just read from it).
    void marked_unchanged();
    // The window is going: the program closed it, or the frame took it along.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void key_released(int virtual_key);

    frame_services& frame_;
    text_control* text1_ = nullptr;
    width_guide* guide_ = nullptr;
    mail_doc* mail_ = nullptr;
    QString caption_;
    bool closing_by_program_ = false;
};

// The editor window of the frame's current child window, if that is a mail window.
editor_window* current_editor(const frame_services& frame);
// The editor windows still shown, oldest first.
QList<editor_window*> editor_windows(const frame_services& frame);

}  // namespace qv
