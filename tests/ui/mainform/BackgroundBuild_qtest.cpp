// Large model builds and picture reads on the real windows: run on a worker thread while the
// window keeps its frame, stopped by Esc or the progress window's Cancel button with the old
// picture, model and frame left as they were, failing with the old kept, showing their progress
// once they last, and dropping the commands given meanwhile. The work is made large by lowering
// the pixel count and file size from which it runs on the worker, and held at its start for as
// long as a test needs.
#include "support/BuildPace.h"
#include "support/MemoryFigure.h"
#include "support/TestSupport.h"

#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/DrawingSurface.h"
#include "engine/ModelBuilder.h"
#include "ui/source/CreateTextDlg.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/NumericEdit.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <jerror.h>

namespace {

// White around a bar of `colour`, so that the relief has blocks.
QImage BarPicture(int width, int height, QRgb colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = height / 4; y < height - height / 4; ++y)
        for (int x = 2; x < width - 2; ++x)
            picture.setPixel(x, y, colour);
    return picture;
}

QProgressDialog* ProgressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("BuildProgress") && w->isVisible())
            return qobject_cast<QProgressDialog*>(w);
    return nullptr;
}

// Runs `action` inside the next background build, once it has started (held at its start), then
// lets the build go on. The command that starts the build is given after this call.
void DuringNextBuild(std::function<void()> action) {
    TestSupport::HoldBackgroundBuilds(true);
    const int started = TestSupport::BackgroundBuildsStarted();
    auto* timer = new QTimer;
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (TestSupport::BackgroundBuildsStarted() == started && waited->elapsed() < 10000)
            return;
        timer->stop();
        timer->deleteLater();
        QVERIFY2(TestSupport::BackgroundBuildsStarted() > started, "no build started");
        action();
        TestSupport::HoldBackgroundBuilds(false);
    });
    timer->start();
}

// Records what the compile's progress window shows each time it paints itself: during the
// compile no event is served, so the paints it asks for itself are all there is to see.
class ProgressPaints : public QObject {
public:
    ProgressPaints() { qApp->installEventFilter(this); }
    ~ProgressPaints() override { qApp->removeEventFilter(this); }
    QList<int> Values;
    bool Cancellable = false;
    bool Modal = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == "BuildProgress")
            if (auto* dialog = qobject_cast<QProgressDialog*>(watched)) {
                Values << dialog->findChild<QProgressBar*>()->value();
                Cancellable = Cancellable || dialog->findChild<QPushButton*>();
                Modal = Modal || dialog->isModal();
            }
        return false;
    }
};

// A fresh frame as the window draws it now.
QImage FrameNow() {
    MainForm->DrawScene();
    return TestSupport::Framebuffer();
}

} // namespace

class BackgroundBuildTest : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString FLarge; // a picture file the tests build on the worker thread
    const QImage FLargePicture = BarPicture(60, 40, qRgb(30, 90, 200));
    const QImage FOld = BarPicture(20, 10, qRgb(220, 20, 20));

    void ShowOld() {
        MainForm->ModelPicture() = FOld;
        MainForm->BuildModel();
        MainForm->DrawScene();
    }

private slots:
    void initTestCase() {
        FLarge = FDir.filePath(QStringLiteral("large.bmp"));
        QVERIFY(FLargePicture.save(FLarge, "BMP"));
    }
    void init() {
        TestSupport::StartProgram();
        TestSupport::SetBackgroundBuildPixels(0);
        TestSupport::SetBackgroundReadBytes(0);
        TestSupport::SetAvailableMemory(0);
    }
    void cleanup() {
        TestSupport::HoldBackgroundBuilds(false);
        TestSupport::SetCompileProgressBlocks(0);
        TestSupport::SetBackgroundBuildPixels(0);
        TestSupport::SetBackgroundReadBytes(0);
        TestSupport::SetAvailableMemory(0);
        TestSupport::StopProgram();
    }

    // The same file opened on the GUI thread and on the worker (built there, or read and built
    // there) gives the same picture and frame.
    void aBackgroundBuildShowsWhatABuildOnTheGuiThreadShows_data() {
        QTest::addColumn<bool>("read");
        QTest::newRow("built on the worker") << false;
        QTest::newRow("read and built on the worker") << true;
    }
    void aBackgroundBuildShowsWhatABuildOnTheGuiThreadShows() {
        QFETCH(bool, read);
        TestSupport::AnswerFileDialog(FLarge);
        MainForm->OpenButton->click();
        const QImage inForeground = TestSupport::Framebuffer();
        MainForm->CreateButton->click();
        QVERIFY(TestSupport::Framebuffer() != inForeground);

        TestSupport::SetBackgroundBuildPixels(1000);
        if (read)
            TestSupport::SetBackgroundReadBytes(1000);
        const int started = TestSupport::BackgroundBuildsStarted();
        TestSupport::AnswerFileDialog(FLarge);
        MainForm->OpenButton->click();
        QCOMPARE(TestSupport::BackgroundBuildsStarted(), started + (read ? 2 : 1));
        QCOMPARE(TestSupport::Messages(), QStringList());
        QCOMPARE(MainForm->ModelPicture(), FLargePicture);
        QCOMPARE(TestSupport::Framebuffer(), inForeground);
        QCOMPARE(FrameNow(), inForeground);
    }

    // Esc or Cancel during a build of Open, Create text or Apply, or during Open's reading of the
    // file: the picture, its holder, the model and the background are as before; meanwhile the
    // window kept its frame, although the new build's background differs.
    void aStoppedBuildLeavesEverythingAsItWas_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("cancelButton"); // else Esc on the main window
        QTest::newRow("Open, Esc") << "Open" << false;
        QTest::newRow("Open, Esc while reading") << "Open, reading" << false;
        QTest::newRow("Open, Cancel") << "Open" << true;
        QTest::newRow("Create text, Esc") << "Create text" << false;
        QTest::newRow("Apply, Cancel") << "Apply" << true;
    }
    void aStoppedBuildLeavesEverythingAsItWas() {
        QFETCH(QString, command);
        QFETCH(bool, cancelButton);
        ShowOld();
        const QImage before = TestSupport::Framebuffer();
        const TImage* holder = MainForm->FModelImage.get();
        TestSupport::SetBackgroundBuildPixels(100);
        if (command == "Open, reading")
            TestSupport::SetBackgroundReadBytes(100);
        ControlForm->BackGround->SetBrushColor(RGBToColor(0, 0, 255));
        ControlForm->ShadeColor->SetBrushColor(RGBToColor(0, 255, 0));
        const int started = TestSupport::BackgroundBuildsStarted();

        bool stopped = false;
        DuringNextBuild([&] {
            // A repaint meanwhile shows the old relief on the old background.
            MainForm->Surface()->repaint();
            QCOMPARE(TestSupport::Framebuffer(), before);
            if (cancelButton) {
                QTRY_VERIFY_WITH_TIMEOUT(ProgressWindow(), 5000);
                auto* cancel = ProgressWindow()->findChild<QPushButton*>();
                QVERIFY(cancel);
                QTest::mouseClick(cancel, Qt::LeftButton);
            } else {
                QTest::keyClick(MainForm, Qt::Key_Escape);
            }
            stopped = true;
        });
        if (command.startsWith("Open")) {
            TestSupport::AnswerFileDialog(FLarge);
            MainForm->OpenButton->click();
        } else if (command == "Create text") {
            TestSupport::OnNextModal([](QWidget* modal) {
                auto* form = qobject_cast<TCreateTextForm*>(modal);
                QVERIFY(form);
                form->TextEdit->setText(QStringLiteral("Wide text"));
                form->Button2->click();
            });
            MainForm->Createtext1->trigger();
        } else {
            ControlForm->ApplyButton->click();
        }
        QVERIFY(stopped);
        QCOMPARE(TestSupport::BackgroundBuildsStarted(), started + 1); // nothing ran after the stop
        QCOMPARE(TestSupport::Messages(), QStringList());
        QVERIFY(!ProgressWindow());
        QCOMPARE(MainForm->FModelImage.get(), holder);
        QCOMPARE(MainForm->ModelPicture(), FOld);
        QCOMPARE(TestSupport::Framebuffer(), before);
        QCOMPARE(FrameNow(), before);
    }

    // An Open that fails on the worker or before it: the message as on the GUI thread, the old
    // picture and model kept, and the new background set when the build failed (as any failing
    // build sets it), not when the file could not be read (the build never began).
    void aFailingOpenKeepsTheOld_data() {
        QTest::addColumn<bool>("badFile");
        QTest::addColumn<QString>("length");
        QTest::addColumn<quint64>("available");
        QTest::addColumn<QString>("message");
        QTest::newRow("length") << false << "5-0" << quint64(0)
                                << "'5-0' is not a valid integer value";
        QTest::newRow("memory") << false << "50" << quint64(kDisplayListBytesPerBlock * 100)
                                << "Out of memory";
        // Read on the worker; the length would fail too, but the file's error comes first.
        QTest::newRow("file") << true << "5-0" << quint64(0)
                              << QStringLiteral("JPEG error #%1").arg(int(JERR_NO_SOI));
    }
    void aFailingOpenKeepsTheOld() {
        QFETCH(bool, badFile);
        QFETCH(QString, length);
        QFETCH(quint64, available);
        QFETCH(QString, message);
        QString file = FLarge;
        if (badFile) {
            file = FDir.filePath(QStringLiteral("notes.jpg"));
            QFile notes(file);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write(QByteArray(4000, 'x'));
        }
        ShowOld();
        const QImage before = TestSupport::Framebuffer();
        TestSupport::SetBackgroundBuildPixels(1000);
        TestSupport::SetBackgroundReadBytes(1000);
        TestSupport::SetAvailableMemory(available);
        ControlForm->LenghtShade->setText(length);
        ControlForm->BackGround->SetBrushColor(RGBToColor(0, 0, 255));
        const int started = TestSupport::BackgroundBuildsStarted();

        TestSupport::AnswerFileDialog(file);
        MainForm->OpenButton->click();
        QCOMPARE(TestSupport::Messages(), QStringList{message});
        QVERIFY(TestSupport::BackgroundBuildsStarted() > started);
        QCOMPARE(MainForm->ModelPicture(), FOld);
        const QImage after = FrameNow();
        if (badFile) {
            QCOMPARE(after, before);
            return;
        }
        // The old relief on the new background: the pixels of the relief are where they were.
        const QRgb oldBackground = before.pixel(before.width() - 1, before.height() / 2);
        QCOMPARE(after.pixel(after.width() - 1, after.height() / 2), qRgb(0, 0, 255));
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if ((before.pixel(x, y) == oldBackground) != (after.pixel(x, y) == qRgb(0, 0, 255)))
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2 changed").arg(x).arg(y)));
    }

    // The progress window shows once a build has run for about a second, not before, and goes
    // when the build ends.
    void progressShowsWhenABuildLasts() {
        TestSupport::SetBackgroundBuildPixels(1000);
        bool seen = false;
        DuringNextBuild([&] {
            QElapsedTimer since;
            since.start();
            QTest::qWait(300);
            QVERIFY(!ProgressWindow());
            QTRY_VERIFY_WITH_TIMEOUT(ProgressWindow(), 5000);
            QVERIFY(since.elapsed() >= 500);
            QCOMPARE(ProgressWindow()->labelText(), QStringLiteral("Building the relief..."));
            QVERIFY(ProgressWindow()->isModal());
            seen = true;
        });
        TestSupport::AnswerFileDialog(FLarge);
        MainForm->OpenButton->click();
        QVERIFY(seen);
        QVERIFY(!ProgressWindow());
        QCOMPARE(TestSupport::Messages(), QStringList());
        QCOMPARE(MainForm->ModelPicture(), FLargePicture);
    }

    // A large compile of the list, on the GUI thread, shows its progress window before it starts
    // and moves its bar up to the end, with no Cancel button (nothing stops the compile); the
    // window goes when the compile ends and the relief is the one built on the GUI thread.
    void aLargeCompileShowsItsProgress() {
        TestSupport::AnswerFileDialog(FLarge);
        MainForm->OpenButton->click();
        const QImage inForeground = TestSupport::Framebuffer();
        ShowOld();

        TestSupport::SetBackgroundBuildPixels(1000);
        TestSupport::SetCompileProgressBlocks(1);
        ProgressPaints paints;
        TestSupport::AnswerFileDialog(FLarge);
        MainForm->OpenButton->click();
        TestSupport::SetCompileProgressBlocks(0);

        QVERIFY(!paints.Values.isEmpty());
        QCOMPARE(paints.Values.first(), 0);
        QCOMPARE(paints.Values.last(), 1000);
        QVERIFY(std::is_sorted(paints.Values.begin(), paints.Values.end()));
        QVERIFY(!paints.Cancellable);
        QVERIFY(paints.Modal);
        QVERIFY(!ProgressWindow());
        QCOMPARE(TestSupport::Messages(), QStringList());
        QCOMPARE(MainForm->ModelPicture(), FLargePicture);
        QCOMPARE(TestSupport::Framebuffer(), inForeground);
    }

    // Commands given while a build runs are dropped, not run after it: a shortcut, a button, the
    // wheel, a file opened from elsewhere, closing the window.
    void commandsGivenDuringABuildAreDropped() {
        ShowOld();
        const QString other = FDir.filePath(QStringLiteral("other.bmp"));
        QVERIFY(BarPicture(30, 30, qRgb(0, 200, 0)).save(other, "BMP"));
        TestSupport::SetBackgroundBuildPixels(1000);
        const float scale = MainForm->FScale;
        auto dialogOpened = std::make_shared<bool>(false);
        DuringNextBuild([&] {
            QTest::keyClick(MainForm, Qt::Key_N, Qt::ControlModifier); // New
            TestSupport::OnNextModal(
                [dialogOpened](QWidget* modal) {
                    *dialogOpened = true;
                    static_cast<QDialog*>(modal)->reject();
                },
                "QFileDialog");
            QTest::mouseClick(MainForm->OpenButton, Qt::LeftButton);
            QWheelEvent wheel(QPointF(50, 100), MainForm->Surface()->mapToGlobal(QPointF(50, 100)),
                              QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(MainForm->Surface(), &wheel);
            MainForm->OpenPictureFile(other);
            MainForm->close();
            QTest::qWait(100);
            QVERIFY(!*dialogOpened);
            QVERIFY(!MainForm->ModelPicture().isNull());
        });
        TestSupport::AnswerFileDialog(FLarge);
        MainForm->OpenButton->click();
        QTest::qWait(100);
        QCOMPARE(TestSupport::Messages(), QStringList());
        QVERIFY(MainForm->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(MainForm->FScale, scale);
        QCOMPARE(MainForm->ModelPicture(), FLargePicture);
    }
};

VORRIN_QTEST_MAIN(BackgroundBuildTest)
#include "BackgroundBuild_qtest.moc"
