#include "widgets/form_controls.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

#include "widgets/program_icon.h"
#include "widgets/qt_text.h"

namespace qv {

QString label_text(std::u16string_view text) {
    QString shown = to_qstring(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (shown.endsWith(u'\n')) shown.chop(1);
    return shown;
}

QLabel* make_label(QWidget* parent, const char* name, const QRect& place) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

QLabel* make_caption(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    QLabel* label = make_label(parent, name, place);
    label->setText(text);
    fit_text(label);
    return label;
}

QString accessible_caption(const QString& caption) {
    QString name;
    name.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" shows one "&"; a single one only marks the access key.
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') name += u'&', ++i;
            continue;
        }
        name += caption[i];
    }
    name = name.trimmed();
    while (name.endsWith(u'：') || name.endsWith(u':')) name = name.chopped(1).trimmed();
    return name;
}

void caption_field(QLabel* label, QWidget* field) {
    label->setBuddy(field);
    const QString name = accessible_caption(label->text());
    field->setAccessibleName(name);
    // NOTE: the edit line of a combo box is an object of its own for a screen reader, and
    // the one that has the focus while the user types.
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(name);
}

QPushButton* make_button(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

bool fit_text(QLabel* label, double min_points) {
    // NOTE: the windows were laid out for a Windows font; a substitute that runs wider or taller
    // would cut the text off, so the size goes down a quarter point at a time instead.
    const QStringList lines = label->text().split(u'\n');
    auto fits = [label, &lines] {
        if (label->wordWrap()) return label->heightForWidth(label->width()) <= label->height();
        const QFontMetrics metrics(label->font());
        for (const QString& line : lines)
            if (metrics.horizontalAdvance(line) > label->contentsRect().width()) return false;
        return true;
    };
    QFont font = label->font();
    // A font sized in pixels has no point size to step down.
    while (!fits() && font.pointSizeF() > 0 && font.pointSizeF() - 0.25 >= min_points) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
        label->setFont(font);
    }
    return fits();
}

namespace {

// NOTE: a 32-pixel picture is blown up, blurred, on a screen at 2×; the label keeps it for its
// size and its content, and paints the drawing itself at the screen's own resolution.
class icon_picture : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QSizeF size = pixmap().deviceIndependentSize();
        QRectF place(QPointF(0, 0), size);
        place.moveCenter(QRectF(contentsRect()).center());
        draw_program_picture(painter, place);
    }
};

}  // namespace

QLabel* make_icon_picture(QWidget* parent, const char* name, const QRect& place) {
    QLabel* picture = new icon_picture(parent);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setTextFormat(Qt::PlainText);
    picture->setGeometry(place);
    picture->setPixmap(program_picture());
    picture->setAlignment(Qt::AlignCenter);
    return picture;
}

}  // namespace qv
