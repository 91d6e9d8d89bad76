#pragma once
// The built-in manual: a page of ten links, and beside two of them the links to what was added
// since; and a page with the chosen topic's text.
#include <QDialog>
#include <QString>

#include <cstdint>

#include "widgets/menu_item.h"

class QFontMetrics;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace qv {

struct app_state;

// Object name "help".
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(app_state& state);

    // What a click on a link label does: the text page comes to the front with the topic's text.
    void choose_topic(int16_t help_topic);
    // What a click on an addition's link does: the same, with the addition's text; `help_topic`
    // stays as it was.
    void choose_addition(int addition);
    // What "Return" does: the link page comes back to the front.
    void return_to_links();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* make_link_page();
    QWidget* make_text_page();
    void show_text(const QString& text);

    app_state& state_;
    QStackedWidget* pages_ = nullptr;
    QWidget* link_page_ = nullptr;
    QWidget* text_page_ = nullptr;
    QLabel* text_ = nullptr;
    QPushButton* return_ = nullptr;
};

// The topic text as the page shows it: each line as written, a line wider than width going on in
// further lines under its own leading blanks.
QString wrap_help_text(const QString& text, const QFontMetrics& metrics, int width);

// Opens the help window, or brings it to the front as it stands when it is open already.
HelpWindow* show_help(app_state& state);

// The "?" menu's rows (Help, Version, Thanks), for the frame's menu bar.
menu_rows help_menu_rows();

}  // namespace qv
