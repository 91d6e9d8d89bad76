#include "frame/least_width.h"

#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMenuBar>

#include "frame/mdi_main.h"
#include "frame/status_bar.h"

#include <algorithm>

namespace qv {

namespace {

// NOTE: the frame's layout takes its least width from the workspace and the status bar, never
// from the menu bar, which would rather fold its titles away; and it learns the status bar's
// only once the bar is shown, after the frame was centred by its width. The workspace asks for
// both.
class menu_width_keeper : public QObject {
public:
    explicit menu_width_keeper(MDImain& frame) : QObject(&frame), frame_(frame) {
        // Measured, menu bar and panels, in the style and font they are shown in: the frame is
        // centred by its width before it is shown.
        frame.ensurePolished();
        frame.menuBar()->installEventFilter(this);
        follow();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::ActionAdded:
        case QEvent::ActionChanged:
        case QEvent::ActionRemoved:
            follow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void follow() {
        frame_.workspace()->setMinimumWidth(std::max(frame_.menuBar()->sizeHint().width(), frame_.status()->least_width()));
        // At once, not at the next layout pass: the frame may be about to be centred.
        if (QLayout* layout = frame_.layout()) layout->activate();
    }

    MDImain& frame_;
};

}  // namespace

void keep_menu_titles_in_view(MDImain& frame) { new menu_width_keeper(frame); }

}  // namespace qv
