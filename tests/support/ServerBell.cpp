/*
 * Asks the X server for bell events on a second connection, where they queue up until Rings drains
 * and counts them. Without that connection the watch stays inert and Rings returns 0.
 */
#include "support/ServerBell.h"

#include <QGuiApplication>
#include <X11/XKBlib.h>
#include <xcb/xcb.h>

struct TServerBellWatch::TState {
    Display* display = nullptr;
    int eventBase = 0;
};

TServerBellWatch::TServerBellWatch() : F(std::make_unique<TState>()) {
    int major = XkbMajorVersion, minor = XkbMinorVersion, error = 0, reason = 0;
    F->display = XkbOpenDisplay(nullptr, &F->eventBase, &error, &major, &minor, &reason);
    if (!F->display)
        return;
    XkbSelectEvents(F->display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    // The server has taken the request once this returns, so bells rung after construction are
    // counted.
    XSync(F->display, False);
}

TServerBellWatch::~TServerBellWatch() {
    if (F->display)
        XCloseDisplay(F->display);
}

bool TServerBellWatch::Watching() const {
    return F->display != nullptr;
}

int TServerBellWatch::Rings() {
    if (!F->display)
        return 0;
    // A round trip on the program's own connection: its bells have reached the server.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (xcb_connection_t* connection = x11->connection())
            free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // Brings events the server has already sent into the local queue, which the loop then empties.
    XSync(F->display, False);
    int rings = 0;
    while (XPending(F->display)) {
        XEvent event;
        XNextEvent(F->display, &event);
        // Xkb reports all its events under one event code; xkb_type tells the bells apart.
        if (event.type == F->eventBase &&
            reinterpret_cast<const XkbAnyEvent&>(event).xkb_type == XkbBellNotify)
            ++rings;
    }
    return rings;
}
