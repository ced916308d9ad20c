// The help book as it ships, read in the help window: every page is reached from the contents,
// every link leads to a page of the book, every picture is laid out at its own size, and the
// pages tell what the program and the export tool do.
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "exporttool/ExportHelp.h"
#include "ui/help/HelpDlg.h"
#include "ui/help/WebBrowser.h"
#include "support/TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QImageReader>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {
// The source tree's resources folder, which holds the book as it is installed.
const QString kResources = qEnvironmentVariable("VORRIN_TEST_RESOURCES");

QString BookFolder() {
    return QDir(kResources).absoluteFilePath(QStringLiteral("VorrinHelp"));
}

struct TPicture {
    QString name;  // as the page names it
    QSize laidOut; // the size its line takes in the viewer
};

struct TPage {
    QStringList links; // every anchor's address
    QList<TPicture> pictures;
    QString text;
};

// What the help window shows of the page at `file`.
TPage Read(TWebBrowser* browser, const QString& file) {
    browser->setSource(QUrl::fromLocalFile(file));
    QTextDocument* document = browser->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    TPage page;
    page.text = document->toPlainText();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block); // lays the block out
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isAnchor())
                page.links << format.anchorHref();
            if (!format.isImageFormat())
                continue;
            // A picture stands in a paragraph of its own: its line is as wide and as high as the
            // picture is drawn.
            const QTextLine line =
                block.layout()->lineForTextPosition(fragment.position() - block.position());
            page.pictures.append(
                {format.toImageFormat().name(),
                 line.isValid() && block.length() == 2
                     ? QSize(qRound(line.naturalTextWidth()), qRound(line.height()))
                     : QSize()});
        }
    }
    return page;
}
} // namespace

class HelpBookTest : public QObject {
    Q_OBJECT
    // Every page of the book, read once, by file name.
    QMap<QString, TPage> FPages;

private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(BookFolder()).isDir(), "VORRIN_TEST_RESOURCES names no help book");
        TestSupport::StartProgram();
        MainForm->FStartDir = kResources;
        HelpForm->show();
        TWebBrowser* browser = HelpForm->WebBrowser;
        QCOMPARE(QFileInfo(browser->source().toLocalFile()).canonicalFilePath(),
                 QFileInfo(BookFolder() + "/index.htm").canonicalFilePath());
        // From the contents along every link within the book.
        QStringList queue{QStringLiteral("index.htm")};
        while (!queue.isEmpty()) {
            const QString name = queue.takeFirst();
            if (FPages.contains(name))
                continue;
            FPages[name] = Read(browser, BookFolder() + '/' + name);
            for (const QString& link : FPages[name].links)
                if (QUrl(link).isRelative())
                    queue << QUrl(link).path();
        }
        HelpForm->hide();
    }

    void cleanupTestCase() { TestSupport::StopProgram(); }

    void everyPageIsReachedAndEveryLinkLeadsToAPage() {
        QStringList files = QDir(BookFolder()).entryList({QStringLiteral("*.htm")}, QDir::Files);
        QStringList reached = FPages.keys();
        files.sort();
        reached.sort();
        QCOMPARE(reached, files);
        for (const TPage& page : FPages)
            QVERIFY(!page.text.contains(QStringLiteral("The page cannot be displayed")));
    }

    void everyPictureIsShownAtItsOwnSize() {
        int pictures = 0;
        for (auto page = FPages.cbegin(); page != FPages.cend(); ++page)
            for (const TPicture& picture : page->pictures) {
                const QSize own = QImageReader(BookFolder() + '/' + picture.name).size();
                QVERIFY2(own.isValid(), qPrintable(page.key() + ": " + picture.name));
                QVERIFY2(picture.laidOut == own,
                         qPrintable(QStringLiteral("%1: %2 laid out at %3x%4, its own size %5x%6")
                                        .arg(page.key(), picture.name)
                                        .arg(picture.laidOut.width())
                                        .arg(picture.laidOut.height())
                                        .arg(own.width())
                                        .arg(own.height())));
                ++pictures;
            }
        QVERIFY(pictures >= 7);
    }

    // The contents lead to the page on the command line, dropping, the wheel and the export
    // tool; each option it names is one the tool has.
    void theContentsLeadToTheCommandLineAndTheExportTool() {
        QVERIFY(
            FPages[QStringLiteral("index.htm")].links.contains(QStringLiteral("more-ways.htm")));
        const QString text = FPages[QStringLiteral("more-ways.htm")].text;
        for (const char* told : {"vorrin3d picture.gif", "drop it anywhere on the main window",
                                 "mouse wheel", "--turntable", ".stl", ".png"})
            QVERIFY2(text.contains(QLatin1String(told)), told);
        const QString toolHelp = ExportHelpText();
        static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
        QStringList named;
        for (const QRegularExpressionMatch& m : option.globalMatch(text))
            named << m.captured();
        QVERIFY(named.size() > 20);
        for (const QString& o : named)
            QVERIFY2(toolHelp.contains(o + ' ') || toolHelp.contains(o + ','), qPrintable(o));
    }
};

VORRIN_QTEST_MAIN(HelpBookTest)
#include "HelpBook_qtest.moc"
