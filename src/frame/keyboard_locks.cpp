/*
 * Asks the X server, over Qt's own display connection, whether the Caps Lock and Kana lamps are
 * lit; without X11 both values stay empty.
 */
#include "frame/keyboard_locks.h"

#include <QGuiApplication>

#ifdef QV_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace qv {

keyboard_locks read_keyboard_locks() {
    keyboard_locks locks;
#ifdef QV_HAVE_X11
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return locks;
    // The keyboard's indicators by name: the lamps the user sees are the state we show.
    auto indicator = [display](const char* name) -> std::optional<bool> {
        // With True as the last argument an unknown name is not created on the server, so None
        // means no such lamp: unknown, not off.
        Atom atom = XInternAtom(display, name, True);
        if (atom == None) return std::nullopt;
        int index = 0;
        Bool on = False;
        if (!XkbGetNamedIndicator(display, atom, &index, &on, nullptr, nullptr)) return std::nullopt;
        return on == True;
    };
    locks.caps = indicator("Caps Lock");
    locks.kana = indicator("Kana");
#endif
    return locks;
}

}  // namespace qv
