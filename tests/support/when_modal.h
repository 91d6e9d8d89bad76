#pragma once
// Real modal dialogs in widget tests: a check that runs as soon as the dialog is up.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace qv {

// Runs inspect on the modal dialog as soon as it is up; inspect closes it.
inline void when_modal(std::function<void(QWidget*)> inspect) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            inspect(w);
        }
    });
    timer->start();
}

}  // namespace qv
