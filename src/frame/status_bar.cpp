#include "frame/status_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QtMath>
#include <QTimer>

#include "frame/caret_place_panel.h"
#include "frame/keyboard_locks.h"
#include "widgets/geometry.h"

#include <algorithm>

namespace qv {

namespace {

// A lock whose state the system does not give is dimmed, as when it is off, and says why.
void show_lock(QLabel* panel, std::optional<bool> on, const char* key) {
    panel->setEnabled(on.value_or(false));
    panel->setToolTip(on ? QString() : QStringLiteral("The system does not tell whether %1 is on").arg(QLatin1String(key)));
}

// At least `designed` wide, and wide enough for `widest` in the panel's own font.
void fit_to_text(QLabel* panel, const QString& widest, int designed) {
    const QString shown = panel->text();
    panel->setText(widest);
    const int needed = panel->sizeHint().width();
    panel->setText(shown);
    panel->setMinimumWidth(std::max(designed, needed));
}

// NOTE: Qt gives a label that has a name of its own that name alone, and no value: a screen
// reader would hear "Caret line and column" and never the place. A panel offers what it shows
// as its name and its value, and what it is as its description; while it shows nothing, its
// name says what it is.
const char panel_property[] = "qv_status_panel";

class panel_accessible : public QAccessibleWidget {
public:
    explicit panel_accessible(QLabel* panel) : QAccessibleWidget(panel, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const auto* panel = static_cast<const QLabel*>(object());
        switch (t) {
        case QAccessible::Name:
            return panel->text().isEmpty() ? panel->accessibleName() : panel->text();
        case QAccessible::Value:
            return panel->text();
        case QAccessible::Description:
            return panel->accessibleName();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* panel_factory(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QLabel") || !object->property(panel_property).toBool()) return nullptr;
    return new panel_accessible(static_cast<QLabel*>(object));
}

// Shows the text and tells a screen reader of the change.
void show_text(QLabel* panel, const QString& text) {
    if (panel->text() == text) return;
    panel->setText(text);
    if (!QAccessible::isActive()) return;
    QAccessibleValueChangeEvent value(panel, text);
    QAccessible::updateAccessibility(&value);
    QAccessibleEvent name(panel, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
}

// The designed widths of the two panels that change as the user types, in twips.
constexpr int lines_width = 1000;
constexpr int caret_width = 375;

}  // namespace

status_bar::status_bar(QWidget* parent) : QStatusBar(parent) {
    static const bool factory_installed = (QAccessible::installFactory(panel_factory), true);
    (void)factory_installed;
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    setFixedHeight(twips(300));
    struct layout {
        int width;
        Qt::Alignment align;
        const char* text;
        const char* name;  // what a screen reader calls the panel, which may be empty
    };
    const std::array<layout, 6> panels{{
        {3000, Qt::AlignLeft, "", "Notice"},
        {lines_width, Qt::AlignLeft, "", "Lines"},
        {500, Qt::AlignCenter, "CAPS", "CAPS"},
        {500, Qt::AlignCenter, "KANA", "KANA"},
        {855, Qt::AlignCenter, "", "Date"},
        {500, Qt::AlignCenter, "", "Time"},
    }};
    // NOTE: the panels stand in a row of their own, two pixels apart, rather than straight in
    // the bar, which puts six between its widgets: at the frame's opening width those gaps
    // would take the room that the caret's panel needs, and the date would be cut.
    auto* row = row_ = new QWidget(this);
    row->setObjectName(QStringLiteral("panels"));
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(2);
    addPermanentWidget(row, 1);
    auto make_panel = [row, row_layout](const layout& l, const QString& object_name, int stretch,
                                        QLabel* label) {
        // Before any text: with a screen reader on, the first change makes the interface.
        label->setProperty(panel_property, true);
        label->setObjectName(object_name);
        label->setAccessibleName(QString::fromLatin1(l.name));
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromLatin1(l.text));
        label->setAlignment(l.align | Qt::AlignVCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(twips(l.width));
        row_layout->addWidget(label, stretch);
        return label;
    };
    for (int i = 0; i < 6; ++i) {
        // The first panel takes what the others leave.
        panels_[i] = make_panel(panels[i], QStringLiteral("panel%1").arg(i + 1), i == 0 ? 1 : 0, new QLabel(row));
        if (i == 1) {
            caret_ = new caret_place_panel(row);
            make_panel({caret_width, Qt::AlignCenter, "", "Caret line and column"}, QStringLiteral("panel_caret"), 0,
                       caret_);
        }
    }
    fit_panels();
    reformat();  // Qt lays the bar out afresh once shown; its least width is wanted before
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &status_bar::refresh);
    clock_->start();
    refresh();
}

void status_bar::fit_panels() {
    // The line count grows as the user types; a panel that widened then would shift the others.
    // It is wide enough at once for the largest count a mail of the size we open can have.
    fit_to_text(panel(2), QStringLiteral(" 199999lines"), twips(lines_width));
    // The caret's place changes with every key; a mail of ordinary size never widens its panel.
    fit_to_text(caret_, QStringLiteral("99:99"), twips(caret_width));
    caret_->setMinimumWidth(std::max(caret_->minimumWidth(), caret_->width_for(QStringLiteral("99:99"))));
    // The designed widths were made for a small font: a larger one would cut the locks' names,
    // the date and the time.
    fit_to_text(panel(3), QStringLiteral("CAPS"), twips(500));
    fit_to_text(panel(4), QStringLiteral("KANA"), twips(500));
    fit_to_text(panel(5), QLocale::system().toString(QDate(2088, 12, 28), QLocale::ShortFormat), twips(855));
    fit_to_text(panel(6), QStringLiteral("88:88"), twips(500));
}

void status_bar::changeEvent(QEvent* event) {
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The caret's panel takes its size from the row again, in the new font.
        caret_->setMinimumSize(0, 0);
        caret_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        fit_panels();
    }
}

// NOTE: a label whose size may change asks the frame's layouts again at every new text, which
// cost more than the keystroke itself in a big mail. Once laid out, the caret's panel keeps a
// fixed size, so a new place only repaints it; a place too long for it widens it, and it never
// narrows again, so the panels beside it do not move back and forth.
void status_bar::set_caret_text(const QString& text) {
    show_text(caret_, text);
    if (!caret_->isVisible() || !caret_->testAttribute(Qt::WA_Resized)) return;  // not laid out yet
    // The panel's measured glyphs tell the width a place needs without shaping it: a size hint
    // costs four times the text's width.
    const int needed = caret_->width_for(text);
    if (caret_->minimumSize() == caret_->maximumSize() && needed <= caret_->width()) return;
    caret_->setFixedSize(std::max(caret_->width(), needed), caret_->height());
}

int status_bar::least_width() const { return std::max(minimumSizeHint().width(), row_->minimumSizeHint().width()); }

void status_bar::set_panel_text(int i, const QString& text) { show_text(panel(i), text); }

QString status_bar::panel_text(int i) const { return panel(i)->text(); }

QLabel* status_bar::caret_panel() const { return caret_; }

void status_bar::refresh() {
    const keyboard_locks locks = read_keyboard_locks();
    show_lock(panel(3), locks.caps, "Caps Lock");
    show_lock(panel(4), locks.kana, "Kana lock");
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    show_text(panel(5), locale.toString(now.date(), QLocale::ShortFormat));
    show_text(panel(6), now.time().toString(QStringLiteral("HH:mm")));
}

}  // namespace qv
