// Feedback while a command does work that can take long (loading a picture, building the model):
// from its start the wait cursor shows, and what a dialog that just closed uncovered of the
// windows is repainted first, so that no frozen picture of the dialog stays on screen. The
// cursor goes back when the scope ends, after the command has put its frame on screen.
#pragma once

class TLongWork {
public:
    TLongWork();
    ~TLongWork();
    TLongWork(const TLongWork&) = delete;
    TLongWork& operator=(const TLongWork&) = delete;
};
