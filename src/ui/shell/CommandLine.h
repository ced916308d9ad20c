// The program's command line: an optional picture file, opened once the main window is up as
// Open opens a chosen file, and --help and --version for the terminal. It is read from the raw
// arguments before the application object exists, so that a mistake is told without a display.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

struct TCommandLine {
    enum Action { Run, Help, Version, UsageError };
    Action action = Run;
    QByteArray pictureFile; // the argument's own bytes, which need not be UTF-8; empty when none
    QString error;          // what was wrong, for UsageError
    QByteArray display;     // the value of Qt's -display, when given
    QByteArray platform;    // the value of Qt's -platform, when given
};

// The arguments as the system gives them.
QByteArrayList RawArguments(int argc, char** argv);

// Reads the raw arguments (the program name first). Qt's own standard options (-display,
// -geometry, -platform, -style, -reverse, ...) are passed over with their values, for the
// application object to take; the first help or version option answers.
TCommandLine ParseCommandLine(const QByteArrayList& arguments);

// Prints the help or the version to standard output, or the usage error to standard error, and
// gives the exit status: 0, or 2 for a usage error.
int AnswerOnTerminal(const TCommandLine& line);

// Opens the file as Open does once the start-up is complete and the drawing surface can take a
// model; an error goes to the default handler. Relative names
// are taken from the current folder, so that messages show the full name as Open's do.
void OpenPictureWhenShown(const QString& fileName);

// The same for the file argument's own bytes: a name that is not valid UTF-8 opens too, and
// messages show it with U+FFFD for the invalid bytes.
void OpenArgumentWhenShown(const QByteArray& fileName);
