#pragma once
// An open mail as the window layer knows it: the editor room makes each one (its window, its
// text, its slot in doc_table, its file's state, its recovery copy); the frame and the rooms
// reach it through this, without knowing the room's own classes.
class QString;
class QWidget;

namespace qv {

class open_mail {
public:
    virtual ~open_mail() = default;

    // Its slot in doc_table (1..doc_count); 0 before it has taken one and after it gave it up.
    virtual int slot() const = 0;
    // Its editor window, the widget inside its child window of the workspace.
    virtual QWidget* window() const = 0;
    // What its window is captioned: the slot's name by the caption rule.
    virtual QString caption() const = 0;
    // The frame made its window the active child: the stored font, colours and guide come back.
    virtual void activated() = 0;

protected:
    open_mail() = default;
    open_mail(const open_mail&) = default;
    open_mail& operator=(const open_mail&) = default;
};

}  // namespace qv
