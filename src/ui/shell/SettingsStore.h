// The file that holds the remembered layout, and what is done when its name leads to a device,
// a pipe or a socket instead (a link to /dev/null is the usual way to switch the store off): such
// a node is never read, and never replaced by a file.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Where the layout is kept: the program's key, and the subkey that holds every value.
inline constexpr const char* kSettingsOrganization = "Qelt";
inline constexpr const char* kSettingsApplication = "Vorrin3D";
inline constexpr const char* kSettingsGroup = "Option";

// The settings file, as the store names it for the program's key. Reckoned here rather than
// asked of a QSettings object, which reads the file as soon as it is made (and so would wait
// for ever on a pipe).
QString SettingsFileName();

// Whether the settings file's name leads to a node that is no file (a folder is not one: it
// meets the store's usual errors).
bool SettingsFileIsNode(const QString& fileName);

// Writes the values, as names of the group and decimal texts, into the node in the settings
// file's place, formatted as the store formats its file: a character device and a pipe that a
// program reads take them; "Cannot create file %s" for any other node, "Stream write error"
// when the node does not take them all.
void WriteSettingsIntoNode(const QString& fileName, const QList<QPair<QString, QString>>& values);
