#include "dialogs/form_dialog.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include "widgets/form_controls.h"
#include "widgets/frame_services.h"
#include "widgets/geometry.h"
#include "widgets/gothic_font.h"
#include "widgets/window_setup.h"

namespace qv {

form_dialog::form_dialog(frame_services& frame, const char* name, int width, int height)
    : QDialog(nullptr, fixed_window_flags), frame_(frame) {
    set_up_window(this, {name, width, height});
    setAttribute(Qt::WA_DeleteOnClose);
    // The dialog stands outside the frame, but its buttons work on the frame's mails.
    connect(frame.frame_window(), &QObject::destroyed, this, [this] { delete this; });
}

QLineEdit* make_text_box(QWidget* parent, const char* name, const QRect& place) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(place);
    keep_on_one_line(edit);
    return edit;
}

void keep_on_one_line(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        static const QRegularExpression line_break(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
        if (!text.contains(line_break)) return;
        const int cursor = edit->cursorPosition();
        const int before = static_cast<int>(text.size());
        QString one_line = text;
        one_line.replace(line_break, QStringLiteral(" "));
        edit->setText(one_line);
        edit->setCursorPosition(qMax(0, cursor - (before - static_cast<int>(one_line.size()))));
    });
}

void make_white_box(QLabel* label) {
    label->setFrameShape(QFrame::Box);
    label->setAutoFillBackground(true);
    QPalette white = label->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(white);
}

void show_fitted(QLabel* label, const QString& text) {
    if (QWidget* parent = label->parentWidget()) label->setFont(parent->font());
    label->setText(text);
    label->setToolTip(QString());
    label->setAccessibleDescription(QString());
    // A little smaller still reads well; beyond that the text is cut with an ellipsis and shown
    // whole on hover, instead of shrinking to a size nobody can read.
    const double readable = label->font().pointSizeF() - 1.0;
    if (fit_text(label, readable)) return;
    const QFontMetrics metrics(label->font());
    label->setText(metrics.elidedText(text, Qt::ElideRight, label->contentsRect().width()));
    // NOTE: a tool tip takes markup when its text looks like markup; escaped, it shows as typed.
    label->setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped()));
    label->setAccessibleDescription(text);
}

void form_dialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace qv
