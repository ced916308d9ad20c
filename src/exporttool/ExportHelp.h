// The export tool's --help text and its manual page, both written from the option table
// (ExportOptions) and the table of outputs, with the prose around them.
#pragma once

#include <QString>

QString ExportHelpText();

// The manual page vorrin3d-export(1), in the man macros; the build writes it (man_page.cpp).
QString ExportManPage();
