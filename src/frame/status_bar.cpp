#include "frame/status_bar.h"

#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QTimer>

#include "frame/keyboard_locks.h"
#include "widgets/geometry.h"

#include <algorithm>

namespace qv {

namespace {

void show_lock(QLabel* panel, std::optional<bool> on) { panel->setEnabled(on.value_or(false)); }

}  // namespace

status_bar::status_bar(QWidget* parent) : QStatusBar(parent) {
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
        {1000, Qt::AlignLeft, "", "Lines"},
        {500, Qt::AlignCenter, "CAPS", "CAPS"},
        {500, Qt::AlignCenter, "KANA", "KANA"},
        {855, Qt::AlignCenter, "", "Date"},
        {500, Qt::AlignCenter, "", "Time"},
    }};
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QString::fromLatin1(panels[i].text), this);
        label->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        label->setAccessibleName(QString::fromLatin1(panels[i].name));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(panels[i].align | Qt::AlignVCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(twips(panels[i].width));
        panels_[i] = label;
        designed_widths_[i] = twips(panels[i].width);
        if (i == 0)
            addWidget(label, 1);  // the first panel takes what the others leave
        else
            addPermanentWidget(label);
    }
    fit_line_count_panel();
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &status_bar::refresh);
    clock_->start();
    refresh();
}

void status_bar::fit_line_count_panel() {
    // The line count grows as the user types; a panel that widened then would shift the others.
    // It is wide enough at once for the largest count a mail of the size we open can have.
    QLabel* lines = panel(2);
    const QString shown = lines->text();
    lines->setText(QStringLiteral(" 199999lines"));
    const int needed = lines->sizeHint().width();
    lines->setText(shown);
    lines->setMinimumWidth(std::max(designed_widths_[1], needed));
}

void status_bar::changeEvent(QEvent* event) {
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange) fit_line_count_panel();
}

void status_bar::set_panel_text(int i, const QString& text) { panel(i)->setText(text); }

QString status_bar::panel_text(int i) const { return panel(i)->text(); }

void status_bar::refresh() {
    const keyboard_locks locks = read_keyboard_locks();
    show_lock(panel(3), locks.caps);
    show_lock(panel(4), locks.kana);
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    panel(5)->setText(locale.toString(now.date(), QLocale::ShortFormat));
    panel(6)->setText(now.time().toString(QStringLiteral("HH:mm")));
}

}  // namespace qv
