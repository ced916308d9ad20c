// Feedback on long work: Open, Create text, New and Apply each draw exactly one frame after their
// build; from the start of Open's load and of the builds the wait cursor shows until that frame
// is on screen; and what a closed dialog covered is repainted before the work begins.
// Builds and frames are seen at the GL calls that begin and end them: this test defines
// glNewList, glEndList and glFinish itself, so the program's calls come here first; each is
// logged and handed on to the GL library.
#include "ui/mainform/ControlBar.h"
#include "support/DesktopKit.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/StatusBar.h"
#include "ui/source/CreateTextDlg.h"
#include "support/TestSupport.h"
#include "ui/tools/ControlDlg.h"

#include <GL/gl.h>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <dlfcn.h>
#include <functional>
#include <memory>

namespace {
// 'B' a model build ended, 'F' a frame ended; with whether the wait cursor showed then.
struct GLEvent {
    char kind;
    bool waitCursor;
};
std::vector<GLEvent> gLog;
std::function<void()> gAtBuildStart;

bool WaitCursorShows() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

template <class Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" {
void glNewList(GLuint list, GLenum mode) {
    static const auto next = Next<void (*)(GLuint, GLenum)>("glNewList");
    if (gAtBuildStart)
        gAtBuildStart();
    next(list, mode);
}
void glEndList() {
    static const auto next = Next<void (*)()>("glEndList");
    next();
    gLog.push_back({'B', WaitCursorShows()});
}
void glFinish() {
    static const auto next = Next<void (*)()>("glFinish");
    next();
    gLog.push_back({'F', WaitCursorShows()});
}
}

namespace {
enum class Command { Open, CreateText, New, Apply };

QString Kinds() {
    QString kinds;
    for (const GLEvent& e : gLog)
        kinds += QLatin1Char(e.kind);
    return kinds;
}

// Runs the command to its end; the dialogs it opens are answered as a user would, once they are
// on screen, and `beforeClosing` sees each then.
void Run(
    Command command, const QString& pictureFile,
    const std::function<void(QWidget*)>& beforeClosing = [](QWidget*) {}) {
    auto onScreen = [=](QWidget* modal) {
        QVERIFY(QTest::qWaitForWindowExposed(modal));
        QTest::qWait(200);
        beforeClosing(modal);
    };
    switch (command) {
    case Command::Open:
        TestSupport::OnNextModal([=](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            onScreen(modal);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(pictureFile); // typed, as a user may
            QMetaObject::invokeMethod(dialog, "accept");
        });
        MainForm->Open1->trigger();
        break;
    case Command::CreateText:
        TestSupport::OnNextModal([=](QWidget* modal) {
            QCOMPARE(modal, static_cast<QWidget*>(CreateTextForm));
            onScreen(modal);
            CreateTextForm->TextEdit->setText(QStringLiteral("Relief"));
            QTest::mouseClick(CreateTextForm->Button2, Qt::LeftButton); // Ok
        });
        MainForm->Createtext1->trigger();
        break;
    case Command::New:
        MainForm->New1->trigger();
        break;
    case Command::Apply:
        QTest::mouseClick(ControlForm->ApplyButton, Qt::LeftButton);
        break;
    }
}

// The whole screen as the X server shows it now, in device pixels.
QImage ScreenNow() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The drawing area between the bars, in screen coordinates.
QRect DrawingArea() {
    const int top = MainForm->ControlBar1->height();
    const int bottom = MainForm->StatusBar->y();
    return QRect(MainForm->mapToGlobal(QPoint(0, top)), QSize(MainForm->width(), bottom - top));
}
} // namespace

class LongWorkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DesktopKit::WindowManager> FWindowManager;
    QTemporaryDir FFolder;
    QString FPicture;

private slots:
    void initTestCase() {
        FWindowManager = std::make_unique<DesktopKit::WindowManager>();
        if (!FWindowManager->Start())
            QSKIP("these tests need the openbox window manager");
        QImage picture(60, 30, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (int y = 5; y < 25; ++y)
            for (int x = 5; x < 55; ++x)
                picture.setPixel(x, y, qRgb(30, 90, 200));
        FPicture = FFolder.filePath(QStringLiteral("bar.bmp"));
        QVERIFY(picture.save(FPicture, "BMP"));
    }
    void cleanupTestCase() { FWindowManager.reset(); }
    void init() {
        TestSupport::StartProgram();
        gLog.clear();
        gAtBuildStart = nullptr;
    }
    void cleanup() {
        gAtBuildStart = nullptr;
        TestSupport::StopProgram();
    }

    void eachCommandDrawsOneFrameAfterItsBuild_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("waitCursor"); // long work: the wait cursor from the start
        QTest::newRow("Open") << int(Command::Open) << true;
        QTest::newRow("Create text") << int(Command::CreateText) << true;
        QTest::newRow("New") << int(Command::New) << false;
        QTest::newRow("Apply") << int(Command::Apply) << true;
    }
    void eachCommandDrawsOneFrameAfterItsBuild() {
        QFETCH(int, command);
        QFETCH(bool, waitCursor);
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        QTest::qWait(200);
        gLog.clear();
        bool cursorAtStart = false;
        gAtBuildStart = [&] { cursorAtStart = WaitCursorShows(); };
        Run(Command(command), FPicture);
        QVERIFY2(TestSupport::Messages().isEmpty(), qPrintable(TestSupport::Messages().join("; ")));
        QVERIFY(!WaitCursorShows()); // back once the command is over
        QTest::qWait(500);           // whatever the command left to the event loop

        const QString kinds = Kinds();
        const qsizetype build = kinds.lastIndexOf(QLatin1Char('B'));
        QVERIFY2(build >= 0 && kinds.count(QLatin1Char('B')) == 1, qPrintable(kinds));
        QCOMPARE(kinds.mid(build + 1), QStringLiteral("F"));
        if (waitCursor) {
            QVERIFY(cursorAtStart);
            QVERIFY(gLog[build].waitCursor);
            QVERIFY(gLog[build + 1].waitCursor);
        }
    }

    void whatAClosedDialogCoveredIsRepaintedBeforeTheWork_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("underToolWindow"); // else under the drawing area
        QTest::newRow("Open, drawing area") << int(Command::Open) << false;
        QTest::newRow("Create text, drawing area") << int(Command::CreateText) << false;
        QTest::newRow("Create text, General control") << int(Command::CreateText) << true;
    }
    void whatAClosedDialogCoveredIsRepaintedBeforeTheWork() {
        QFETCH(int, command);
        QFETCH(bool, underToolWindow);
        // The drawing area shows the white of the empty scene; the General control window lies
        // over it only where it is looked at.
        if (!underToolWindow)
            ControlForm->hide();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        QTest::qWait(200);
        QRect covered;                 // by the dialog, in screen coordinates
        DesktopKit::MovePointerAway(); // no control shows the pointer's hover
        QTest::qWait(100);
        const QImage before = ScreenNow();
        QImage atBuild;
        gAtBuildStart = [&] { atBuild = ScreenNow(); };
        const QRect underneath =
            underToolWindow ? QRect(ControlForm->mapToGlobal(QPoint(0, 0)), ControlForm->size())
                            : DrawingArea();
        Run(Command(command), FPicture,
            [&](QWidget* modal) { covered = modal->frameGeometry().intersected(underneath); });
        QVERIFY(covered.width() > 20 && covered.height() > 20);
        QVERIFY(!atBuild.isNull());

        // There the screen shows again what it showed before the dialog opened (the white of
        // the empty scene, or the tool window). A scaled screen may round an edge differently;
        // a dialog left on screen differs almost everywhere.
        const qreal ratio = MainForm->devicePixelRatioF();
        const QRect area(QPoint(qCeil(covered.left() * ratio), qCeil(covered.top() * ratio)),
                         QPoint(qFloor(covered.right() * ratio), qFloor(covered.bottom() * ratio)));
        const QImage was = before.copy(area), is = atBuild.copy(area);
        qsizetype differing = 0;
        for (int y = 0; y < is.height(); ++y)
            for (int x = 0; x < is.width(); ++x)
                differing += is.pixel(x, y) != was.pixel(x, y);
        QVERIFY2(differing * 100 < is.width() * is.height(),
                 qPrintable(QStringLiteral("the closed dialog still shows where it was (%1 of %2 "
                                           "pixels differ)")
                                .arg(differing)
                                .arg(is.width() * is.height())));
    }
};

VORRIN_QTEST_MAIN(LongWorkTest)
#include "LongWork_qtest.moc"
