#include "editor/editor_window.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "editor/caret_column.h"
#include "editor/line_count.h"
#include "editor/machine_marks.h"
#include "editor/mail_doc.h"
#include "editor/text_control.h"
#include "editor/virtual_keys.h"
#include "editor/width_guide.h"
#include "formats/file_statements.h"
#include "platform/files.h"
#include "widgets/frame_services.h"
#include "widgets/geometry.h"
#include "widgets/gothic_font.h"
#include "widgets/packed_colour.h"
#include "widgets/readable_colours.h"
#include "widgets/qt_text.h"
#include "widgets/user_dialogs.h"

namespace qv {

editor_window::editor_window(frame_services& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
    setObjectName(QStringLiteral("main"));
    resize(twips(4440, 2385));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    text1_ = new text_control(this);
    text1_->setAccessibleName(QStringLiteral("Mail text"));
    layout->addWidget(text1_);
    setFocusProxy(text1_);
    connect(text1_, &text_control::key_released, this, &editor_window::key_released);
    mail_ = new mail_doc(frame, this);
    guide_ = new width_guide(text1_);
    attach_machine_marks(frame_, text1_);
    // Text can change in front of the caret without moving it (Width, Centering, Paste).
    auto caret_moved = [this] {
        if (current_editor(frame_) == this) update_caret_column(frame_);
    };
    connect(text1_, &QPlainTextEdit::cursorPositionChanged, this, caret_moved);
    connect(text1_->document(), &QTextDocument::contentsChanged, this, caret_moved);

    // The usual shortcut for closing a child window; it asks like the close box does.
    auto* close_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this);
    close_key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(close_key, &QShortcut::activated, this, [this] {
        if (QMdiSubWindow* sub = sub_window()) sub->close();
    });

    apply_appearance();
    apply_width_guide();
}

QFont settings_font(const Settings& s, QFont font) {
    const QString family = to_qstring(s.font_name);
    substitute_missing_family(family);
    font.setFamily(family);
    // A size beyond what the control can show (an edited settings file) keeps the font's own.
    if (s.font_size >= min_font_points && s.font_size <= max_font_points) font.setPointSize(s.font_size);
    font.setBold(truth_value(s.font_bold));
    font.setItalic(truth_value(s.font_italic));
    font.setUnderline(truth_value(s.font_underline));
    return font;
}

colour shown_fore_color(const Settings& s) {
    return to_packed(readable_text(to_qcolor(s.fore_color), to_qcolor(s.back_color)));
}

void editor_window::apply_appearance() {
    const Settings& s = frame_.state().settings;
    text1_->set_control_font(settings_font(s, text1_->control_font()));
    const colour fore = shown_fore_color(s);
    // Text set as a whole (an opened mail) carries no colour; it shows in the text colour, never
    // in a default that may match the background.
    text1_->set_plain_color(fore);
    text1_->set_sel_color(fore);
    text1_->set_back_color(s.back_color);
}

void editor_window::apply_width_guide() {
    guide_->set_width(frame_.state().settings.line_width);
    guide_->set_shown(frame_.state().conf.width_guide);
    guide_->set_line_rules(frame_.state().conf.line_rules);
}

void editor_window::activated() {
    apply_appearance();
    apply_width_guide();
    update_line_count(frame_);
    update_caret_column(frame_);
}

void editor_window::set_caption(const QString& caption) {
    caption_ = caption;
    const QString shown = to_qstring(shown_path_text(to_u16(caption)));
    setWindowTitle(shown);
    text1_->setAccessibleName(shown.isEmpty() ? QStringLiteral("Mail text") : shown);
    if (QMdiSubWindow* sub = sub_window()) sub->setWindowTitle(shown);
}

int editor_window::width_for_line() const {
    const QFontMetricsF metrics(text1_->control_font());
    // One column more than the line, so that the guide and what Width would move show too.
    const qreal line = (std::max(frame_.state().settings.line_width, int16_t{1}) + 1) *
                       metrics.horizontalAdvance(QLatin1Char('0'));
    const qreal margins = 2 * text1_->document()->documentMargin() + text1_->cursorWidth() + 2 * text1_->frameWidth();
    return static_cast<int>(std::ceil(line + margins)) + text1_->verticalScrollBar()->sizeHint().width();
}

QMdiSubWindow* editor_window::sub_window() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

bool editor_window::text_changed() const { return text1_->document()->isModified(); }

void editor_window::mark_unchanged() {
    text1_->document()->setModified(false);
    emit marked_unchanged();
}

void editor_window::close_by_program() {
    closing_by_program_ = true;
    if (QMdiSubWindow* sub = sub_window())
        sub->close();
    else
        close();
}

void editor_window::closeEvent(QCloseEvent* event) {
    // NOTE: inside an MDI area every close is a plain close(), whoever asked for it; only this
    // flag tells the program's own closes apart. Once Quit has begun, the frame's closing may
    // take its children along.
    if (closing_by_program_ || frame_.state().quit_flag != 0) {
        event->accept();
        emit closing();
        return;
    }
    event->ignore();
    frame_.dialogs().message(QStringLiteral("Oh,no! Please close me by 'Close' menu at 'File' menu."),
                             message_buttons::ok);
}

void editor_window::key_released(int virtual_key) {
    if (mail_doc* mail = current_mail(frame_); mail && key_marks_changed(virtual_key)) mail->mark_changed();
    update_line_count(frame_);
}

}  // namespace qv
