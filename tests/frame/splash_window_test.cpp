/*
 * Checks the splash window by calling its tick() by hand and comparing the label text, the counter
 * in app_state and the moment the start-up callback runs. The sequence is 28 ticks that show
 * frames, then a 29th that runs the callback, hides the window and stops the timer. Tests that
 * count ticks stop Timer1 first. Each test builds its own app_state, so a count always starts from
 * zero.
 */
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "frame/splash_window.h"
#include "state/app_state.h"
#include "support/window_checks.h"
#include "widgets/geometry.h"
#include "widgets/qt_text.h"

using qv::SplashWindow;

class SplashWindowTest : public QObject {
    Q_OBJECT

    static QString name_label(SplashWindow& splash) {
        return splash.findChild<QLabel*>(QStringLiteral("Label1"))->text();
    }
    // The ticks come from the test alone.
    static void stop_timer(SplashWindow& splash) {
        splash.findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
    }

private slots:
    void loadsCentredWithItsTimerRunning() {
        qv::app_state state;
        SplashWindow splash(state, [] {});
        QCOMPARE(splash.objectName(), QStringLiteral("start"));
        QCOMPARE(splash.windowTitle(), QStringLiteral("Quondelvane"));
        QCOMPARE(splash.size(), qv::twips(3150, 1200));
        QVERIFY(!splash.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!splash.windowFlags().testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!splash.windowIcon().isNull());
        QTimer* timer = splash.findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 50);
        QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("Ver. 2.00"));
        QCOMPARE(state.splash_tick, 0);
        // A frame's index is the tick that shows it: 12 holds the whole name, 28 is eleven blanks,
        // and from 29 on the entries are empty strings.
        QCOMPARE(state.splash_frames[12], u"Quondelvane");
        QCOMPARE(state.splash_frames[28], std::u16string(11, u' '));
        QVERIFY(state.splash_frames[29].empty() && state.splash_frames[30].empty());
        // No tick has run yet, so the full name is put in by hand to make the fit check measure
        // the widest text.
        splash.findChild<QLabel*>(QStringLiteral("Label1"))->setText(QStringLiteral("Quondelvane"));
        qv_test::verify_labels_fit(&splash);
        qv_test::verify_centred(&splash);
    }

    void eachTickShowsItsFrame_data() {
        QTest::addColumn<int>("tick");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1: all blank") << 1 << QString(11, u' ');
        // In ticks 2 to 12 the name enters from the right: tick n shows its first n - 1 letters,
        // padded on the left to 11 characters, so tick 11 shows ten letters after one blank.
        QTest::newRow("2: first letter at the right") << 2 << QString(10, u' ') + u'Q';
        QTest::newRow("11") << 11 << QStringLiteral(" Quondelvan");
        QTest::newRow("12: the name") << 12 << QStringLiteral("Quondelvane");
        QTest::newRow("13: after the hold") << 13 << QStringLiteral("uondelvane ");
        // Leaving, tick 12 + k has lost k letters on the left and gained k blanks on the right;
        // here k is 10.
        QTest::newRow("22: last letter at the left") << 22 << u'e' + QString(10, u' ');
        QTest::newRow("23") << 23 << QString(11, u' ');
        QTest::newRow("28") << 28 << QString(11, u' ');
        QTest::newRow("29: empty") << 29 << QString();
    }
    void eachTickShowsItsFrame() {
        QFETCH(int, tick);
        QFETCH(QString, shown);
        qv::app_state state;
        SplashWindow splash(state, [] {});
        stop_timer(splash);
        for (int i = 0; i < tick; ++i) splash.tick();
        QCOMPARE(state.splash_tick, tick);
        QCOMPARE(name_label(splash), shown);
    }

    void theFrameIsShownOnTick29AndNotBefore() {
        qv::app_state state;
        // The callback needs the window that is being constructed with it, so it captures this
        // pointer by reference and the address is filled in afterwards. That holds only while the
        // constructor does not run the callback.
        SplashWindow* splash = nullptr;
        int shown = 0;
        bool splash_still_up = false;
        SplashWindow window(state, [&] {
            ++shown;
            splash_still_up = splash->isVisible();
        });
        splash = &window;
        stop_timer(window);
        window.show();
        for (int i = 1; i <= 28; ++i) {
            window.tick();
            QCOMPARE(shown, 0);
        }
        QVERIFY(window.isVisible());
        window.tick();
        QCOMPARE(shown, 1);
        QVERIFY(splash_still_up);   // the frame comes up before the splash goes
        QVERIFY(!window.isVisible());
        QVERIFY(!window.findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
        window.tick();  // a tick already queued when it closed
        QCOMPARE(shown, 1);
        // Still 29, so the late tick returned without counting.
        QCOMPARE(state.splash_tick, 29);
    }

    // A message box during start-up runs its own event loop, in which the timer could tick again.
    void aTickDuringTheStartUpDoesNotStartItAgain() {
        qv::app_state state;
        int shown = 0;
        SplashWindow* splash = nullptr;
        SplashWindow window(state, [&] {
            ++shown;
            // This call is made from inside the 29th tick. The window must already be marked as
            // finished before it runs the callback, or the nested tick would start the program
            // again.
            splash->tick();
        });
        splash = &window;
        stop_timer(window);
        for (int i = 1; i <= 29; ++i) window.tick();
        QCOMPARE(shown, 1);
        QCOMPARE(state.splash_tick, 29);
    }

    void theUserCannotCloseTheSplash() {
        qv::app_state state;
        SplashWindow splash(state, [] {});
        stop_timer(splash);
        splash.show();
        // close() returns false when the window refuses the close event; only the 29th tick may
        // take the window down.
        QVERIFY(!splash.close());
        QVERIFY(splash.isVisible());
    }

    void theShownSplashDiscardsItselfOnceClosed() {
        qv::app_state state;
        bool shown = false;
        // The window deletes itself, so a QPointer is used: it turns null when the object is
        // destroyed.
        QPointer<SplashWindow> splash = qv::show_splash(state, [&] { shown = true; });
        QVERIFY(splash->isVisible());
        stop_timer(*splash);
        for (int i = 1; i <= 29; ++i) splash->tick();
        QVERIFY(shown);
        // Deferred deletion waits for an event loop, which this test does not run, so the pending
        // events are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(splash.isNull());
    }
};

QTEST_MAIN(SplashWindowTest)
#include "splash_window_test.moc"
