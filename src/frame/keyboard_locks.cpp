#include "frame/keyboard_locks.h"

#include <QGuiApplication>

#include "platform/keyboard_lamps.h"

#ifdef QV_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace qv {

namespace {

// NOTE: Qt tells no lock state, and under Wayland only the window that has the keyboard hears
// it from the compositor, inside Qt's plugin; the keyboards' own lamps are the way left.
keyboard_locks read_lamps() { return {keyboard_lamp("capslock"), keyboard_lamp("kana")}; }

}  // namespace

keyboard_locks read_keyboard_locks() {
#ifdef QV_HAVE_X11
    keyboard_locks locks;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return read_lamps();
    // The keyboard's indicators by name: the lamps the user sees are the state we show.
    auto indicator = [display](const char* name) -> std::optional<bool> {
        Atom atom = XInternAtom(display, name, True);
        if (atom == None) return std::nullopt;
        int index = 0;
        Bool on = False;
        if (!XkbGetNamedIndicator(display, atom, &index, &on, nullptr, nullptr)) return std::nullopt;
        return on == True;
    };
    locks.caps = indicator("Caps Lock");
    locks.kana = indicator("Kana");
    return locks;
#else
    return read_lamps();
#endif
}

}  // namespace qv
