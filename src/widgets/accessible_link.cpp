/*
 * Gives chosen labels an accessibility interface of their own through a factory installed with Qt.
 * A property on the label marks it; the factory reads that mark when an interface is asked for,
 * and labels without it keep Qt's usual one.
 */
#include "widgets/accessible_link.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

namespace qv {

namespace {

const char link_property[] = "qv_link";

class link_accessible : public QAccessibleWidget {
public:
    explicit link_accessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        const auto* label = static_cast<const QLabel*>(object());
        // An accessible name set on the label wins; without one the link is announced by the text
        // it shows.
        if (t == QAccessible::Name && label->accessibleName().isEmpty()) return label->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& action) override {
        auto* label = static_cast<QLabel*>(object());
        if (action == pressAction()) {
            // sendEvent delivers at once and does not take ownership, so the event can live on the
            // stack. A key the label does not accept goes on to its parent widgets, as a typed one
            // would.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(label, &enter);
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == pressAction()) return {QStringLiteral("Return")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }
};

QAccessibleInterface* link_factory(const QString& class_name, QObject* object) {
    // Returning null leaves the object to the other factories; a label without the property reads
    // as false here.
    if (class_name != QLatin1String("QLabel") || !object->property(link_property).toBool()) return nullptr;
    return new link_accessible(static_cast<QLabel*>(object));
}

}  // namespace

void make_accessible_link(QLabel* label) {
    static const bool factory_installed = (QAccessible::installFactory(link_factory), true);
    (void)factory_installed;
    // This must come before the query below, which may itself create and cache the interface:
    // link_factory would turn down a label not yet marked.
    label->setProperty(link_property, true);
    // With a screen reader on, Qt made the label's interface as its text was set; the next
    // query makes the link's.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label); made && made->role() != QAccessible::Link)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace qv
