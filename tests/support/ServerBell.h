// Counts the bells that the X server rings, through a connection of its own, so that a test sees
// the beeps the program gives as the user would hear them.
#pragma once

#include <memory>

class TServerBellWatch {
public:
    TServerBellWatch();
    ~TServerBellWatch();
    TServerBellWatch(const TServerBellWatch&) = delete;
    TServerBellWatch& operator=(const TServerBellWatch&) = delete;

    // False when the display cannot be watched (no display, no keyboard extension).
    bool Watching() const;

    // The bells rung since the last call, once the server has handled all that this program
    // asked of it so far.
    int Rings();

private:
    struct TState;
    std::unique_ptr<TState> F;
};
