// Vorrin 3D: turns a line of text or a picture into a relief of coloured blocks.
#include "app/Application.h"
#include "app/Globals.h"
#include "app/Main.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    CreateWindows();
    MainForm->show();
    const int result = app.exec();
    DestroyWindows();
    return result;
}
