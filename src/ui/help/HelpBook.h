// Where the help window finds its book: in the folder the program was started in, or else in
// the copy installed beside the program (<prefix>/share/vorrin3d/VorrinHelp).
#pragma once

#include <QString>

// The start page of the book. The start-up folder's book comes first, and its location is also
// the answer when neither book is there (the viewer then shows its page for a missing file).
// programDir is the executable's folder; empty means the running program's.
QString HelpBookLocation(const QString& startDir, const QString& programDir = QString());
