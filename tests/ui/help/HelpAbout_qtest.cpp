// The help window's location, history and missing book, and the About box's links and clicks.
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/StatusBar.h"
#include "base/Errors.h"
#include "ui/help/AboutAddresses.h"
#include "ui/help/AboutDlg.h"
#include "ui/help/Clickable.h"
#include "ui/help/FileOpener.h"
#include "ui/help/HelpDlg.h"
#include "ui/help/WebBrowser.h"
#include "support/TestSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
// Takes the addresses that the program hands to the desktop, in place of the desktop's own
// programs, through Qt's handlers of address schemes.
class TAddressRecorder : public QObject {
    Q_OBJECT
public:
    // Kept in the order of opening; init empties it before each test.
    QList<QUrl> Opened;

public slots:
    // QDesktopServices finds this by its name through the meta-object, so it must stay a slot
    // taking one QUrl.
    void Open(const QUrl& url) { Opened << url; }
};

// The folders are made first, because opening a file for writing does not create them.
void WriteFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}
const char* const kSchemes[] = {"mailto", "http", "https", "file"};
} // namespace

// The book folder and the recorder last for the whole run, while the program's windows are created
// and destroyed around each test function.
class HelpAboutTest : public QObject {
    Q_OBJECT
    QTemporaryDir FStart;
    QString FHome;
    TAddressRecorder FRecorder;
    // Bound to the recorder's list, so FRecorder has to be declared before it: members are
    // initialised in order of declaration.
    QList<QUrl>& FOpened = FRecorder.Opened;

private slots:
    // Runs once, before any window exists: the two pages written here are the book that the tests
    // recognise by the words Start and Two.
    void initTestCase() {
        FHome = QDir::currentPath();
        WriteFile(FStart.filePath("VorrinHelp/index.htm"),
                  "<html><body><h1>Start</h1><a href=\"two.htm\">two</a></body></html>");
        WriteFile(FStart.filePath("VorrinHelp/two.htm"), "<html><body><h1>Two</h1></body></html>");
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &FRecorder, "Open");
    }
    // The handlers point at FRecorder, so they are withdrawn before the fixture that owns it goes.
    void cleanupTestCase() {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    void init() {
        FOpened.clear();
        // The program records the directory it was started in.
        QVERIFY(QDir::setCurrent(FStart.path()));
        // Has to stand between the two directory changes: FStartDir is expected to equal the
        // book's folder, and the test's own directory is restored right after.
        TestSupport::StartProgram();
        QVERIFY(QDir::setCurrent(FHome));
    }
    // QTest calls this after a failed test too, so windows that the test left showing are hidden
    // before StopProgram destroys them.
    void cleanup() {
        HelpForm->hide();
        AboutForm->hide();
        TestSupport::StopProgram();
    }

    void helpLocationIsTheStartDirectoryFollowedByTheBook() {
        QCOMPARE(MainForm->FStartDir, FStart.path());
        HelpForm->show();
        const QString expected = FStart.path() + "/VorrinHelp/index.htm";
        QCOMPARE(HelpForm->WebBrowser->LocationName(), expected);
        QCOMPARE(HelpForm->WebBrowser->source().toLocalFile(), expected);
        QVERIFY(HelpForm->WebBrowser->toPlainText().contains("Start"));
    }

    // The separator is added without looking at the folder's end: "/" followed by
    // "/VorrinHelp/index.htm" gives two slashes. FStartDir is changed after start-up and still
    // counts, since the location is put together when Help is shown.
    void aRootStartDirectoryGivesADoubledSeparator() {
        MainForm->FStartDir = "/";
        HelpForm->show();
        QCOMPARE(HelpForm->WebBrowser->LocationName(), QString("//VorrinHelp/index.htm"));
        QCOMPARE(HelpForm->WebBrowser->source().toLocalFile(), QString("//VorrinHelp/index.htm"));
        // No book there: the viewer's own page, and no error.
        QVERIFY(HelpForm->WebBrowser->toPlainText().contains("The page cannot be displayed"));
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    void backAndForwardFollowTheHistoryAndEachShowingStartsOver() {
        HelpForm->show();
        TWebBrowser* browser = HelpForm->WebBrowser;
        const QUrl start = browser->source();
        // Setting the source adds a history entry as following the link would, which gives
        // ToolButton1 a page to return to and then ToolButton2 one to go forward to.
        browser->setSource(QUrl::fromLocalFile(FStart.filePath("VorrinHelp/two.htm"))); // a link
        QVERIFY(browser->toPlainText().contains("Two"));
        QTest::mouseClick(HelpForm->ToolButton1, Qt::LeftButton);
        QCOMPARE(browser->source(), start);
        QTest::mouseClick(HelpForm->ToolButton2, Qt::LeftButton);
        QVERIFY(browser->toPlainText().contains("Two"));
        HelpForm->close();
        QVERIFY(!HelpForm->testAttribute(Qt::WA_QuitOnClose)); // closing Help keeps the program
        HelpForm->show();
        // The page left on closing was Two, so finding the start page here shows that showing the
        // window loads it anew.
        QCOMPARE(browser->source(), start);
        QVERIFY(browser->toPlainText().contains("Start"));
    }

    // A failure the viewer reports becomes the error's message: its description without trailing
    // punctuation, or the generic failure code where it gives none.
    void viewerFailuresAreToldWithoutTrailingPunctuation_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        QTest::newRow("full stop") << "The page could not be printed."
                                   << "The page could not be printed";
        // The whole run of marks goes, not just the last one: "Not found!?." loses three
        // characters.
        QTest::newRow("several marks") << "Not found!?."
                                       << "Not found";
        QTest::newRow("inner marks kept") << "Path: a.b, c"
                                          << "Path: a.b, c";
        // The full stop is not the last character until the blanks behind it are gone, so both
        // kinds have to be stripped.
        QTest::newRow("blanks around") << "  Failed.  "
                                       << "Failed";
        QTest::newRow("none") << ""
                              << "OLE error 80004005";
        // Stripping leaves nothing here, so the text falls back to the code just as an empty
        // description does.
        QTest::newRow("punctuation only") << "..."
                                          << "OLE error 80004005";
    }
    void viewerFailuresAreToldWithoutTrailingPunctuation() {
        QFETCH(QString, description);
        QFETCH(QString, message);
        try {
            RaiseViewerError(description);
            QFAIL("no error");
        } catch (const EOleError& error) {
            QCOMPARE(error.Message(), message);
        }
    }

    // A location the viewer refuses: Help shows the viewer's description in a message box, as
    // the default handler does, and stays open.
    void aRefusedLocationIsToldAndHelpStaysOpen() {
        MainForm->FStartDir = "relative"; // a file address with a relative path is refused
        bool open = false;
        // Set up before the trigger, which runs the event loop that the polling timer needs. The
        // flag becomes true only if the active modal window is Help itself and not the message
        // box; closing Help then lets the trigger return.
        TestSupport::OnNextModal([&](QWidget* modal) {
            open = modal == HelpForm && HelpForm->isVisible();
            HelpForm->close();
        });
        MainForm->Help1->trigger();
        QVERIFY(open);
        QCOMPARE(TestSupport::Messages().size(), 1);
        const QString told = TestSupport::Messages().first();
        // Only the beginning is compared, because the rest of the description is Qt's wording.
        QVERIFY2(told.startsWith("Path component is relative"), qPrintable(told));
        QVERIFY2(!told.back().isPunct(), qPrintable(told));
    }

    void printAsksForAPrinterAndACancelPrintsNothing() {
        HelpForm->show();
        QString asked;
        // No class is asked for, so whatever modal opens is caught and closed, and a wrong one
        // shows up by its name in the comparison below.
        TestSupport::OnNextModal([&](QWidget* modal) {
            asked = modal->metaObject()->className();
            modal->close();
        });
        QTest::mouseClick(HelpForm->ToolButton4, Qt::LeftButton);
        QCOMPARE(asked, QString("QPrintDialog"));
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    void helpButtonsShowShortHintsAsTooltipsAndCarryEmptyLongParts() {
        const struct {
            QToolButton* button;
            const char* caption;
            const char* hint;
        } rows[] = {{HelpForm->ToolButton1, "Back", "Back|"},
                    {HelpForm->ToolButton2, "  Forward  ", "Forward|"},
                    {HelpForm->ToolButton4, "Print", "Print|"}};
        for (const auto& row : rows) {
            QCOMPARE(row.button->text(), QString(row.caption));
            QCOMPARE(row.button->property("hint").toString(), QString(row.hint));
            // The bar parts the short hint from the long one; with an empty long part, dropping
            // the last character of "Back|" leaves the tooltip "Back".
            QCOMPARE(row.button->toolTip(), QString(row.hint).chopped(1));
            QCOMPARE(row.button->size(), QSize(57, 36));
        }
        QCOMPARE(HelpForm->ToolButton3->width(), 8);

        // Resting on one of them empties the main window's status line.
        HelpForm->show();
        // The first event puts a text in the panel, so that the empty panel after the second one
        // is a real change. Sending the events directly spares moving the pointer.
        QEvent enterNew(QEvent::Enter);
        QApplication::sendEvent(MainForm->CreateButton, &enterNew);
        QCOMPARE(MainForm->StatusBar->PanelText(0), QString("New project"));
        QEvent enterBack(QEvent::Enter);
        QApplication::sendEvent(HelpForm->ToolButton1, &enterBack);
        QCOMPARE(MainForm->StatusBar->PanelText(0), QString());
    }

    void aboutLinksHandTheirAddressesToTheOpener() {
        AboutForm->show();
        QTest::mouseClick(AboutForm->MailLabel, Qt::LeftButton);
        QTest::mouseClick(AboutForm->HomePageLabel, Qt::LeftButton);
        // The desktop takes an address only: no parameters, folder or show command.
        QCOMPARE(FOpened, (QList<QUrl>{QUrl(QString("MailTo:") + kContactMailAddress),
                                       QUrl(QString(kHomePageAddress))}));
        // QUrl lowers the case of a scheme, so "MailTo:" reaches the handler registered for
        // "mailto".
        QCOMPARE(FOpened[0].scheme(), QStringLiteral("mailto"));
        QVERIFY(AboutForm->isVisible()); // the links leave the box open
        QCOMPARE(AboutForm->HomePageLabel->text(), QString("H o m e \r\n p a g e"));
        // Counts the line break as two characters: 8 before it, 2 for "\r\n" and 8 after it make
        // 18.
        QCOMPARE(AboutForm->HomePageLabel->text().size(), 18);
    }

    // Each point is relative to its target widget; the last two rows are places where a click must
    // leave the box open.
    void aboutClosesOnThePanelThePictureAndClose_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("closes");
        QTest::newRow("panel") << "Panel1" << QPoint(370, 150) << true;
        QTest::newRow("picture") << "Image1" << QPoint(5, 5) << true;
        QTest::newRow("close") << "ExitLabel" << QPoint(10, 10) << true;
        QTest::newRow("white copy") << "Label1" << QPoint(1, 1) << false;
        QTest::newRow("memo") << "Memo1" << QPoint(20, 20) << false;
    }
    void aboutClosesOnThePanelThePictureAndClose() {
        QFETCH(QString, target);
        QFETCH(QPoint, at);
        QFETCH(bool, closes);
        bool clicked = false;
        // Shown as the Help menu shows it: modally, until it is closed.
        TestSupport::OnNextModal([&](QWidget* modal) {
            QCOMPARE(modal, static_cast<QWidget*>(AboutForm));
            QWidget* widget = AboutForm->findChild<QWidget*>(target);
            // A text edit receives its mouse events in the viewport, so the click is sent there
            // instead of to the frame.
            if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
                widget = memo->viewport();
            QTest::mouseClick(widget, Qt::LeftButton, {}, at);
            clicked = true;
            QTest::qWait(50);
            QCOMPARE(AboutForm->isVisible(), !closes);
            // Needed for the rows whose click leaves the box open: the modal run would otherwise
            // keep About1Click from returning.
            AboutForm->close();
        });
        MainForm->About1Click();
        QVERIFY(clicked);
        // Closing the box must not end the program as a last window would (the event loop's
        // quit on the last window closed cannot be seen without that loop running).
        QVERIFY(!AboutForm->testAttribute(Qt::WA_QuitOnClose));
    }

    // A name with a mail or web scheme is taken as an address with the folder empty; a bare name
    // is joined to its folder, so "a.htm" in "/tmp" becomes the file address of /tmp/a.htm.
    void fileNamesBecomeAddresses_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QUrl>("url");
        QTest::newRow("mail") << "MailTo:a@b.org"
                              << "" << QUrl("mailto:a@b.org");
        QTest::newRow("web") << "https://x.org/"
                             << "" << QUrl("https://x.org/");
        QTest::newRow("file") << "a.htm"
                              << "/tmp" << QUrl::fromLocalFile("/tmp/a.htm");
    }
    void fileNamesBecomeAddresses() {
        QFETCH(QString, fileName);
        QFETCH(QString, dir);
        QFETCH(QUrl, url);
        QCOMPARE(UrlOfFileName(fileName, dir), url);
    }
};

// The generated meta-object code is included below because the Q_OBJECT classes are declared in
// this source and not in a header.
VORRIN_QTEST_MAIN(HelpAboutTest)
#include "HelpAbout_qtest.moc"
