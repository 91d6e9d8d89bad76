#pragma once
// Windows that exist once: shown again, an open one comes to the front.
#include <QPointer>

#include "widgets/geometry.h"

namespace qv {

// Shows the window in slot, or a fresh one from make() when none is open; an open one only
// comes to the front, as it stands.
template <class Window, class Make>
Window* show_once(QPointer<Window>& slot, Make make) {
    // A closed window lingers until its deferred deletion; it is never shown again.
    if (!slot || !slot->isVisible()) slot = make();
    bring_to_front(slot);
    return slot;
}

// The window in slot while it is open, else nothing.
template <class Window>
Window* open_dialog(const QPointer<Window>& slot) {
    return slot && slot->isVisible() ? slot.data() : nullptr;
}

}  // namespace qv
