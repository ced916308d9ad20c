// Vorrin 3D: turns a line of text or a picture into a relief of coloured blocks.
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Globals.h"
#include "app/Main.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
    // Help and version need no display.
    if (const auto asked = HelpOrVersionAsked(argc, argv); asked != TCommandLine::Run)
        return AnswerOnTerminal({asked, {}, {}});
    TApplication app(argc, argv);
    const TCommandLine line = ParseCommandLine(app.arguments());
    if (line.action != TCommandLine::Run)
        return AnswerOnTerminal(line);
    CreateWindows();
    MainForm->show();
    if (!line.pictureFile.isEmpty())
        OpenPictureWhenShown(line.pictureFile);
    const int result = app.exec();
    DestroyWindows();
    return result;
}
