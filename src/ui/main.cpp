// Vorrin 3D: turns a line of text or a picture into a relief of coloured blocks.
#include "ui/mainform/MainForm.h"
#include "ui/shell/Application.h"
#include "ui/shell/CommandLine.h"
#include "ui/shell/Globals.h"
#include "ui/shell/Startup.h"
#include "engine/GLAvailability.h"

#include <QMessageBox>
#include <cstdio>

int main(int argc, char** argv) {
    // The arguments are checked before anything needs a display: help, version and mistakes
    // are told on the terminal with a display or without one.
    const TCommandLine line = ParseCommandLine(RawArguments(argc, argv));
    if (line.action != TCommandLine::Run)
        return AnswerOnTerminal(line);
    TDisplayProbe display(line);
    if (!display.Reason().isEmpty()) {
        std::fprintf(stderr, "vorrin3d: %s\n", qPrintable(display.Reason()));
        return 1;
    }
    TApplication app(argc, argv);
    display.Release(); // the application holds its own connection now
    // Without OpenGL nothing can be drawn: say why and stop, before any window would fail.
    if (const QString reason = OpenGLUnavailableReason(); !reason.isEmpty()) {
        std::fprintf(stderr, "vorrin3d: %s\n", qPrintable(reason));
        QMessageBox::critical(nullptr, QStringLiteral("Vorrin 3D"),
                              reason + QStringLiteral("\n\nThe program cannot start."));
        return 1;
    }
    CreateWindows();
    MainForm->show();
    if (!line.pictureFile.isEmpty())
        OpenArgumentWhenShown(line.pictureFile);
    const int result = app.exec();
    DestroyWindows();
    return result;
}
