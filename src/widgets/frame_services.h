#pragma once
// What the commands and windows may ask of the frame. The frame implements it; the rooms below
// it take this and never the frame's own class, so none of them includes the frame.
#include <QList>

#include "state/app_state.h"
#include "widgets/menu_item.h"

class QMdiArea;
class QString;
class QWidget;

namespace qv {

class open_mail;
class user_dialogs;

class frame_services {
public:
    virtual ~frame_services() = default;

    virtual app_state& state() const = 0;
    virtual user_dialogs& dialogs() const = 0;

    // The frame's own window: what must not outlive the frame is tied to it, and Quit closes it.
    virtual QWidget* frame_window() = 0;
    // The area that holds the mail windows and the CD player window.
    virtual QMdiArea* workspace() const = 0;

    // A new mail: its editor window shown and made the active child, its slot not taken yet.
    virtual open_mail* create_mail() = 0;
    // The mail in the current child window, if that is a mail window (whether or not a slot
    // names it).
    virtual open_mail* window_mail() const = 0;
    // The slot of the current mail (active_doc against the current child's caption), or 0.
    virtual int current_doc() const = 0;
    // The mails still shown, oldest first.
    virtual QList<open_mail*> open_mails() const = 0;

    // The menu items that need an open mail.
    virtual void enable_doc_menus() = 0;
    virtual void disable_doc_menus() = 0;
    // One menu item, as the Audio menu switches its own as it opens.
    virtual void set_menu_enabled(const menu_row& item, bool on) = 0;

    // Paints the workspace in the stored wall colour.
    virtual void apply_wall_color() = 0;

    // Status panels are numbered from 1 at the left; the caret's panel between 2 and 3 has no
    // number and a setter of its own.
    virtual void set_status_text(int panel, const QString& text) = 0;
    virtual QString status_text(int panel) const = 0;
    virtual void set_caret_text(const QString& text) = 0;
    // Paints the panel at once, for a notice that must show before a busy pause.
    virtual void repaint_status(int panel) = 0;
};

}  // namespace qv
