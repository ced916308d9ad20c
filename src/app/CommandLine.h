// The program's command line: an optional picture file, opened once the main window is up as
// Open opens a chosen file, and --help and --version for the terminal.
#pragma once

#include <QString>
#include <QStringList>

struct TCommandLine {
    enum Action { Run, Help, Version, UsageError };
    Action action = Run;
    QString pictureFile; // as given; empty when none
    QString error;       // what was wrong, for UsageError
};

// Reads the arguments that remain once Qt has taken its own (the program name first).
TCommandLine ParseCommandLine(const QStringList& arguments);

// Help or Version when the raw arguments ask for one of them (the first that does), else Run:
// these are answered before the application object, and so a display, exists.
TCommandLine::Action HelpOrVersionAsked(int argc, char** argv);

// Prints the help or the version to standard output, or the usage error to standard error, and
// gives the exit status: 0, or 2 for a usage error.
int AnswerOnTerminal(const TCommandLine& line);

// Opens the file as Open does once the start-up is complete and the drawing surface can take a
// model; an error goes to the default handler. Relative names
// are taken from the current folder, so that messages show the full name as Open's do.
void OpenPictureWhenShown(const QString& fileName);
