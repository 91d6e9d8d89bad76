/*
 * Drives the help window with simulated mouse clicks and key presses and checks what it then
 * shows, next to direct checks of the functions that build and wrap its texts. Most window tests
 * follow one path: show_help opens the link page, a link brings the text page to the front and
 * stores its topic number in the shared state, and Command2 goes back. Widgets are looked up by
 * object name, so those names are part of what the tests rely on. Windows are closed and destroyed
 * between tests, while the state object lives on through the whole run.
 */
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "help/help_text.h"
#include "help/help_window.h"
#include "widgets/readable_colours.h"
#include "state/app_state.h"
#include "support/window_checks.h"
#include "widgets/form_controls.h"
#include "widgets/geometry.h"
#include "widgets/gothic_font.h"
#include "widgets/qt_text.h"

using qv::HelpWindow;

// Qt Test runs the private slots as tests on one object, and a slot ending in _data supplies the
// rows for the slot of the same name. The state member therefore keeps the help topic left by an
// earlier test, so a test that needs a certain starting topic must set it first. The static
// helpers stand outside the slots section so that they are not run as tests.
class HelpWindowTest : public QObject {
    Q_OBJECT

    qv::app_state state;

    // Hidden windows are passed over, so a closed window that still awaits deletion does not count
    // as open. Null means that no visible window has the name.
    static QWidget* open_window(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
        return nullptr;
    }
    // The pages are told apart by object name: Frame1 holds the links, Frame2 the text of a topic.
    static QWidget* front_page(HelpWindow* help) {
        return help->findChild<QStackedWidget*>()->currentWidget();
    }
    // The child search goes through hidden pages too, so this gives the label's text even when the
    // link page is in front. Check the front page separately.
    static QString shown_text(HelpWindow* help) {
        return help->findChild<QLabel*>(QStringLiteral("Label8"))->text();
    }
    // Gives null when no such button exists; the callers use the result without a check.
    static QPushButton* button(QWidget* window, const char* name) {
        return window->findChild<QPushButton*>(QLatin1String(name));
    }
    // The shown text holds the topic's lines as written; a line continued on further shown lines
    // carries its own leading blanks there.
    static void verify_wrapped_as_written(const QString& shown, const QString& text) {
        // Here i is the next shown line not yet accounted for. It moves on through the outer and
        // the inner loop, so the shown lines are used up strictly in order.
        const QStringList out = shown.split(u'\n');
        qsizetype i = 0;
        for (const QString& line : text.split(u'\n')) {
            QVERIFY(i < out.size());
            QString joined = out[i++];
            // Counts the full-width blanks (U+3000) the written line starts with; ordinary spaces
            // are not part of the indent.
            qsizetype blanks = 0;
            while (blanks < line.size() && line[blanks] == u'\u3000') ++blanks;
            const QString indent = line.left(blanks);
            while (joined != line && line.startsWith(joined) && i < out.size()) {
                // A continuation must hold more than the indent. A shown line of blanks alone
                // would add nothing to joined and is a failure.
                QVERIFY2(out[i].startsWith(indent) && out[i].size() > indent.size(), qPrintable(out[i]));
                joined += out[i++].mid(indent.size());
            }
            QCOMPARE(joined, line);
        }
        // Shown lines left over after the last written line are a failure too.
        QCOMPARE(i, out.size());
    }
    static void click_link(HelpWindow* help, const char* name) {
        QLabel* link = help->findChild<QLabel*>(QLatin1String(name));
        // Leaves the helper before a null label could be clicked.
        QVERIFY(link);
        // Without a position the click lands in the middle of the label.
        QTest::mouseClick(link, Qt::LeftButton);
    }

private slots:
    // Runs after each test and each data row. A window deleted through a deferred delete event
    // would otherwise outlive its test, since no event loop is sure to run in between; sending
    // those events here lets the next show_help start with a new window.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The expected texts use CR LF and end with one, as build_help_text returns them, before any
    // change for display.
    void topicTextIsExact_data() {
        QTest::addColumn<int>("topic");
        QTest::addColumn<QString>("expected");
        QTest::newRow("how to write a mail")
            << 1
            << qv::to_qstring(
                   u"*メールの書き方\r\n\r\n"
                   u"　　1).「Common」メニューで「タイトル」「自分の名前」「相手のID」\r\n"
                   u"　　　を入力します。\r\n\r\n"
                   u"　　2).メールの本文を書きます。\r\n\r\n"
                   u"　　3).保存します。\r\n\r\n"
                   u"　　簡単！簡単！\r\n");
        QTest::newRow("File menu")
            << 2
            << qv::to_qstring(
                   u"*Fileメニュー\r\n\r\n"
                   u"　　1).「New Male」…\r\n"
                   u"　　　　新しいメールを書きます。\r\n\r\n"
                   u"　　2).「Open」…\r\n"
                   u"　　　　保存してあるメールを読み込んで編集します。\r\n\r\n"
                   u"　　3).「Over Write」…\r\n"
                   u"　　　　上書き保存します。\r\n\r\n"
                   u"　　4).「Save」…\r\n"
                   u"　　　　名前を付けて保存します。\r\n\r\n"
                   u"　　5).「Quit」…\r\n"
                   u"　　　　Quondelvaneを終了します。\r\n");
        QTest::newRow("Option menu")
            << 5
            << qv::to_qstring(
                   u"*Optionメニュー\r\n\r\n"
                   u"　　定型文字，カスタマイズ，フォント，色の設定ができます。\r\n");
        // "%F" is described as minutes, as the manual has always said.
        QTest::newRow("Strings menu")
            << 7
            << qv::to_qstring(
                   u"　　1).「String」…\r\n\r\n"
                   u"　　　　よく使う定型文字列を登録します。\r\n"
                   u"　　　　メールでのヘッダー，フッターに使用すると便利です。\r\n"
                   u"　　　　「Paste」ボタンで本文に挿入できます。\r\n"
                   u"　　　　「Sign Up」ボタンで登録できます。\r\n"
                   u"　　　　「Delete」ボタンで登録したものを削除できます。\r\n"
                   u"　　　　以下の定型文字があります。\r\n"
                   u"　　　　　　「%Y」…西暦，「%M」…月，「%D」…日\r\n"
                   u"　　　　　　「%H」…時間，「%F」…分\r\n");
        // Topics run from 1 to 10. The rows just outside, 0 and 11, and a negative number must
        // give an empty text.
        QTest::newRow("no topic yet") << 0 << QString();
        QTest::newRow("past the last topic") << 11 << QString();
        QTest::newRow("negative") << -1 << QString();
    }
    void topicTextIsExact() {
        QFETCH(int, topic);
        QFETCH(QString, expected);
        QCOMPARE(qv::to_qstring(qv::build_help_text(static_cast<int16_t>(topic))), expected);
    }

    // Every topic: its first and last line, its size with the empty lines, and no empty line last.
    void everyTopicHasItsLines_data() {
        // The count includes empty lines. Topic 5 has 3: its heading, an empty line and one line
        // of text.
        QTest::addColumn<int>("topic");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("1") << 1 << 10 << "*メールの書き方" << "　　簡単！簡単！";
        QTest::newRow("2") << 2 << 16 << "*Fileメニュー" << "　　　　Quondelvaneを終了します。";
        QTest::newRow("3") << 3 << 16 << "*Editメニュー" << "　　　　いわゆるｾﾝﾀﾘﾝｸﾞを行います。（多少いい加減）";
        QTest::newRow("4") << 4 << 5 << "*Commonメニュー" << "　　よく使う相手のIDは「Sign Up」ボタンで登録できます。";
        QTest::newRow("5") << 5 << 3 << "*Optionメニュー" << "　　定型文字，カスタマイズ，フォント，色の設定ができます。";
        QTest::newRow("6") << 6 << 8 << "*?メニュー" << "　　　　凝ってみたんで是非見て下さい。";
        // Topics 7 to 10 start with a numbered command in place of a starred menu name.
        QTest::newRow("7") << 7 << 10 << "　　1).「String」…" << "　　　　　　「%H」…時間，「%F」…分";
        QTest::newRow("8") << 8 << 6 << "　　2).「Customize」…"
                           << "　　　　　　　　　　「none」　　なにもつけません。";
        QTest::newRow("9") << 9 << 3 << "　　3).「Font」…" << "　　　　フォント，大きさ，色の変更ができます。";
        QTest::newRow("10") << 10 << 3 << "　　4).「Color」…" << "　　　　フォントの色，背景色を変更できます。";
    }
    void everyTopicHasItsLines() {
        QFETCH(int, topic);
        QFETCH(int, lines);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QString text = qv::to_qstring(qv::build_help_text(static_cast<int16_t>(topic)));
        QVERIFY(text.endsWith(u"\r\n"));
        QVERIFY(!text.endsWith(u"\r\n\r\n"));
        // The text ends with a line end, so the split yields one empty string too many: topic 5
        // gives four parts, and three remain once the last is removed.
        QStringList split = text.split(QStringLiteral("\r\n"));
        split.removeLast();  // after the last line end
        QCOMPARE(split.size(), lines);
        QCOMPARE(split.first(), first);
        QCOMPARE(split.last(), last);
    }

    void aLongLineGoesOnUnderItsOwnIndent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fitting");  // as much as one line holds
        QTest::addColumn<QString>("shown");
        // The width holds five full-width characters. Two go to the indent, so the six kana take
        // two lines of three, and the short second line is left as it is.
        QTest::newRow("indented") << QStringLiteral("　　ああああああ\nいい") << QStringLiteral("　　あああ")
                                  << QStringLiteral("　　あああ\n　　あああ\nいい");
        // Five characters at two to a line give pieces of 2, 2 and 1.
        QTest::newRow("no indent") << QStringLiteral("あいうえお") << QStringLiteral("あい")
                                   << QStringLiteral("あい\nうえ\nお");
        // Two kana fit after the indent, but a break there would put the full stop first on the
        // next line. The break moves back by one, giving one kana, then a kana with the stop, then
        // the last kana.
        QTest::newRow("no line starts with a full stop")
            << QStringLiteral("　　ああ。あ") << QStringLiteral("　　ああ") << QStringLiteral("　　あ\n　　あ。\n　　あ");
        // The indent alone is wider than the page here. Each line still takes one character, so
        // the wrapping gets on and loses nothing.
        QTest::newRow("a page narrower than the indent") << QStringLiteral("　　ああ") << QStringLiteral("　")
                                                         << QStringLiteral("　　あ\n　　あ");
        // The second kana would fit on the first line, but moves down so that the small one does
        // not stand first.
        QTest::newRow("a small kana starts no line")
            << QStringLiteral("　　ああぁ") << QStringLiteral("　　ああ") << QStringLiteral("　　あ\n　　あぁ");
        // The limit is inclusive: a line exactly as wide as the page is not broken.
        QTest::newRow("a line that fits stays whole") << QStringLiteral("　　あああ") << QStringLiteral("　　あああ")
                                                      << QStringLiteral("　　あああ");
    }
    void aLongLineGoesOnUnderItsOwnIndent() {
        QFETCH(QString, text);
        QFETCH(QString, fitting);
        QFETCH(QString, shown);
        // The limit is the measured width of a sample string in the same font, so the rows can be
        // written in characters and need no pixel numbers.
        const QFontMetrics metrics(qv::gothic_font(9));
        QCOMPARE(qv::wrap_help_text(text, metrics, metrics.horizontalAdvance(fitting)), shown);
    }

    void opensOnTheLinkPageWithReturnDisabled() {
        HelpWindow* help = qv::show_help(state);
        QCOMPARE(help->objectName(), QStringLiteral("help"));
        QCOMPARE(help->windowTitle(), QStringLiteral("Quondelvane ～Velkaro's Super HELP System ～"));
        QCOMPARE(help->size(), qv::twips(6150, 4575));
        // The mask must come out as zero, so either button on its own is enough to fail.
        QVERIFY(!(help->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!help->windowIcon().isNull());
        QCOMPARE(help->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Quondelvane Help"));
        QCOMPARE(front_page(help)->objectName(), QStringLiteral("Frame1"));
        // Command2 leads back to the links, so it has nothing to do while they are in front.
        QVERIFY(!button(help, "Command2")->isEnabled());
        // As the default button, Command1 takes an Enter that no link has used; the closing test
        // below relies on this.
        QVERIFY(button(help, "Command1")->isDefault());
        qv_test::verify_labels_fit(help);
        qv_test::verify_centred(help);
    }

    void linksAreRedUnderlinedAndListedAsTheMenus() {
        struct link { const char* name; int topic; int left; int top; };
        // Positions are in twips. Topics 7 to 10 are set further in, 960 against 840, below the
        // link of topic 5, which pushes topic 6 to the bottom. The order on the page is thus not
        // the order of topic numbers.
        const link links[] = {
            {"Label2", 1, 720, 240},   {"Label3", 2, 840, 600},   {"Label4", 3, 840, 960},
            {"Label5", 4, 840, 1320},  {"Label6", 5, 840, 1680},  {"Label9", 7, 960, 2040},
            {"Label10", 8, 960, 2280}, {"Label11", 9, 960, 2520}, {"Label12", 10, 960, 2760},
            {"Label7", 6, 840, 3120},
        };
        HelpWindow* help = qv::show_help(state);
        for (const link& l : links) {
            QLabel* label = help->findChild<QLabel*>(QLatin1String(l.name));
            QVERIFY2(label, l.name);
            QCOMPARE(label->text(), qv::to_qstring(qv::help_link_caption(static_cast<int16_t>(l.topic))));
            QCOMPARE(label->pos(), QPoint(qv::twips(l.left), qv::twips(l.top)));
            // Red, as dark as it takes to read 4.5:1 on the page.
            const QColor red = label->palette().color(QPalette::WindowText);
            QVERIFY(red.red() > 0 && red.green() == 0 && red.blue() == 0);
            // The contrast is taken against the label's own background colour, so a change of
            // either colour can fail this.
            QVERIFY(qv::contrast_ratio(red, label->palette().color(QPalette::Window)) >= qv::min_text_contrast);
            QVERIFY(label->font().underline());
            QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
            // A QLabel left to itself guesses whether its text is rich text; plain text shows a
            // caption character for character.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // Nothing cut off: the whole caption lies on the page.
            QVERIFY(label->geometry().right() < label->parentWidget()->width());
            QVERIFY(label->width() >= label->sizeHint().width());
        }
        // The loop compares captions with help_link_caption and would follow any change made
        // there. This literal holds the caption, spelling included, to a fixed value.
        QCOMPARE(help->findChild<QLabel*>(QStringLiteral("Label10"))->text(), QStringLiteral("Custmizeメニュー"));
    }

    void clickingALinkShowsItsTopicAndEnablesReturn_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("topic");
        // Indexed by topic minus 1. Label8 is not among them because it holds the topic text, so
        // topic 7 belongs to Label9.
        const char* names[] = {"Label2", "Label3", "Label4", "Label5", "Label6",
                               "Label7", "Label9", "Label10", "Label11", "Label12"};
        for (int topic = 1; topic <= 10; ++topic)
            QTest::newRow(names[topic - 1]) << QString::fromLatin1(names[topic - 1]) << topic;
    }
    void clickingALinkShowsItsTopicAndEnablesReturn() {
        QFETCH(QString, link);
        QFETCH(int, topic);
        HelpWindow* help = qv::show_help(state);
        click_link(help, link.toLatin1().constData());
        QCOMPARE(front_page(help)->objectName(), QStringLiteral("Frame2"));
        QCOMPARE(state.help_topic, topic);
        // A long line may be wrapped to the page, so the shown text is compared through the helper
        // and not directly.
        verify_wrapped_as_written(shown_text(help), qv::label_text(qv::build_help_text(static_cast<int16_t>(topic))));
        QVERIFY(button(help, "Command2")->isEnabled());
        qv_test::verify_labels_fit(help);  // the whole topic shows on the page
    }

    // What was added since the manual was written: its own pages, each said to be additions,
    // each reached from a link on its menu's line; the manual's topics stay as written.
    void additionsStandBesideTheirMenusAndShowTheirText_data() {
        // Additions have their own numbers, apart from the manual's topics. Each row names the
        // menu link that the addition stands beside and the commands its text has to mention.
        QTest::addColumn<int>("addition");
        QTest::addColumn<QString>("menu_link");
        QTest::addColumn<QStringList>("named");  // what its text must tell of
        QTest::newRow("Edit") << 1 << "Label4"
                              << QStringList{"「Undo」(Ctrl+Z)", "「Redo」(Ctrl+Y)", "「Select All」(Ctrl+A)",
                                             "「Find」(Ctrl+F)", "「Replace」(Ctrl+H)", "「Find Next」(F3)",
                                             "「Find Previous」(Shift+F3)", "「Make Common」",
                                             "「Make Common with Letters and Digits」"};
        QTest::newRow("Option") << 2 << "Label6"
                                << QStringList{"「Width Guide」", "「Line-Break Rules」", "「Splash at Start」",
                                               "「Mark Machine-Dependent Characters」"};
    }
    void additionsStandBesideTheirMenusAndShowTheirText() {
        QFETCH(int, addition);
        QFETCH(QString, menu_link);
        QFETCH(QStringList, named);
        HelpWindow* help = qv::show_help(state);
        // Tab moves the focus, and QApplication::focusWidget reports it, only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(help));
        const QString name = QStringLiteral("Addition%1").arg(addition);
        QLabel* link = help->findChild<QLabel*>(name);
        QLabel* menu = help->findChild<QLabel*>(menu_link);
        QVERIFY(link && menu);
        QCOMPARE(link->text(), qv::to_qstring(qv::help_addition_caption(addition)));
        // Same height as the menu's link, and starting to the right of its last pixel, so the two
        // share a line without overlapping.
        QCOMPARE(link->y(), menu->y());
        QVERIFY(link->x() > menu->geometry().right());
        QVERIFY(link->geometry().right() < link->parentWidget()->width());
        QCOMPARE(link->palette().color(QPalette::WindowText), menu->palette().color(QPalette::WindowText));
        QVERIFY(link->font().underline());
        // Tab goes from the menu's link to its addition.
        menu->setFocus();
        QTest::keyClick(menu, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), link);

        const QString text = qv::label_text(qv::build_addition_text(addition));
        // The first line must itself say that the page describes something added in this version.
        QVERIFY2(text.section(u'\n', 0, 0).contains(QStringLiteral("この版で追加された")), qPrintable(text));
        for (const QString& command : named) QVERIFY2(text.contains(command), qPrintable(command));
        // A known value set beforehand, so that the check after the page has opened can show that
        // following an addition leaves the topic alone.
        state.help_topic = 2;
        QTest::keyClick(link, Qt::Key_Return);
        QCOMPARE(front_page(help)->objectName(), QStringLiteral("Frame2"));
        verify_wrapped_as_written(shown_text(help), text);
        QVERIFY(button(help, "Command2")->isEnabled());
        qv_test::verify_labels_fit(help);
        QCOMPARE(state.help_topic, 2);  // the manual's topic is not one of these
        QTest::mouseClick(button(help, "Command2"), Qt::LeftButton);
        QCOMPARE(front_page(help)->objectName(), QStringLiteral("Frame1"));
    }

    void tabReachesEveryLinkInItsPlaceAndEnterFollowsIt() {
        HelpWindow* help = qv::show_help(state);
        QVERIFY(QTest::qWaitForWindowActive(help));
        // This is the order from top to bottom on the page, so Label7 comes last although its
        // number is lower.
        const QStringList order = {"Label2", "Label3", "Label4", "Label5", "Label6",
                                   "Label9", "Label10", "Label11", "Label12", "Label7"};
        QStringList reached;
        // The limit of 30 presses ends the loop when some link cannot be reached. It leaves room
        // for stops at the additions and buttons, which the name test passes over.
        for (int i = 0; i < 30 && reached.size() < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QString name = QApplication::focusWidget()->objectName();
            if (name.startsWith(u"Label") && !reached.contains(name)) reached << name;
        }
        // Guards the loop below as well, which has no limit of its own: if Tab had not reached
        // Label5, the test would end here and not go on pressing keys.
        QCOMPARE(reached, order);
        // Back to the fourth link, and Enter there.
        while (QApplication::focusWidget()->objectName() != QLatin1String("Label5"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(front_page(help)->objectName(), QStringLiteral("Frame2"));
        QCOMPARE(state.help_topic, 4);
        QVERIFY(help->isVisible());  // Enter went to the link, not to the default button
    }

    void returnBringsBackTheLinksAndTheNextLinkReplacesTheText() {
        HelpWindow* help = qv::show_help(state);
        click_link(help, "Label3");
        QTest::mouseClick(button(help, "Command2"), Qt::LeftButton);
        QCOMPARE(front_page(help)->objectName(), QStringLiteral("Frame1"));
        QVERIFY(!button(help, "Command2")->isEnabled());
        click_link(help, "Label6");
        // An exact comparison works because this short topic is shown unwrapped. The label's text
        // has plain line feeds and no line end after the last line, unlike the text in the topic
        // table.
        QCOMPARE(shown_text(help), qv::to_qstring(u"*Optionメニュー\n\n　　定型文字，カスタマイズ，フォント，色の設定ができます。"));
    }

    void aPressOutsideTheLinkIsNoClick() {
        HelpWindow* help = qv::show_help(state);
        // The click below uses the right button on the link itself. The topic is cleared first
        // because an earlier test may have left one in the shared state, and a link wrongly
        // followed would then show as 2.
        state.help_topic = 0;
        QLabel* link = help->findChild<QLabel*>(QStringLiteral("Label3"));
        QTest::mouseClick(link, Qt::RightButton);
        QCOMPARE(front_page(help)->objectName(), QStringLiteral("Frame1"));
        QCOMPARE(state.help_topic, 0);
    }

    void choosingHelpAgainKeepsThePageInFront() {
        HelpWindow* help = qv::show_help(state);
        click_link(help, "Label4");
        // A second call returns the window already open, with its page and its buttons as they
        // were.
        QCOMPARE(qv::show_help(state), help);
        QCOMPARE(front_page(help)->objectName(), QStringLiteral("Frame2"));
        QVERIFY(button(help, "Command2")->isEnabled());
    }

    void closeDiscardsTheWindowAndTheNextOpeningStartsOnTheLinks_data() {
        QTest::addColumn<bool>("by_enter");
        QTest::newRow("Close clicked") << false;
        QTest::newRow("Enter pressed") << true;
    }
    void closeDiscardsTheWindowAndTheNextOpeningStartsOnTheLinks() {
        QFETCH(bool, by_enter);
        // A QPointer turns null when its object is destroyed, which is how the test can tell
        // deletion from mere hiding.
        QPointer<HelpWindow> help = qv::show_help(state);
        click_link(help, "Label5");
        // The key is sent to the window and not to a link, so it acts on the default button.
        if (by_enter) QTest::keyClick(help, Qt::Key_Return);
        else QTest::mouseClick(button(help, "Command1"), Qt::LeftButton);
        QVERIFY(!help->isVisible());
        // Closing hides the window at once but leaves its deletion to a posted event, which has to
        // be delivered before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(help.isNull());
        QCOMPARE(state.help_topic, 4);  // kept when the window closes
        HelpWindow* again = qv::show_help(state);
        QCOMPARE(front_page(again)->objectName(), QStringLiteral("Frame1"));
        QVERIFY(!button(again, "Command2")->isEnabled());
    }

    void versionOpensTheAboutBox() {
        HelpWindow* help = qv::show_help(state);
        QTest::mouseClick(button(help, "Command3"), Qt::LeftButton);
        QWidget* box = open_window("Thanks");
        QVERIFY(box);
        // Searched from the box, because the help window has a Label2 of its own.
        QCOMPARE(box->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Version 2.00"));
        QVERIFY(help->isVisible());
    }

    void doubleClickOnEitherPictureOpensTheCredits_data() {
        QTest::addColumn<QString>("picture");
        QTest::newRow("link page") << QStringLiteral("Image1");
        QTest::newRow("text page") << QStringLiteral("Image2");
    }
    void doubleClickOnEitherPictureOpensTheCredits() {
        QFETCH(QString, picture);
        HelpWindow* help = qv::show_help(state);
        // Image2 lies on the text page and is not visible until a topic has been opened.
        if (picture == QLatin1String("Image2")) click_link(help, "Label2");
        QLabel* image = help->findChild<QLabel*>(picture);
        QVERIFY(image->isVisible());
        QCOMPARE(image->pixmap().size(), QSize(32, 32));
        QTest::mouseClick(image, Qt::LeftButton);
        // Checked before the double click, since afterwards an open credits window would not show
        // which of the two had opened it.
        QVERIFY(!open_window("version"));  // a single click does nothing
        QTest::mouseDClick(image, Qt::LeftButton);
        QVERIFY(open_window("version"));
    }
};

// Supplies a main that creates the QApplication and runs the tests. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
