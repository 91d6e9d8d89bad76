/*
 * Tests the about box, the text of the credits, and the window that scrolls that text upwards.
 * Scrolling is driven by calling tick() directly with Timer1 stopped, and is read back as
 * credits_top() in twips, as the label's position in pixels and as credits_tick in the shared
 * app_state. Both windows are opened through functions that hand back the window already open, and
 * both delete themselves on closing, so tests must deliver the deferred deletions before they can
 * expect a new one.
 */
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "help/about_box.h"
#include "help/credits_text.h"
#include "help/credits_window.h"
#include "state/app_state.h"
#include "support/window_checks.h"
#include "widgets/geometry.h"
#include "widgets/qt_text.h"

using qv::CreditsWindow;

// One object runs all the tests, so state keeps its values from one test to the next; opening the
// credits has to reset the counter itself.
class CreditsWindowTest : public QObject {
    Q_OBJECT

    qv::app_state state;

    // The name must belong to an existing label, as the result of findChild is used without a null
    // check.
    static QString label(QWidget* window, const char* name) {
        return window->findChild<QLabel*>(QLatin1String(name))->text();
    }
    // The ticks come from the test alone.
    CreditsWindow* open_credits() {
        // Opening starts the timer. It is stopped before control returns to an event loop, so no
        // tick comes in between and the counter is still 1.
        CreditsWindow* credits = qv::show_credits(state);
        credits->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
        return credits;
    }
    static int label_top(CreditsWindow* credits) {
        return credits->findChild<QLabel*>(QStringLiteral("Label1"))->y();
    }

private slots:
    // Qt Test calls this after each test function and each data row. Closing alone only schedules
    // the deletion; without delivering it, the next test could be handed the old window.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void aboutBoxNamesTheProgramAndItsVersion() {
        QPointer<qv::AboutBox> box = qv::show_thanks();
        QCOMPARE(box->objectName(), QStringLiteral("Thanks"));
        QCOMPARE(box->windowTitle(), QStringLiteral("Quondelvane"));
        QCOMPARE(box->size(), qv::twips(3420, 1680));
        QCOMPARE(label(box, "Label1"), QStringLiteral("Quondelvane"));
        QCOMPARE(label(box, "Label2"), QStringLiteral("Version 2.00"));
        QVERIFY(!label(box, "Label3").isEmpty());
        QCOMPARE(box->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().size(), QSize(32, 32));
        QCOMPARE(box->findChild<QLabel*>(QStringLiteral("Image2"))->pixmap().size(), QSize(32, 32));
        qv_test::verify_labels_fit(box);
        qv_test::verify_centred(box);
        QCOMPARE(qv::show_thanks(), box.data());  // once only
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(box.isNull());
    }

    void creditsTextRisesInFromBelow() {
        const std::u16string text = qv::build_credits_text();
        QStringList lines = qv::to_qstring(text).split(QStringLiteral("\r\n"));
        // Splitting at CR LF leaves one empty piece after the final line end; it is taken off so
        // that the count below covers real lines only.
        QCOMPARE(lines.takeLast(), QString());  // the text ends with a line end
        // 12 blank lines, 17 lines of thanks (credits[0] to credits[16]) and 3 closing lines, the
        // first of them blank.
        QCOMPARE(lines.size(), 12 + 17 + 3);
        // These blank lines put the first credit twelve lines below the label's top, so the text
        // starts low and rises as the label moves up.
        for (int i = 0; i < 12; ++i) QVERIFY(lines[i].isEmpty());
        const QStringList credits = lines.mid(12);
        QCOMPARE(credits[0], QStringLiteral("*Produced And Coded By Velkaro"));
        QCOMPARE(credits[1], QString());
        QCOMPARE(credits[2], QStringLiteral("*Velkaro's Thanks To:"));
        for (int i = 3; i <= 9; ++i) {  // credit lines 3 to 9: three blanks, two names
            QVERIFY2(credits[i].startsWith(QStringLiteral("   ")) && credits[i][3] != u' ', qPrintable(credits[i]));
            // One comma and blank in the line means exactly two names.
            QCOMPARE(credits[i].count(QStringLiteral(", ")), 1);
        }
        QCOMPARE(credits[10], QStringLiteral("   And All My Friends..."));
        QCOMPARE(credits[11], QString());
        QCOMPARE(credits[12], QStringLiteral("*Velkaro's Special Thanks To:"));
        for (int i = 13; i <= 16; ++i) {  // credit lines 12 to 15: three blanks, one name
            QVERIFY2(credits[i].startsWith(QStringLiteral("   ")) && credits[i][3] != u' ', qPrintable(credits[i]));
            QVERIFY(!credits[i].contains(u','));
        }
        QCOMPARE(credits[17], QString());
        QCOMPARE(credits[18], QStringLiteral("*I Like Technology And Enginering"));
        QCOMPARE(credits[19], QStringLiteral("        For Piece And Growth Of World."));
    }

    void creditsWindowLoadsAtTheTopWithItsTimerRunning() {
        // A leftover count, to show that loading sets it back to 1 whatever it held.
        state.credits_tick = 77;
        CreditsWindow* credits = qv::show_credits(state);
        QTimer* timer = credits->findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 100);
        QCOMPARE(credits->objectName(), QStringLiteral("version"));
        QCOMPARE(credits->windowTitle(), QStringLiteral("Quondelvane"));
        QVERIFY(credits->windowFlags().testFlag(Qt::Tool));
        QCOMPARE(credits->size(), qv::twips(5340, 1950));
        QCOMPARE(credits->palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(state.credits_tick, 1);
        QCOMPARE(credits->credits_top(), 0);
        QCOMPARE(label_top(credits), 0);
        QCOMPARE(label(credits, "Label2"), QStringLiteral("Quondelvane"));
        QCOMPARE(label(credits, "Label3"), QStringLiteral("Version\n2.00"));
        QLabel* scroll = credits->findChild<QLabel*>(QStringLiteral("Label1"));
        QCOMPARE(scroll->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(scroll->font().italic());
        // The built text ends with a line end but the label's text does not.
        QVERIFY(scroll->text().endsWith(QStringLiteral("For Piece And Growth Of World.")));
        qv_test::verify_labels_fit(credits);
        qv_test::verify_centred(credits);
    }

    void eachTickRaisesTheCreditsAndTheScrollStartsAgainOnThe309th() {
        CreditsWindow* credits = open_credits();
        // Each tick raises the text by 20 twips: ten ticks give -200, and the counter goes from 1
        // to 11.
        for (int i = 0; i < 10; ++i) credits->tick();
        QCOMPARE(credits->credits_top(), -200);
        // credits_top() is in twips and the label's y in pixels, so the expected value is
        // converted.
        QCOMPARE(label_top(credits), -qv::twips(200));
        QCOMPARE(state.credits_tick, 11);
        int lowest = 0;
        // 298 more ticks make 308 in all, and 308 * 20 = 6160 twips, the highest the text gets.
        for (int i = 11; i <= 308; ++i) {
            credits->tick();
            lowest = std::min(lowest, credits->credits_top());
        }
        QCOMPARE(credits->credits_top(), -6160);
        QCOMPARE(state.credits_tick, 309);
        credits->tick();  // the 309th
        QCOMPARE(credits->credits_top(), 0);
        QCOMPARE(label_top(credits), 0);
        QCOMPARE(state.credits_tick, 1);
        // Enough for another full round: 308 ticks up, one to start again and 91 into the next.
        // The minimum staying at -6160 shows that the second round turns at the same place.
        for (int i = 0; i < 400; ++i) {
            credits->tick();
            lowest = std::min(lowest, credits->credits_top());
        }
        QCOMPARE(lowest, -6160);
    }

    void choosingTheCreditsAgainKeepsTheScrollWhereItIs() {
        CreditsWindow* credits = open_credits();
        for (int i = 0; i < 5; ++i) credits->tick();
        // A second request while the window is open returns the same window and must not repeat
        // the reset done on loading: five ticks leave -100 and a counter of 6.
        QCOMPARE(qv::show_credits(state), credits);
        QCOMPARE(credits->credits_top(), -100);
        QCOMPARE(state.credits_tick, 6);
    }

    void closingStopsTheScrollAndTheNextOpeningStartsAfresh_data() {
        QTest::addColumn<bool>("by_enter");
        QTest::newRow("OK! clicked") << false;
        QTest::newRow("Enter pressed") << true;
    }
    void closingStopsTheScrollAndTheNextOpeningStartsAfresh() {
        QFETCH(bool, by_enter);
        // Fifty ticks take the counter to 51 and the text well off its start, so a fresh opening
        // can be told from a resumed one.
        QPointer<CreditsWindow> credits = open_credits();
        for (int i = 0; i < 50; ++i) credits->tick();
        // The key goes to the window itself, not to the button, so Enter has to work without the
        // button being clicked.
        if (by_enter) QTest::keyClick(credits, Qt::Key_Return);
        else QTest::mouseClick(credits->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        // Closing hides the window at once, but the object lives on until the deferred deletion is
        // delivered.
        QVERIFY(!credits->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(credits.isNull());  // and its timer with it
        CreditsWindow* again = open_credits();
        QCOMPARE(again->credits_top(), 0);
        QCOMPARE(state.credits_tick, 1);
    }
};

QTEST_MAIN(CreditsWindowTest)
#include "credits_window_test.moc"
