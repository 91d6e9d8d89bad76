// What a screen reader hears: the status panels' texts and their changes, the Customize
// dialog's line-width box, the Help window's links. Runs where Qt's accessibility bridge is
// switched on (see support/with_accessibility_bus.sh); the events stop at the test's handler.
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <vector>

#include "frame/status_bar.h"
#include "support/dialog_driving.h"

using namespace qv;
using namespace qv_test;

namespace {

// One accessibility event, copied out as it arrives because the event itself belongs to whoever
// sends it. The object pointer is only compared, never followed, so an entry may outlast its
// object.
struct heard {
    QObject* object;
    QAccessible::Event type;
    QString value;  // for a value change
};
std::vector<heard> events;

void record(QAccessibleEvent* event) {
    QString value;
    // Only a value change carries a value, and the cast below holds for that type alone; other
    // events are stored with an empty text.
    if (event->type() == QAccessible::ValueChanged)
        value = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
    events.push_back({event->object(), event->type(), value});
}

// Searches everything recorded since the last clear, whatever the order or number of events. The
// value counts only for ValueChanged; with it, leaving out the value asks for a change to the
// empty text, not for just any change.
bool was_heard(QObject* object, QAccessible::Event type, const QString& value = {}) {
    for (const heard& h : events)
        if (h.object == object && h.type == type && (type != QAccessible::ValueChanged || h.value == value)) return true;
    return false;
}

// Qt keeps and owns the interface, so callers never delete it. It is null for an object without
// one, and the two helpers below follow it unchecked: pass them only objects known to have an
// interface.
QAccessibleInterface* face(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
QString name_of(QObject* object) { return face(object)->text(QAccessible::Name); }
QString value_of(QObject* object) { return face(object)->text(QAccessible::Value); }

}  // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The handler is global to the process, so it is installed once. The bridge may come up
        // only after events have been processed, hence a wait that runs the event loop instead of
        // a single check.
        QAccessible::installUpdateHandler(record);
        QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(), "no accessibility bridge: run through with_accessibility_bus.sh",
                                  10000);
    }

    // Without this, an event left from the test before could satisfy was_heard.
    void init() { events.clear(); }

    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        // A window set to delete itself on closing is merely queued for deletion by close().
        // Delivering those events here removes it before the next test looks for its windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void PanelsOfferWhatTheyShowAndAnnounceItsChange() {
        frame_fixture f;
        f.start();
        status_bar* bar = f.frame->status();
        choose(f, "menu_new");
        // The caret ends after the third character of the second line; columns count from one, so
        // the panel reads 2:4.
        f.type(QStringLiteral("ab\ncde"));

        // The caret's place, the line count, a notice: each is the panel's name and value.
        QLabel* caret = bar->caret_panel();
        QCOMPARE(caret->text(), QStringLiteral("2:4"));
        QCOMPARE(name_of(caret), QStringLiteral("2:4"));
        QCOMPARE(value_of(caret), QStringLiteral("2:4"));
        QCOMPARE(face(caret)->text(QAccessible::Description), QStringLiteral("Caret line and column"));
        QVERIFY(was_heard(caret, QAccessible::ValueChanged, QStringLiteral("2:4")));
        QVERIFY(was_heard(caret, QAccessible::NameChanged));

        QLabel* lines = bar->panel(2);
        QCOMPARE(lines->text(), QStringLiteral(" 1lines"));
        QCOMPARE(name_of(lines), lines->text());
        QVERIFY(was_heard(lines, QAccessible::ValueChanged, QStringLiteral(" 1lines")));

        QLabel* notice = bar->panel(1);
        QCOMPARE(name_of(notice), QStringLiteral("Notice"));  // nothing shown: what the panel is
        // The name falls back to the panel's purpose but the value does not, so an empty panel is
        // never read as if it showed "Notice".
        QCOMPARE(value_of(notice), QString());
        f.frame->set_status_text(1, QStringLiteral("Read as UTF-8"));
        QCOMPARE(name_of(notice), QStringLiteral("Read as UTF-8"));
        QVERIFY(was_heard(notice, QAccessible::ValueChanged, QStringLiteral("Read as UTF-8")));
        f.frame->set_status_text(1, QString());
        QCOMPARE(name_of(notice), QStringLiteral("Notice"));
        QVERIFY(was_heard(notice, QAccessible::ValueChanged, QString()));

        // The same text again is no change to announce.
        events.clear();
        f.frame->set_status_text(1, QString());
        QVERIFY(!was_heard(notice, QAccessible::NameChanged));

        for (int i : {3, 4, 5, 6}) QCOMPARE(name_of(bar->panel(i)), bar->panel(i)->text());
        // The comparison above would also pass for empty texts; this asks that the last panel
        // really has something to read.
        QVERIFY(!value_of(bar->panel(6)).isEmpty());
    }

    void LineWidthBoxIsAnnouncedByItsCaption() {
        frame_fixture f;
        f.start();
        choose(f, "menu_custom");
        auto* combo = child<QComboBox>(open_window("custom"), "Combo1");
        QVERIFY(combo);
        QAccessibleInterface* box = face(combo);
        QCOMPARE(box->role(), QAccessible::ComboBox);
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Line Width"));
        QCOMPARE(box->text(QAccessible::Value), QStringLiteral("60"));
        // Still Qt's combo box underneath: the list and the edit line, and an action that opens the list.
        QCOMPARE(box->childCount(), 2);
        QCOMPARE(box->child(1)->object(), combo->lineEdit());
        // Child numbers must work both ways: 0 is the list and 1 the edit line, whether asked by
        // number or by object.
        QCOMPARE(box->indexOfChild(box->child(0)), 0);
        QCOMPARE(box->child(0)->object(), combo->view());
        QVERIFY(box->state().editable);
        QVERIFY(box->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(combo->view()->isVisible());
        // Read while the list is still open, as the state has to follow the popup.
        QVERIFY(box->state().expanded);
        combo->hidePopup();
        // The value must follow the typed text, while the name stays the caption.
        type_into(combo->lineEdit(), QStringLiteral("72"));
        QCOMPARE(box->text(QAccessible::Value), QStringLiteral("72"));
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Line Width"));
    }

    void HelpLinksAreLinksThatFollow() {
        frame_fixture f;
        f.start();
        choose(f, "menu_help");
        QWidget* help = open_window("help");
        QVERIFY(help);
        auto* link = child<QLabel>(help, "Label3");
        QVERIFY(link);
        QAccessibleInterface* iface = face(link);
        QCOMPARE(iface->role(), QAccessible::Link);
        QCOMPARE(iface->text(QAccessible::Name), link->text());
        QVERIFY(iface->state().linked);
        QAccessibleActionInterface* actions = iface->actionInterface();
        QVERIFY(actions);
        // value(0) gives an empty text for an empty list, so a missing action fails the comparison
        // instead of reading past the end.
        QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
        auto* return_button = child<QPushButton>(help, "Command2");
        // The button must start disabled, or finding it enabled after the press would prove
        // nothing.
        QVERIFY(!return_button->isEnabled());
        actions->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(return_button->isEnabled());  // the topic's text page is in front
        QVERIFY(!child<QLabel>(help, "Label8")->text().isEmpty());
    }
};

QTEST_MAIN(ScreenReaderTest)
#include "screen_reader_test.moc"
