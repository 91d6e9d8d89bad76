/*
 * Shows the manual in a dialog of two stacked pages, one with links and one with a label for the
 * chosen text. The link labels carry their topic or addition number as a dynamic property, and the
 * window filters their events, so a click or key press ends in choose_topic or choose_addition.
 * Both pass their text to show_text, which wraps it, shrinks the font where needed and turns to
 * the text page; return_to_links turns back. The Return button is enabled just while the text page
 * is in front. The rows of the "?" menu, which open this window and two others, stand at the end.
 */
#include "help/help_window.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>

#include "help/about_box.h"
#include "help/credits_window.h"
#include "help/help_text.h"
#include "state/app_state.h"
#include "text/line_break_rules.h"
#include "widgets/accessible_link.h"
#include "widgets/form_controls.h"
#include "widgets/frame_services.h"
#include "widgets/geometry.h"
#include "widgets/gothic_font.h"
#include "widgets/packed_colour.h"
#include "widgets/qt_text.h"
#include "widgets/readable_colours.h"
#include "widgets/show_once.h"
#include "widgets/twips_rect.h"
#include "widgets/window_setup.h"

namespace qv {
namespace {

// A link carries one of these two properties and an icon neither; eventFilter tells them apart by
// which one is set, so a new kind of link needs a property of its own there.
const char topic_property[] = "help_topic";
const char addition_property[] = "help_addition";

// Counts ideographic and ASCII blanks alike; a tab ends the count. A line of blanks alone is all
// indent.
int leading_blanks(const QString& line) {
    int n = 0;
    while (n < line.size() && (line[n] == u'\u3000' || line[n] == u' ')) ++n;
    return n;
}

// A character that may not begin a line under Width's line-break rules stays at the end of the
// line before.
bool closes_phrase(QChar c) { return line_break_class(c.unicode()) == break_class::no_start; }

}  // namespace

// Splits at LF and fills each line greedily, character by character, without looking for word
// ends. With every character one unit wide and a width of 10, two blanks followed by
// "abcdefghijkl" give the two blanks with "abcdefgh", then the two blanks with "ijkl". An empty
// line stays an empty line.
QString wrap_help_text(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList out;
    for (const QString& line : text.split(u'\n')) {
        const QString indent = line.left(leading_blanks(line));
        QString rest = line;
        bool first = true;
        while (true) {
            // On the first pass the indent is still part of rest; after a cut it is gone and has
            // to be put in front again, for measuring as well as for output.
            const QString shown = first ? rest : indent + rest;
            if (metrics.horizontalAdvance(shown) <= width) {
                out << shown;
                break;
            }
            // The longest head that fits, at least one character past the indent, never
            // splitting a surrogate pair.
            const int start = first ? static_cast<int>(indent.size()) : 0;
            const QString lead = first ? QString() : indent;
            // Counting from past the indent makes sure that each pass takes something off rest, so
            // the loop ends. In the example above start is 2 and cut grows from 3 to 10, where an
            // eleventh character would be too wide.
            int cut = start + 1;
            while (cut < rest.size() && metrics.horizontalAdvance(lead + rest.left(cut + 1)) <= width) ++cut;
            if (cut < rest.size() && rest[cut].isLowSurrogate()) --cut;
            while (cut < rest.size() && closes_phrase(rest[cut]) && cut > start + 1) --cut;
            // Stepping back over characters that may not begin a line can land between the halves
            // of another pair, so this is checked again.
            if (cut < rest.size() && rest[cut].isLowSurrogate() && cut > start + 1) --cut;
            if (cut <= start) cut = start + 1;
            out << lead + rest.left(cut);
            rest = rest.mid(cut);
            // A page narrower than the indent itself takes a character a line, then ends.
            if (rest.isEmpty()) break;
            first = false;
        }
    }
    // A text that ends in LF keeps an empty last line here, and show_text counts it in the height.
    return out.join(u'\n');
}

namespace {

// The page has no parent yet; the stacked widget takes ownership when the constructor adds it.
QFrame* make_page(const char* name) {
    auto* page = new QFrame;
    page->setObjectName(QString::fromLatin1(name));
    page->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return page;
}

// Where a topic's link stands on the link page, in twips from the page's corner, and its object
// name.
struct link_place {
    int16_t topic;
    const char* name;
    int left;
    int top;
};

// Indented as the menus are: the Option menu's four items one step further in, "?" last.
constexpr link_place link_places[] = {
    {1, "Label2", 720, 240},   {2, "Label3", 840, 600},   {3, "Label4", 840, 960},
    {4, "Label5", 840, 1320},  {5, "Label6", 840, 1680},  {7, "Label9", 960, 2040},
    {8, "Label10", 960, 2280}, {9, "Label11", 960, 2520}, {10, "Label12", 960, 2760},
    {6, "Label7", 840, 3120},
};

}  // namespace

// The window keeps a reference to state, which must outlive it.
HelpWindow::HelpWindow(app_state& state)
    : QDialog(nullptr, fixed_window_flags), state_(state) {
    set_up_window(this, {"help", 6150, 4575, 9, QStringLiteral("Quondelvane ～Velkaro's Super HELP System ～")});
    // Closing destroys the window; show_help relies on this to build a new one the next time.
    setAttribute(Qt::WA_DeleteOnClose);

    QLabel* title = make_label(this, "Label1", twips_rect(120, 120, 5895, 375));
    QFont title_font = gothic_font(14.25);
    title_font.setUnderline(true);
    title->setFont(title_font);
    title->setAlignment(Qt::AlignCenter);

    QPushButton* close_button = make_button(this, "Command1", QStringLiteral("Close"),
                                            twips_rect(3240, 480, 855, 255));
    // Enter presses Close unless a focused link takes the key first, which eventFilter sees to.
    close_button->setDefault(true);
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    return_ = make_button(this, "Command2", QStringLiteral("Return"), twips_rect(4200, 480, 855, 255));
    connect(return_, &QPushButton::clicked, this, &HelpWindow::return_to_links);
    QPushButton* version = make_button(this, "Command3", QStringLiteral("Version"),
                                       twips_rect(5160, 480, 855, 255));
    connect(version, &QPushButton::clicked, this, [] { show_thanks(); });

    pages_ = new QStackedWidget(this);
    pages_->setGeometry(twips_rect(120, 840, 5895, 3615));
    link_page_ = make_link_page();
    text_page_ = make_text_page();
    pages_->addWidget(link_page_);
    pages_->addWidget(text_page_);

    pages_->setCurrentWidget(link_page_);
    return_->setEnabled(false);
    title->setText(QStringLiteral("Quondelvane Help"));
    fit_text(title);
}

QWidget* HelpWindow::make_link_page() {
    QFrame* page = make_page("Frame1");
    QFont link_font = gothic_font(9.75);
    link_font.setUnderline(true);
    QPalette link_palette = palette();
    // Red as designed, darkened or lightened as far as it takes to read on the window.
    link_palette.setColor(QPalette::WindowText,
                          readable_text_on(to_qcolor(0x000000FF), link_palette.color(QPalette::Window)));
    auto make_link = [&](const char* name, const std::u16string& caption) {
        QLabel* link = make_label(page, name, QRect());
        link->setText(to_qstring(caption));
        link->setAccessibleName(link->text());
        link->setFont(link_font);
        link->setPalette(link_palette);
        link->setCursor(Qt::PointingHandCursor);
        make_accessible_link(link);
        // Tab reaches each link and Enter follows it; the focused one stands on a pale
        // highlight, so that nothing moves.
        link->setFocusPolicy(Qt::StrongFocus);
        // The size follows from text and font, so this comes after both; the place of an
        // addition's link is reckoned from the width set here.
        link->adjustSize();
        link->installEventFilter(this);
        return link;
    };
    // Finds the link of a topic by its number when the additions are placed below.
    QHash<int, QLabel*> topic_links;
    for (const link_place& place : link_places) {
        QLabel* link = make_link(place.name, help_link_caption(place.topic));
        link->setProperty(topic_property, place.topic);
        link->move(twips(place.left), twips(place.top));
        topic_links.insert(place.topic, link);
    }
    // An addition's link stands on the line of its menu's link, after it, and Tab reaches it
    // next.
    for (int addition = 1; addition <= help_addition_count; ++addition) {
        // The topic named here must have an entry in link_places: value() gives null for a missing
        // one, and beside is used unchecked.
        QLabel* beside = topic_links.value(help_addition_beside(addition));
        // Held in a variable because constData() points into it during the call.
        const QByteArray name = "Addition" + QByteArray::number(addition);
        QLabel* link = make_link(name.constData(), help_addition_caption(addition));
        link->setProperty(addition_property, addition);
        // QRect::right() is the last column inside the label, hence the 1: a label at 50 that is
        // 100 wide has right() 149, and the gap begins at 150.
        link->move(beside->geometry().right() + 1 + twips(240), beside->y());
        // Without this, Tab would follow the order of creation and come to the additions after all
        // the topics.
        setTabOrder(beside, link);
    }
    // Filtered like the links, but for the double click that opens the credits.
    make_icon_picture(page, "Image1", twips_rect(5280, 3000, 480, 480))->installEventFilter(this);
    return page;
}

QWidget* HelpWindow::make_text_page() {
    QFrame* page = make_page("Frame2");
    text_ = make_label(page, "Label8", twips_rect(120, 240, 5655, 3255));
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The icon lies inside the text label's lower right corner. Made after the label, it stands on
    // top and receives the double click.
    make_icon_picture(page, "Image2", twips_rect(5280, 3000, 480, 480))->installEventFilter(this);
    return page;
}

void HelpWindow::choose_topic(int16_t help_topic) {
    // Kept in the shared state, so the choice outlives this window.
    state_.help_topic = help_topic;
    show_text(label_text(build_help_text(state_.help_topic)));
}

void HelpWindow::choose_addition(int addition) { show_text(label_text(build_addition_text(addition))); }

// Starts from the window's own font each time, so the smaller size of a long text does not carry
// over to the next one.
void HelpWindow::show_text(const QString& text) {
    pages_->setCurrentWidget(text_page_);
    // The lines break where they are written; a line too long for the page goes on under its
    // own indent, not at the margin, and the font steps down only when the page runs out.
    QFont font = this->font();
    const QRect page = text_->contentsRect();
    QString shown;
    while (true) {
        const QFontMetrics metrics(font);
        // Wrapped anew for each size, since a smaller font gets more characters on a line and may
        // need fewer lines.
        shown = wrap_help_text(text, metrics, page.width());
        const auto lines = shown.count(u'\n') + 1;
        // At 6 points the loop ends even if the text is still too tall; from 9 points that is at
        // most 12 steps of 0.25. A font sized in pixels reports -1 and ends it at once.
        if (metrics.height() * lines <= page.height() + metrics.leading() || font.pointSizeF() <= 6.0) break;
        font.setPointSizeF(font.pointSizeF() - 0.25);
    }
    // The label must have the very font the breaks were measured with.
    text_->setFont(font);
    text_->setText(shown);
    return_->setEnabled(true);
}

void HelpWindow::return_to_links() {
    pages_->setCurrentWidget(link_page_);
    return_->setEnabled(false);
}

// Sees the events of the links and icons before they do. Returning true keeps an event from its
// widget; the rest goes on to QDialog's filter.
bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick && widget->objectName().startsWith(u"Image")) {
        show_credits(state_);
        return true;
    }
    // A property that was never set comes back as an invalid QVariant.
    const QVariant topic = widget->property(topic_property);
    const QVariant addition = widget->property(addition_property);
    const bool is_link = topic.isValid() || addition.isValid();
    const auto follow = [&] {
        if (topic.isValid())
            choose_topic(static_cast<int16_t>(topic.toInt()));
        else
            choose_addition(addition.toInt());
    };
    if (is_link && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        if (event->type() == QEvent::FocusIn) {
            QPalette focused = widget->palette();
            focused.setColor(QPalette::Window, palette().color(QPalette::Highlight).lighter(180));
            widget->setPalette(focused);
        }
        // On losing focus the highlight colour stays in the palette but is no longer painted. The
        // event itself goes on to the label.
        widget->setAutoFillBackground(event->type() == QEvent::FocusIn);
    }
    if (event->type() == QEvent::KeyPress && is_link) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            // Taken here, the key does not reach the dialog, where Enter would press the default
            // button and close the window.
            follow();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && is_link) {
        // A click is a press and a release on the same link, as with a button.
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Qt sends the release to the widget that took the press, so a release outside the label
        // means the pointer was dragged away, and nothing is followed.
        if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) {
            follow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

HelpWindow* show_help(app_state& state) {
    // The QPointer turns null by itself when the closed window is deleted. While a window is open,
    // it keeps the state it was built with.
    static QPointer<HelpWindow> window;
    return show_once(window, [&state] { return new HelpWindow(state); });
}

namespace {

// The other rows point to this one through .in, which puts them in its menu.
constexpr menu_row menu_hatena{.name = "menu_hatena", .caption = "&?", .kind = row_kind::menu};
constexpr menu_row menu_help{.name = "menu_help", .caption = "Help(&H)", .in = &menu_hatena,
                             .handler = [](frame_services& f, bool) { show_help(f.state()); }};
constexpr menu_row bar04{.name = "bar04", .kind = row_kind::bar, .in = &menu_hatena};
// Names and captions cross over: menu_thanks is captioned Version, and menu_version is captioned
// Thanks.
constexpr menu_row menu_thanks{.name = "menu_thanks", .caption = "Version(&V)", .in = &menu_hatena,
                               .handler = [](frame_services&, bool) { show_thanks(); }};
constexpr menu_row menu_version{.name = "menu_version", .caption = "Thanks...(&T)", .in = &menu_hatena,
                                .handler = [](frame_services& f, bool) { show_credits(f.state()); }};

}  // namespace

menu_rows help_menu_rows() {
    static constexpr const menu_row* rows[] = {&menu_hatena, &menu_help, &bar04, &menu_thanks, &menu_version};
    return rows;
}

}  // namespace qv
