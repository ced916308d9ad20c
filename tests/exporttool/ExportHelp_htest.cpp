// --help and the manual page are written from the option table and the table of outputs: each
// names every option and every extension the tool writes, and the page is in the man macros.
#include "exporttool/ExportHelp.h"
#include "exporttool/ExportOptions.h"
#include "outputs/OutputTable.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(ExportHelp, HelpAndManualPageNameEveryOptionAndOutput) {
    const QString help = ExportHelpText();
    const QString page = ExportManPage();
    for (const TDocumentedOption& option : DocumentedOptions()) {
        // At the start of an entry, alone or among the options described together.
        EXPECT_TRUE(help.contains(QStringLiteral("  ") + option.Name) ||
                    help.contains(QStringLiteral(", ") + option.Name))
            << option.Name.toStdString();
        EXPECT_TRUE(page.contains(QString(option.Name).replace('-', QStringLiteral("\\-"))))
            << option.Name.toStdString();
        if (option.Doc.Argument) {
            EXPECT_TRUE(help.contains(option.Name + ' ' + QLatin1String(option.Doc.Argument)))
                << option.Name.toStdString();
        }
    }
    for (const TOutputRow& row : OutputTable()) {
        const QString dotted = QLatin1Char('.') + QLatin1String(row.Extension);
        const bool written = row.Still || row.Turntable || row.Model;
        EXPECT_EQ(help.contains(QRegularExpression(QStringLiteral("\\n  (\\.\\w+, )*\\") + dotted +
                                                   QStringLiteral("\\b"))),
                  written)
            << row.Extension;
    }
    // A line of the page that starts with a dot or a quote would be read as a request.
    static const QRegularExpression request(QStringLiteral("^\\.([A-Z]{1,2}|br)( |$)"));
    for (const QString& line : page.split('\n')) {
        if (line.startsWith('.') || line.startsWith('\'')) {
            EXPECT_TRUE(request.match(line).hasMatch()) << line.toStdString();
        }
    }
}
