// Vorrin 3D: turns a line of text or a picture into a relief of coloured blocks.
#include "app/Main.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Globals.h"
#include "app/Startup.h"
#include "render/GLAvailability.h"

#include <QMessageBox>
#include <cstdio>

int main(int argc, char** argv) {
    // Help and version need no display.
    if (const auto asked = HelpOrVersionAsked(argc, argv); asked != TCommandLine::Run)
        return AnswerOnTerminal({asked, {}, {}});
    TApplication app(argc, argv);
    const TCommandLine line = ParseCommandLine(app.arguments());
    if (line.action != TCommandLine::Run)
        return AnswerOnTerminal(line);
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
        OpenPictureWhenShown(line.pictureFile);
    const int result = app.exec();
    DestroyWindows();
    return result;
}
