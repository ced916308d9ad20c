// The icon of the two tool windows (General control and Fog): a pair of pliers crossed with a
// hammer, drawn by the program.
#pragma once

#include <QIcon>

QIcon ToolWindowIcon();
