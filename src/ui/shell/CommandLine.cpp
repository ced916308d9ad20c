/*
 * Turns the program's arguments into a TCommandLine, answers help, version and usage errors on the
 * terminal, and hands a picture named there to the main window. Arguments stay raw bytes through
 * the parsing, so a file name is turned into a QString only where that loses nothing. The two
 * opening functions merely queue their work: MainForm must exist when they are called, and the
 * picture opens once the event loop runs.
 */
#include "ui/shell/CommandLine.h"

#include "ui/shell/Application.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "base/NativeFileName.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

namespace {
const char kHelp[] =
    "Usage: vorrin3d [OPTION]... [FILE]\n"
    "Turn a line of text or a picture into a 3D relief of coloured blocks.\n"
    "\n"
    "FILE, a BMP, JPEG or GIF picture, is opened at start-up as File > Open opens it.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n"
    "  --             take what follows as the file name, even if it starts with '-'\n"
    "\n"
    "The X11 options of Qt (-display, -geometry, ...) are accepted as well.\n";

bool IsHelp(const QByteArray& a) {
    return a == "-h" || a == "--help";
}
bool IsVersion(const QByteArray& a) {
    return a == "-v" || a == "--version";
}

// Qt's own options, which the application object takes from the arguments: those followed by a
// value, and those alone. Qt reads "--name" as "-name".
const char* const kQtOptionsWithValue[] = {
    "-display", "-geometry", "-platform", "-platformpluginpath", "-platformtheme", "-plugin",
    "-style", "-stylesheet", "-session", "-qwindowgeometry", "-qwindowtitle", "-qwindowicon",
    "-title", "-icon", "-name", "-visual"};
const char* const kQtFlags[] = {"-reverse", "-sync", "-nograb", "-dograb", "-testability",
                                "-widgetcount"};
// And those that carry their value after '='.
const char* const kQtOptionsWithJoinedValue[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

// Takes off one dash only: "--display" becomes "-display", while "---display" becomes "--display"
// and matches no option.
QByteArray AsQtOption(const QByteArray& a) {
    return a.startsWith("--") ? a.mid(1) : a;
}
bool TakesValue(const QByteArray& option) {
    for (const char* o : kQtOptionsWithValue)
        if (option == o)
            return true;
    return false;
}
bool IsQtFlag(const QByteArray& option) {
    for (const char* o : kQtFlags)
        if (option == o)
            return true;
    // A prefix match, so "-style=fusion" passes here as one argument, while "-style fusion" is
    // matched by TakesValue() and uses up two.
    for (const char* o : kQtOptionsWithJoinedValue)
        if (option.startsWith(o))
            return true;
    return false;
}

TCommandLine UsageError(const QString& error) {
    TCommandLine line;
    line.action = TCommandLine::UsageError;
    line.error = error;
    return line;
}
TCommandLine Answer(TCommandLine::Action action) {
    TCommandLine line;
    line.action = action;
    return line;
}
} // namespace

// Copies the bytes, so the list stays whole when the application object later removes its own
// options from argv.
QByteArrayList RawArguments(int argc, char** argv) {
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

TCommandLine ParseCommandLine(const QByteArrayList& arguments) {
    // Help and version answer wherever they stand before "--", whatever else is wrong.
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
        if (IsHelp(arguments[i]))
            return Answer(TCommandLine::Help);
        if (IsVersion(arguments[i]))
            return Answer(TCommandLine::Version);
    }
    TCommandLine line;
    QByteArrayList files;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray& a = arguments[i];
        const QByteArray qt = AsQtOption(a);
        if (optionsEnded || a == "-" || !a.startsWith('-')) {
            files << a;
        } else if (a == "--") {
            optionsEnded = true;
        } else if (TakesValue(qt) && i + 1 < arguments.size()) {
            const QByteArray& value = arguments[++i];
            if (qt == "-display")
                line.display = value;
            else if (qt == "-platform")
                line.platform = value;
        } else if (!IsQtFlag(qt)) {
            return UsageError(QStringLiteral("unknown option '%1'").arg(ShownFileName(a)));
        }
    }
    // Counted after the loop, so an unknown option is reported before a surplus file.
    if (files.size() > 1)
        return UsageError(QStringLiteral("only one picture file can be opened"));
    if (!files.isEmpty())
        line.pictureFile = files.front();
    return line;
}

// Returns the exit status: 2 for a usage error, otherwise 0. For Run it prints nothing.
int AnswerOnTerminal(const TCommandLine& line) {
    switch (line.action) {
    case TCommandLine::Help:
        std::fputs(kHelp, stdout);
        return 0;
    case TCommandLine::Version:
        std::printf("vorrin3d %s\n", VORRIN_VERSION);
        return 0;
    case TCommandLine::UsageError:
        std::fprintf(stderr, "vorrin3d: %s\nTry 'vorrin3d --help' for more information.\n",
                     line.error.toLocal8Bit().constData());
        return 2;
    case TCommandLine::Run:
        break;
    }
    return 0;
}

void OpenPictureWhenShown(const QString& fileName) {
    // Made absolute now, so a change of the working directory before the queued call cannot
    // redirect it.
    const QString name = QFileInfo(fileName).absoluteFilePath();
    // The outer lambda holds its own copy of the name because it runs after this function has
    // returned; the inner one may refer to it, as Guarded() runs it at once.
    auto open = [name] { Guarded([&] { MainForm->OpenPictureFile(name); }); };
    // Queued, so that the start-up of the windows is complete. The model build makes the
    // surface's GL context on first use, which it can once the window has been shown.
    QTimer::singleShot(0, MainForm, open);
}

void OpenArgumentWhenShown(const QByteArray& fileName) {
    if (NameSurvivesAsQString(fileName)) {
        OpenPictureWhenShown(QFile::decodeName(fileName));
        return;
    }
    const QByteArray name = AbsoluteNativeFileName(fileName);
    auto open = [name] { Guarded([&] { MainForm->OpenNativePictureFile(name); }); };
    // With MainForm as the context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, MainForm, open);
}
