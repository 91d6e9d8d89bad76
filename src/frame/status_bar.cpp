#include "frame/status_bar.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTimer>

#include "frame/keyboard_locks.h"
#include "widgets/geometry.h"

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
    auto make_panel = [this](const layout& l, const QString& object_name) {
        auto* label = new QLabel(QString::fromLatin1(l.text), this);
        label->setObjectName(object_name);
        label->setAccessibleName(QString::fromLatin1(l.name));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(l.align | Qt::AlignVCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(twips(l.width));
        return label;
    };
    for (int i = 0; i < 6; ++i) {
        QLabel* label = make_panel(panels[i], QStringLiteral("panel%1").arg(i + 1));
        panels_[i] = label;
        if (i == 0)
            addWidget(label, 1);  // the first panel takes what the others leave
        else
            addPermanentWidget(label);
        if (i == 1) {
            caret_ = make_panel({375, Qt::AlignCenter, "", "Caret line and column"}, QStringLiteral("panel_caret"));
            addPermanentWidget(caret_);
        }
    }
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &status_bar::refresh);
    clock_->start();
    refresh();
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
