// The drawing area's frames lie in a native GL window of their own, under the bars. Real pointer
// events from the X server (xdotool) reach the surface in client coordinates, a click there
// leaves the keyboard with the main window, and the bars stay above the frame on screen.
#include "ui/mainform/ControlBar.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/StatusBar.h"
#include "base/ColorValue.h"
#include "ui/mainform/DrawingSurface.h"
#include "support/PaintedFrames.h"
#include "support/TestSupport.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"
#include "ui/tools/SpinEdit.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

namespace {
// Runs xdotool with `arguments`; the X server delivers what it does as real input.
bool Xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

QStringList At(QPoint client) {
    const QPoint p = MainForm->Surface()->mapToGlobal(client);
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
}

// The screen's pixel at a global position, whatever window shows it.
QRgb RootPixel(QPoint global) {
    return QGuiApplication::primaryScreen()
               ->grabWindow(0, global.x(), global.y(), 1, 1)
               .toImage()
               .pixel(0, 0) |
           0xFF000000;
}

class WheelCounter : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        Count += event->type() == QEvent::Wheel;
        return false;
    }
};
} // namespace

class DrawingWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is missing (scripts/install-deps installs it)");
    }
    void init() {
        TestSupport::StartProgram();
        ControlForm->hide(); // nothing over the drawing area
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
    }
    void cleanup() { TestSupport::StopProgram(); }

    // A drag with the Move tool down: one motion to the right and down is one step of 0.5 each
    // way; the release draws one frame. The keyboard stays with the main window.
    void pointerDragReachesTheHandlers() {
        const QPoint from(450, 250), to(480, 280);
        QVERIFY(Xdotool(At(from)));
        QTest::qWait(100);
        const PaintedFrames frames(MainForm->Surface());
        QVERIFY(Xdotool(QStringList{QStringLiteral("mousedown"), QStringLiteral("1")}));
        QVERIFY(Xdotool(At(to)));
        QVERIFY(Xdotool(QStringList{QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_COMPARE(frames.Count(), 1);
        QCOMPARE(MainForm->FOffsetX, 0.5f);
        QCOMPARE(MainForm->FOffsetY, 0.5f);
        QCOMPARE(QGuiApplication::focusWindow(), MainForm->windowHandle());
    }

    void wheelReachesTheSurface() {
        WheelCounter wheels;
        MainForm->Surface()->installEventFilter(&wheels);
        QVERIFY(Xdotool(At({450, 250})));
        QVERIFY(Xdotool(QStringList{QStringLiteral("click"), QStringLiteral("4")}));
        QTRY_COMPARE(wheels.Count, 1);
        MainForm->Surface()->removeEventFilter(&wheels);
    }

    // On screen the bars cover the frame's top and bottom rows, the frame shows between them.
    void barsLieOverTheFrame() {
        ControlForm->BackGround->SetBrushColor(RGBToColor(0, 0, 255));
        MainForm->BuildModel();
        MainForm->DrawScene();
        const QImage screen = TestSupport::Screen();
        const int top = MainForm->ControlBar1->height(), bottom = MainForm->StatusBar->y();
        const QImage frame = TestSupport::Framebuffer();
        QCOMPARE(frame.pixel(5, 3), qRgb(0, 0, 255)); // the frame is drawn under the bars too
        QVERIFY(screen.pixel(5, 3) != qRgb(0, 0, 255));
        QVERIFY(screen.pixel(5, bottom + 3) != qRgb(0, 0, 255));
        QCOMPARE(screen.pixel(5, top + 5), qRgb(0, 0, 255));
        QCOMPARE(screen.pixel(5, bottom - 5), qRgb(0, 0, 255));
    }

    // While the density text names no integer every paint fails; a part of the drawing area
    // uncovered then shows the last good frame again, not what lay over it.
    void failingPaintShowsTheLastGoodFrame() {
        ControlForm->BackGround->SetBrushColor(RGBToColor(0, 0, 255));
        MainForm->BuildModel();
        MainForm->DrawScene();
        FogForm->DensityEdit->SetText(QStringLiteral("x"));
        const QPoint probe = MainForm->Surface()->mapToGlobal(QPoint(60, 140));
        QWidget cover(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        cover.setStyleSheet(QStringLiteral("background: red"));
        cover.setGeometry(QRect(probe - QPoint(20, 20), QSize(80, 60)));
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        QTRY_COMPARE(RootPixel(probe), qRgb(255, 0, 0));
        cover.hide();
        QTRY_VERIFY(TestSupport::Messages().size() == 1 && RootPixel(probe) == qRgb(0, 0, 255));
        QCOMPARE(TestSupport::Messages(), QStringList{"'x' is not a valid integer value"});
        FogForm->DensityEdit->SetText(QStringLiteral("0"));
    }
};

VORRIN_QTEST_MAIN(DrawingWindowTest)
#include "DrawingWindow_qtest.moc"
