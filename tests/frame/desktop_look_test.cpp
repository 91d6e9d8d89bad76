// The program on today's screens: its pictures sharp at 2×, the texts it colours itself
// readable under a dark palette, and every menu title in view under a larger font.
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

#include "frame/splash_window.h"
#include "help/about_box.h"
#include "help/help_window.h"
#include "state/app_state.h"
#include "support/dark_palette.h"
#include "support/frame_fixture.h"
#include "widgets/program_icon.h"
#include "widgets/readable_colours.h"

using namespace qv;

namespace {

// The picture as the label shows it on a screen of that pixel ratio.
QImage shown_at(QWidget* picture, qreal ratio) {
    QImage image(picture->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    picture->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// How far two images of one size differ: the largest difference of any channel of any pixel.
int difference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                              std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
        }
    return worst;
}

}  // namespace

class DesktopLookTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        QApplication::setPalette(QPalette());
        QApplication::setFont(QFont());
        QApplication::setFont(QFont(), "QMenuBar");
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void PicturesAreDrawnForTheScreensPixelRatio() {
        AboutBox* about = show_thanks();
        auto* picture = about->findChild<QLabel*>(QStringLiteral("Image1"));
        QVERIFY(picture);
        const QImage at_two = shown_at(picture, 2);
        // A 32-pixel picture drawn at 2x where the label places its own.
        auto placed_as_the_label = [&](const std::function<void(QPainter&, const QRectF&)>& draw) {
            QImage image(at_two.size(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            QRectF place(0, 0, 32, 32);
            place.moveCenter(QRectF(picture->contentsRect()).center());
            draw(painter, place);
            return image;
        };
        // What the drawing gives at 64 pixels.
        const QImage sharp = placed_as_the_label([](QPainter& p, const QRectF& place) { draw_program_picture(p, place); });
        QVERIFY(difference(at_two, sharp) <= 2);
        // And not the 32-pixel picture blown up.
        const QImage blown = placed_as_the_label(
            [](QPainter& p, const QRectF& place) { p.drawPixmap(place, program_picture(), QRectF(0, 0, 32, 32)); });
        QVERIFY(difference(at_two, blown) > 16);
    }

    void ColouredTextsReadOnTheirWindow_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }

    void ColouredTextsReadOnTheirWindow() {
        QFETCH(bool, dark);
        if (dark) QApplication::setPalette(dark_palette());
        app_state state;
        auto* splash = new SplashWindow(state, {});
        std::unique_ptr<QWidget> keep(splash);
        HelpWindow* help = show_help(state);
        const struct {
            QWidget* window;
            const char* label;
        } texts[] = {{splash, "Label3"}, {splash, "Label2"}, {help, "Label2"}, {help, "Label7"}};
        for (const auto& t : texts) {
            auto* label = t.window->findChild<QLabel*>(QLatin1String(t.label));
            QVERIFY2(label, t.label);
            const double ratio = contrast_ratio(label->palette().color(QPalette::WindowText),
                                                t.window->palette().color(QPalette::Window));
            QVERIFY2(ratio >= min_text_contrast, qPrintable(QStringLiteral("%1 %2: %3:1")
                                                                .arg(t.window->objectName(), QLatin1String(t.label))
                                                                .arg(ratio)));
        }
        // The designed colours where they read: black and blue on a light splash.
        if (!dark) {
            QCOMPARE(splash->findChild<QLabel*>(QStringLiteral("Label3"))->palette().color(QPalette::WindowText),
                     QColor(Qt::black));
            QCOMPARE(splash->findChild<QLabel*>(QStringLiteral("Label2"))->palette().color(QPalette::WindowText),
                     QColor(Qt::blue));
        }
    }

    void ALargerFontKeepsEveryMenuTitleAndPanelWhole_data() {
        QTest::addColumn<double>("points");
        QTest::addColumn<double>("menu_points");  // a desktop may give the menus a font of their own
        QTest::newRow("9 pt") << 9.0 << 9.0;
        QTest::newRow("14 pt") << 14.0 << 14.0;
        QTest::newRow("20 pt") << 20.0 << 20.0;
        QTest::newRow("9 pt, menus 16 pt") << 9.0 << 16.0;
    }

    void ALargerFontKeepsEveryMenuTitleAndPanelWhole() {
        QFETCH(double, points);
        QFETCH(double, menu_points);
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        QApplication::setFont(font);
        font.setPointSizeF(menu_points);
        QApplication::setFont(font, "QMenuBar");
        frame_fixture f;
        f.start();
        f.frame->resize(1, f.frame->height());  // as narrow as the user can make it
        QTRY_VERIFY(f.frame->width() < 2000);
        QCoreApplication::processEvents();
        QMenuBar* bar = f.frame->menuBar();
        QVERIFY2(bar->width() >= bar->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(bar->width()).arg(bar->sizeHint().width())));
        for (auto* more : bar->findChildren<QToolButton*>()) QVERIFY(!more->isVisible());  // no "»"
        for (QLabel* panel : f.frame->statusBar()->findChildren<QLabel*>())
            if (!panel->text().isEmpty())
                QVERIFY2(panel->width() >= panel->minimumSizeHint().width(), qPrintable(panel->objectName()));
    }
};

QTEST_MAIN(DesktopLookTest)
#include "desktop_look_test.moc"
