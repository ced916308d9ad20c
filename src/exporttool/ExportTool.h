// vorrin3d-export from its arguments to its exit status: 0 done, 1 an error (the program's
// message on standard error, no output written), 2 a usage error. Needs a QGuiApplication.
#pragma once

#include <QByteArrayList>

// The arguments (without the program name) as the system gives them: a file name keeps its own
// bytes, so that a name that is not valid UTF-8 opens too.
int RunExportTool(const QByteArrayList& arguments);
