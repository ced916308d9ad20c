/*
 * Selects cursor change events on the root window over a separate connection; they queue there
 * until Changes drains them, while Current asks the server directly. A null display marks a watch
 * that could not start, and the methods then return empty results.
 */
#include "support/ServerCursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

struct TServerCursorWatch::TState {
    Display* display = nullptr;
    int eventBase = 0;
};

TServerCursorWatch::TServerCursorWatch() : F(std::make_unique<TState>()) {
    F->display = XOpenDisplay(nullptr);
    int errorBase = 0;
    // Closing and clearing the display here lets the other methods test one pointer for both kinds
    // of failure.
    if (F->display && !XFixesQueryExtension(F->display, &F->eventBase, &errorBase)) {
        XCloseDisplay(F->display);
        F->display = nullptr;
    }
    if (!F->display)
        return;
    XFixesSelectCursorInput(F->display, DefaultRootWindow(F->display),
                            XFixesDisplayCursorNotifyMask);
    XSync(F->display, False);
}

TServerCursorWatch::~TServerCursorWatch() {
    if (F->display)
        XCloseDisplay(F->display);
}

bool TServerCursorWatch::Watching() const {
    return F->display != nullptr;
}

QList<TServerCursorWatch::TChange> TServerCursorWatch::Changes() {
    QList<TChange> changes;
    if (!F->display)
        return changes;
    XSync(F->display, False);
    while (XPending(F->display)) {
        XEvent event;
        XNextEvent(F->display, &event);
        // Extension event codes are assigned by the server at run time, hence the offset from
        // eventBase.
        if (event.type == F->eventBase + XFixesCursorNotify) {
            const auto& notify = reinterpret_cast<const XFixesCursorNotifyEvent&>(event);
            changes.append({notify.cursor_serial, notify.timestamp});
        }
    }
    return changes;
}

unsigned long TServerCursorWatch::Current() {
    if (!F->display)
        return 0;
    XFixesCursorImage* image = XFixesGetCursorImage(F->display);
    if (!image)
        return 0;
    // The serial is copied out first because the image is freed next.
    const unsigned long serial = image->cursor_serial;
    XFree(image);
    return serial;
}
