/*
 * Turns the program's arguments into an action and carries out those that end on the terminal.
 * HelpOrVersionAsked scans the raw arguments and needs no application object, while
 * ParseCommandLine reads the list Qt has left; both test with IsHelp and IsVersion, so they agree
 * on the spellings. AnswerOnTerminal supplies the exit status, and OpenPictureWhenShown hands a
 * file name to MainForm through the event loop.
 */
#include "app/CommandLine.h"

#include "app/Application.h"
#include "app/Globals.h"
#include "app/Main.h"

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

bool IsHelp(const QString& a) {
    return a == QLatin1String("-h") || a == QLatin1String("--help");
}
bool IsVersion(const QString& a) {
    return a == QLatin1String("-v") || a == QLatin1String("--version");
}
} // namespace

TCommandLine ParseCommandLine(const QStringList& arguments) {
    TCommandLine line;
    QStringList files;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // A lone "-" counts as a file name, and after "--" so does everything else: "-- -v" names
        // a file called "-v".
        if (optionsEnded || a == QLatin1String("-") || !a.startsWith(QLatin1Char('-'))) {
            files << a;
        } else if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (IsHelp(a)) {
            // Returning at once lets the first deciding argument win: "--help --bad" gives Help,
            // "--bad --help" a usage error.
            return {TCommandLine::Help, {}, {}};
        } else if (IsVersion(a)) {
            return {TCommandLine::Version, {}, {}};
        } else {
            return {TCommandLine::UsageError, {}, QStringLiteral("unknown option '%1'").arg(a)};
        }
    }
    // Counted only after the loop, so a help request behind two file names is still answered.
    if (files.size() > 1)
        return {
            TCommandLine::UsageError, {}, QStringLiteral("only one picture file can be opened")};
    if (!files.isEmpty())
        line.pictureFile = files.front();
    return line;
}

// Unknown options are passed over, since argv still holds the ones meant for Qt.
TCommandLine::Action HelpOrVersionAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--"))
            break;
        if (IsHelp(a))
            return TCommandLine::Help;
        if (IsVersion(a))
            return TCommandLine::Version;
    }
    return TCommandLine::Run;
}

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
    const QString name = QFileInfo(fileName).absoluteFilePath();
    // The name is captured by value because the call runs after this function has returned.
    // Guarded sits inside the lambda so that an error is caught there and does not escape into the
    // event loop.
    auto open = [name] { Guarded([&] { MainForm->OpenPictureFile(name); }); };
    // Queued, so that the start-up of the windows is complete. The model build makes the
    // surface's GL context on first use, which it can once the window has been shown.
    QTimer::singleShot(0, MainForm, open);
}
