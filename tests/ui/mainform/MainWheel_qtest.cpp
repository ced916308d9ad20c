// The mouse wheel over the drawing area: each whole notch is one near/far step (forward enlarges,
// as dragging down does), whatever the tool, and each turn that makes a notch draws one frame.
#include "support/FrameCounter.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/StatusBar.h"
#include "ui/mainform/DrawingSurface.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QToolButton>
#include <QWheelEvent>
#include <cstdlib>

namespace {
QWidget* Surface() {
    return MainForm->Surface();
}
const QPoint kAt(300, 200);

// One wheel event with the given turn (eighths of a degree, positive away from the user).
void Wheel(QWidget* target, int angleDelta, bool inverted = false, bool horizontal = false) {
    const QPoint turn = horizontal ? QPoint(angleDelta, 0) : QPoint(0, angleDelta);
    QWheelEvent event(QPointF(kAt), QPointF(target->mapToGlobal(kAt)), QPoint(), turn, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, inverted);
    QApplication::sendEvent(target, &event);
}

// The scale that the given number of near/far drag steps gives (negative: upwards).
float ScaleAfterDragSteps(int steps) {
    MainForm->FScale = 1.0f;
    MainForm->NearFarButton->click();
    QTest::mousePress(Surface(), Qt::LeftButton, {}, kAt);
    const int dir = steps > 0 ? 1 : -1;
    for (int i = 1; i <= steps * dir; ++i)
        QTest::mouseMove(Surface(), kAt + QPoint(0, i * dir));
    QTest::mouseRelease(Surface(), Qt::LeftButton, {}, kAt + QPoint(0, steps));
    const float scale = MainForm->FScale;
    MainForm->FScale = 1.0f;
    MainForm->MoveButton->click();
    return scale;
}
} // namespace

class MainWheelTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSupport::StartProgram(); }
    void cleanup() { TestSupport::StopProgram(); }

    // Turns of whole and partial notches under each tool: the scale moves by the steps that as
    // many drag steps give, and only a turn that completes a notch draws, once.
    void notches_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QList<int>>("turns");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("frames");
        QTest::newRow("one notch forward, Move")
            << "MoveButton" << QList<int>{120} << false << 1 << 1;
        QTest::newRow("one notch back, Rotate")
            << "RotateButton" << QList<int>{-120} << false << -1 << 1;
        QTest::newRow("three notches, Near/far")
            << "NearFarButton" << QList<int>{120, 120, 120} << false << 3 << 3;
        QTest::newRow("two notches in one turn")
            << "MoveButton" << QList<int>{240} << false << 2 << 1;
        QTest::newRow("fine turns make a notch")
            << "MoveButton" << QList<int>{30, 30, 30, 30} << false << 1 << 1;
        QTest::newRow("fine turns short of a notch")
            << "MoveButton" << QList<int>{40, 40, 39} << false << 0 << 0;
        QTest::newRow("fine turns back and forth")
            << "MoveButton" << QList<int>{100, -60, 80} << false << 1 << 1;
        QTest::newRow("eleven notches back")
            << "MoveButton" << QList<int>(11, -120) << false << -11 << 11;
        QTest::newRow("inverted scrolling") << "MoveButton" << QList<int>{-120} << true << 1 << 1;
    }
    void notches() {
        QFETCH(QString, tool);
        QFETCH(QList<int>, turns);
        QFETCH(bool, inverted);
        QFETCH(int, steps);
        QFETCH(int, frames);
        const float expected = steps == 0 ? 1.0f : ScaleAfterDragSteps(steps);
        MainForm->findChild<QToolButton*>(tool)->click();
        FrameCounter counter;
        for (int turn : turns)
            Wheel(Surface(), turn, inverted);
        // Exactly: the steps are taken as the drag takes them.
        QVERIFY2(
            MainForm->FScale == expected,
            qPrintable(QString::asprintf("%a != %a", double(MainForm->FScale), double(expected))));
        QCOMPARE(counter.Count(), frames);
        // Only the scale changes.
        QCOMPARE(MainForm->FOffsetX, 0.f);
        QCOMPARE(MainForm->FOffsetY, 0.f);
        QCOMPARE(MainForm->FAngleX, 0.f);
        QCOMPARE(MainForm->FAngleY, 0.f);
        QVERIFY(!MainForm->FDragging);
    }

    // A sideways wheel and a wheel over the bars change nothing and draw nothing.
    void elsewhereNothing() {
        FrameCounter counter;
        Wheel(Surface(), 120, false, true);
        Wheel(MainForm->StatusBar, 120);
        QCOMPARE(MainForm->FScale, 1.0f);
        QCOMPARE(counter.Count(), 0);
    }

    // The frame a notch draws is on screen at once, with the relief enlarged.
    void theFrameShowsTheNewScale() {
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (int y = 2; y < 8; ++y)
            for (int x = 2; x < 18; ++x)
                picture.setPixel(x, y, qRgb(0, 0, 255));
        MainForm->ModelPicture() = picture;
        MainForm->BuildModel();
        MainForm->DrawScene();
        auto bluePixels = [] {
            const QImage frame = TestSupport::Framebuffer();
            int count = 0;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    count += frame.pixel(x, y) == qRgb(0, 0, 255);
            return count;
        };
        const int before = bluePixels();
        QVERIFY(before > 0);
        Wheel(Surface(), 120);
        const int after = bluePixels();
        // The front face grows by the scale's square, 1.1 x 1.1 here.
        QVERIFY2(after > before * 1.15 && after < before * 1.3,
                 qPrintable(QString("%1 -> %2").arg(before).arg(after)));
    }

    // A real wheel through the X server: button 4 is a notch away from the user, button 5
    // towards.
    void realWheelButtons() {
        const QString xdotool = QStandardPaths::findExecutable("xdotool");
        if (xdotool.isEmpty())
            QSKIP("needs xdotool");
        const QPoint at =
            Surface()->mapToGlobal(QPoint(Surface()->width() - 40, Surface()->height() - 60));
        auto click = [&](const char* button) {
            QCOMPARE(QProcess::execute(xdotool, {"mousemove", QString::number(at.x()),
                                                 QString::number(at.y()), "click", button}),
                     0);
        };
        const float back = ScaleAfterDragSteps(-1);
        click("5");
        QTRY_COMPARE(MainForm->FScale, back);
        MainForm->FScale = 1.0f;
        click("4");
        QTRY_COMPARE(MainForm->FScale, 1.1f);
    }

    // Notches the X server has already sent when the first of them is handled are each taken,
    // in their order, and shown by one frame. The GUI thread waits for xdotool, so that all of
    // them are queued before any is handled.
    void queuedNotchesShareOneFrame_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("steps");
        QTest::newRow("four forward") << "4" << 4;
        QTest::newRow("three back") << "5" << -3;
    }
    void queuedNotchesShareOneFrame() {
        QFETCH(QString, button);
        QFETCH(int, steps);
        const QString xdotool = QStandardPaths::findExecutable("xdotool");
        if (xdotool.isEmpty())
            QSKIP("needs xdotool");
        const float expected = ScaleAfterDragSteps(steps);
        // Where no tool window lies over the drawing area.
        const QPoint at =
            Surface()->mapToGlobal(QPoint(Surface()->width() - 40, Surface()->height() - 60));
        QCOMPARE(QProcess::execute(xdotool,
                                   {"mousemove", QString::number(at.x()), QString::number(at.y())}),
                 0);
        QTest::qWait(100);
        FrameCounter counter;
        QCOMPARE(QProcess::execute(xdotool, {"click", "--repeat", QString::number(std::abs(steps)),
                                             "--delay", "0", button}),
                 0);
        // The notches are all sent; the program's reader takes them from the X server on a thread
        // of its own. Give it the time to, before this thread handles the first: all are then
        // queued when the first is handled, as on a busy frame.
        QThread::msleep(300);
        QTRY_VERIFY2(
            MainForm->FScale == expected,
            qPrintable(QString::asprintf("%a != %a", double(MainForm->FScale), double(expected))));
        QTest::qWait(200);
        QCOMPARE(counter.Count(), 1);
    }
};

VORRIN_QTEST_MAIN(MainWheelTest)
#include "MainWheel_qtest.moc"
