// Watches the cursor that the X server shows, through a connection of its own: every change of
// the displayed cursor, in the order the server made them.
#pragma once

#include <QList>
#include <memory>

class TServerCursorWatch {
public:
    TServerCursorWatch();
    ~TServerCursorWatch();
    TServerCursorWatch(const TServerCursorWatch&) = delete;
    TServerCursorWatch& operator=(const TServerCursorWatch&) = delete;

    // False when the display cannot be watched (no display, no XFixes extension).
    bool Watching() const;

    struct TChange {
        unsigned long Serial; // the cursor shown from then on
        unsigned long Time;   // the server's time of the change, in milliseconds
    };
    // The changes since the last call, once the server has handled everything asked so far.
    QList<TChange> Changes();

    // The serial of the cursor shown now.
    unsigned long Current();

private:
    struct TState;
    std::unique_ptr<TState> F;
};
