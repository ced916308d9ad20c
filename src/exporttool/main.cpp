// vorrin3d-export: draws a text or a picture as a relief, headless, to a picture file or a
// turntable GIF.
#include "base/FontSubstitutes.h"
#include "exporttool/ExportTool.h"

#include <QGuiApplication>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>

namespace {
// Qt's own notes (a missing runtime folder, a substituted font) are not the tool's messages:
// standard error carries only the tool's errors and progress.
void QuietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Under an address-space limit (ulimit -v) the memory check reckons with the room left under
// it. The C library would otherwise reserve 64 MB of address space for every thread that finds
// the allocator busy (the GL driver's threads do, more of them on a loaded machine), so the room
// would depend on timing, and the driver could fail an allocation that it does not survive.
// Two arenas keep the room what the check reckons; without a limit nothing changes.
void KeepAddressRoomPredictable() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        mallopt(M_ARENA_MAX, 2);
}
} // namespace

int main(int argc, char** argv) {
    KeepAddressRoomPredictable(); // before any thread starts
    qInstallMessageHandler(QuietQtNotes);
    // The arguments are the tool's alone: the application object sees none of them, so that
    // it takes none away ("-platform", "-reverse", ...).
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    // The tool opens no window: fonts and pictures need a GUI application, a display never.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    QGuiApplication app(appArgc, argv);
    InsertFontSubstitutes();
    return RunExportTool(arguments);
}
