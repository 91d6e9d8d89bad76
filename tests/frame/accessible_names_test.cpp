// What a screen reader announces: every control of every window and dialog carries a name, and
// the fields of the dialogs are named after their captions.
#include <QAccessible>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>

#include <algorithm>

#include "cdplayer/audio_window.h"
#include "cdplayer/cd_player.h"
#include "support/dialog_driving.h"
#include "dialogs/sign_idf_dialog.h"
#include "editor/editor_window.h"
#include "editor/text_control.h"
#include "cd/cd_device.h"

using namespace qv;
using namespace qv_test;

namespace {

// The name the accessibility layer hands to a screen reader.
QString announced(QObject* object) {
    // Qt returns no interface for an object it cannot describe. The empty string then makes a
    // caller's check fail with a message instead of crashing the test run.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

// Builds the failure text from class, object name and window, since a control that fails here has
// no caption to be known by.
QString describe(QWidget* w) {
    return QStringLiteral("%1 %2 in %3")
        .arg(QLatin1String(w->metaObject()->className()), w->objectName(), w->window()->objectName());
}

// Decides by type which widgets a user can act on. A plain caption label is passed over; a label
// counts only when its "help_topic" property has been set.
bool is_control(QWidget* w) {
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QListWidget*>(w) ||
           // a help link: a label that opens a topic
           (qobject_cast<QLabel*>(w) && w->property("help_topic").isValid());
}

// QVERIFY2 returns from this helper alone, not from the test that called it. A window that fails
// is recorded as a failure, and the caller still goes on to its next window.
void verify_controls_named(QWidget* window) {
    QVERIFY2(window && window->isVisible(), window ? qPrintable(window->objectName()) : "no window");
    int checked = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisible() is also false for a child of a hidden parent, so controls the user cannot
        // reach at the moment need no name here.
        if (!w->isVisible() || !is_control(w)) continue;
        ++checked;
        // Two checks follow. The first wants a name the program gave itself, where a button's text
        // will do; the second wants the accessibility layer to pass a name on. Blanks alone count
        // as no name in both.
        QString own = w->accessibleName();
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && own.isEmpty()) own = button->text();
        QVERIFY2(!own.trimmed().isEmpty(), qPrintable(describe(w)));
        QVERIFY2(!announced(w).trimmed().isEmpty(), qPrintable(describe(w)));
    }
    // Without this, a window in which no control was found would pass with nothing tested.
    QVERIFY2(checked > 0, qPrintable(window->objectName()));
}

}  // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, also after a failed one, so no
    // CD factory or open window reaches the next.
    void cleanup() {
        set_cd_device_factory({});
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        // Deferred deletions normally wait for the event loop. Sending them here destroys the
        // closed windows that were marked for deletion before the next test looks for windows by
        // name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void EveryControlOfEveryWindowHasAName() {
        // The factory is set before the CD is switched on, so that the player can be opened
        // without a real drive.
        set_cd_device_factory([](std::shared_ptr<pcm_sink>) { return make_null_cd_device(); });
        frame_fixture f;
        f.start();
        choose(f, "menu_new");
        switch_cd_on(*f.frame);
        // The player is a descendant of the frame, so the recursive search from the frame below
        // reaches its buttons too.
        QVERIFY(f.frame->findChild<Audio*>());

        verify_controls_named(f.frame.get());
        // The panels are labels, which is_control() leaves out unless they open a help topic, so
        // their names are checked apart.
        for (QLabel* panel : f.frame->statusBar()->findChildren<QLabel*>())
            QVERIFY2(!panel->accessibleName().isEmpty(), qPrintable(panel->objectName()));

        // Each pair is the menu action to choose and the name under which its window is then
        // looked up.
        const char* dialogs[][2] = {
            {"menu_common", "common"}, {"menu_string", "option_"}, {"menu_custom", "custom"},
            {"menu_help", "help"},     {"menu_thanks", "Thanks"},  {"menu_version", "version"},
        };
        for (const auto& [item, window] : dialogs) {
            choose(f, item);
            verify_controls_named(open_window(window));
        }
        // This dialog is opened by a direct call, not through a menu action as in the table above.
        show_sign_idf(*f.frame);
        verify_controls_named(open_window("Sign_idf"));
    }

    void MenusAreAnnouncedByTheirCaptions() {
        frame_fixture f;
        f.start();
        QMenuBar* bar = f.frame->menuBar();
        QVERIFY(bar);
        // The search is recursive, so submenus are covered as well as the menus on the bar.
        for (QMenu* menu : bar->findChildren<QMenu*>()) {
            for (QAction* item : menu->actions())
                if (!item->isSeparator()) QVERIFY2(!item->text().isEmpty(), qPrintable(menu->objectName()));
        }
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(face && face->childCount() > 0);
        for (int i = 0; i < face->childCount(); ++i) {
            const QString name = face->child(i)->text(QAccessible::Name);
            QVERIFY(!name.isEmpty());
            // The ampersand only marks the access key in a caption: a title written "&File" has to
            // be announced as "File".
            QVERIFY2(!name.contains(u'&'), qPrintable(name));
        }
    }

    // An empty menu_item stands for the dialog opened by show_sign_idf(), and an empty label for a
    // field without a caption label to check.
    void FieldsAreNamedAfterTheirCaptions_data() {
        QTest::addColumn<QString>("menu_item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("title") << "menu_common" << "common" << "Text1" << "Title" << "Label2";
        QTest::newRow("your name") << "menu_common" << "common" << "Text2" << "Your Name" << "Label3";
        QTest::newRow("for") << "menu_common" << "common" << "Combo1" << "For..." << "Label1";
        QTest::newRow("relationship") << "" << "Sign_idf" << "Text1" << "Input Relationship" << "Label3";
        QTest::newRow("line width") << "menu_custom" << "custom" << "Combo1" << "Line Width" << "Label1";
        QTest::newRow("data holder") << "menu_custom" << "custom" << "Text1" << "Data Holder" << "Label3";
        QTest::newRow("strings") << "menu_string" << "option_" << "Combo1" << "Strings" << "";
    }

    void FieldsAreNamedAfterTheirCaptions() {
        QFETCH(QString, menu_item);
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, name);
        QFETCH(QString, label);
        frame_fixture f;
        f.start();
        choose(f, "menu_new");
        // The relationship row has no menu item and takes the direct call; the others go through
        // the menu.
        if (menu_item.isEmpty())
            show_sign_idf(*f.frame);
        else
            choose(f, menu_item.toLatin1().constData());
        QWidget* dialog = open_window(window.toLatin1().constData());
        QVERIFY(dialog);
        auto* control = dialog->findChild<QWidget*>(field);
        QVERIFY(control);
        // Checks the name set on the widget itself; what the accessibility layer makes of it is
        // compared next.
        QCOMPARE(control->accessibleName(), name);
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // NOTE: on Linux Qt announces a combo box by its value and its caption through the
            // label relation; while the user types, the focus is on its edit line.
            QCOMPARE(announced(combo->lineEdit()), name);
        } else {
            QCOMPARE(announced(control), name);
        }
        // The strings row ends here, its name having been checked already.
        if (label.isEmpty()) return;
        // The caption's access key leads to the field, and a screen reader finds the caption.
        auto* caption = dialog->findChild<QLabel*>(label);
        // The buddy is what gives the caption's access key its target, and Qt derives the label
        // relation looked up below from it.
        QCOMPARE(caption->buddy(), control);
        const auto labels = QAccessible::queryAccessibleInterface(control)->relations(QAccessible::Label);
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [caption](const auto& relation) { return relation.first->object() == caption; }));
    }

    // With two mails open, the text must carry the caption of its own mail, here the second.
    void MailTextIsNamedAfterItsMail() {
        frame_fixture f;
        f.start();
        choose(f, "menu_new");
        choose(f, "menu_new");
        QVERIFY(f.current()->caption().contains(QStringLiteral("NewMail 2")));
        QCOMPARE(announced(f.current()->text1()), f.current()->caption());
        // A window not yet given a caption still has a name.
        editor_window bare(*f.frame);
        // The bare window is declared after the fixture, so it is destroyed first, while the frame
        // it was given still exists.
        QCOMPARE(announced(bare.text1()), QStringLiteral("Mail text"));
    }
};

QTEST_MAIN(AccessibleNamesTest)
#include "accessible_names_test.moc"
