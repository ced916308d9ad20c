// vorrin3d-export from its arguments to its exit status: 0 done, 1 an error (the program's
// message on standard error, no output written), 2 a usage error. Needs a QGuiApplication.
#pragma once

#include <QStringList>

int RunExportTool(const QStringList& arguments);
