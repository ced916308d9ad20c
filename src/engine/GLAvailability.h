// Whether this display can give the program an OpenGL context at all (remote displays without
// GLX, broken drivers and displays of few colours cannot), asked before any window is shown.
#pragma once

#include <QString>

// Empty when an OpenGL context can be made and made current; otherwise the reason, in words
// for the user.
QString OpenGLUnavailableReason();
