// Dragging on the drawing area: one fixed step per move event by the sign of the motion, the tool
// read at each move, and the frames drawn at the release or at every move with "Draw instantly".
#include "support/FrameCounter.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/DrawingSurface.h"
#include "support/TestSupport.h"
#include "ui/tools/ControlDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <cmath>

namespace {
struct ViewState {
    float offsetX, offsetY, scale, angleX, angleY, angleZ;
};
ViewState Read() {
    return {MainForm->FOffsetX, MainForm->FOffsetY, MainForm->FScale,
            MainForm->FAngleX,  MainForm->FAngleY,  MainForm->FAngleZ};
}
QWidget* Surface() {
    return MainForm->Surface();
}
const QPoint kStart(300, 200);
} // namespace

class MainMouseTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSupport::StartProgram(); }
    void cleanup() { TestSupport::StopProgram(); }

    // One move event of a drag under each tool, in each direction.
    void OneStep_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QPoint>("motion");
        QTest::addColumn<float>("offsetX");
        QTest::addColumn<float>("offsetY");
        QTest::addColumn<float>("scale");
        QTest::addColumn<float>("angleX");
        QTest::addColumn<float>("angleY");
        QTest::newRow("move 1 right")
            << "MoveButton" << QPoint(1, 0) << 0.5f << 0.f << 1.f << 0.f << 0.f;
        QTest::newRow("move 200 right")
            << "MoveButton" << QPoint(200, 0) << 0.5f << 0.f << 1.f << 0.f << 0.f;
        QTest::newRow("move up-left")
            << "MoveButton" << QPoint(-3, -90) << -0.5f << -0.5f << 1.f << 0.f << 0.f;
        QTest::newRow("move down")
            << "MoveButton" << QPoint(0, 7) << 0.f << 0.5f << 1.f << 0.f << 0.f;
        QTest::newRow("near/far down")
            << "NearFarButton" << QPoint(0, 1) << 0.f << 0.f << 1.1f << 0.f << 0.f;
        QTest::newRow("near/far up")
            << "NearFarButton" << QPoint(5, -40) << 0.f << 0.f << 0.9f << 0.f << 0.f;
        QTest::newRow("near/far sideways")
            << "NearFarButton" << QPoint(50, 0) << 0.f << 0.f << 1.f << 0.f << 0.f;
        QTest::newRow("rotate right")
            << "RotateButton" << QPoint(10, 0) << 0.f << 0.f << 1.f << 0.f << -0.5f;
        QTest::newRow("rotate diagonal")
            << "RotateButton" << QPoint(-10, 10) << 0.f << 0.f << 1.f << 0.5f << 0.5f;
        QTest::newRow("rotate up")
            << "RotateButton" << QPoint(0, -1) << 0.f << 0.f << 1.f << -0.5f << 0.f;
        QTest::newRow("no motion")
            << "RotateButton" << QPoint(0, 0) << 0.f << 0.f << 1.f << 0.f << 0.f;
    }
    void OneStep() {
        QFETCH(QString, tool);
        QFETCH(QPoint, motion);
        MainForm->findChild<QToolButton*>(tool)->click();
        QTest::mousePress(Surface(), Qt::LeftButton, {}, kStart);
        QTest::mouseMove(Surface(), kStart + motion);
        const ViewState v = Read();
        QTEST(v.offsetX, "offsetX");
        QTEST(v.offsetY, "offsetY");
        QTEST(v.scale, "scale");
        QTEST(v.angleX, "angleX");
        QTEST(v.angleY, "angleY");
        QCOMPARE(v.angleZ, 0.f);
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, kStart + motion);
    }

    // Each event adds one step whatever the distance; the tool is read at every move.
    void StepsPerEvent() {
        QTest::mousePress(Surface(), Qt::LeftButton, {}, kStart);
        QTest::mouseMove(Surface(), kStart + QPoint(1, 0));
        QTest::mouseMove(Surface(), kStart + QPoint(201, 0));
        QCOMPARE(MainForm->FOffsetX, 1.0f);
        MainForm->RotateButton->setChecked(true); // as if the tool changed between two events
        QTest::mouseMove(Surface(), kStart + QPoint(202, 0));
        QCOMPARE(MainForm->FOffsetX, 1.0f);
        QCOMPARE(MainForm->FAngleY, -0.5f);
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, kStart + QPoint(202, 0));
    }

    // The scale steps in extended precision: ten steps up from 1.0 come within 1e-7 of 0 (at
    // -0x1.39999ap-24, where steps in single precision would give -0x1.4p-24), the eleventh goes
    // to about -0.1.
    void NearFarToZeroAndBeyond() {
        MainForm->NearFarButton->click();
        QTest::mousePress(Surface(), Qt::LeftButton, {}, kStart);
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(Surface(), kStart - QPoint(0, i));
        QVERIFY(std::fabs(MainForm->FScale) < 1e-7f);
        QVERIFY2(MainForm->FScale == -0x1.39999ap-24f,
                 qPrintable(QString::asprintf("%a", double(MainForm->FScale))));
        QTest::mouseMove(Surface(), kStart - QPoint(0, 11));
        QVERIFY(std::fabs(MainForm->FScale + 0.1f) < 1e-6f);
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, kStart - QPoint(0, 11));
    }

    // Without "Draw instantly" a drag draws nothing until the release, which draws once; with it
    // every move draws.
    void FramesOfADrag() {
        FrameCounter frames;
        QTest::mousePress(Surface(), Qt::LeftButton, {}, kStart);
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(Surface(), kStart + QPoint(i, i));
        QCOMPARE(frames.Count(), 0);
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, kStart + QPoint(5, 5));
        QCOMPARE(frames.Count(), 1);

        ControlForm->DrawInstantly->setChecked(true);
        frames.Reset();
        QTest::mousePress(Surface(), Qt::LeftButton, {}, kStart);
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(Surface(), kStart + QPoint(i, 0));
        QCOMPARE(frames.Count(), 5);
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, kStart + QPoint(5, 0));
        QCOMPARE(frames.Count(), 6);
        QCOMPARE(MainForm->FOffsetX, 5.0f);
    }

    // The General control window closed: its "Draw instantly" box still decides whether the
    // screen follows a drag move by move or changes only at the release.
    void HiddenDrawInstantly_data() {
        QTest::addColumn<bool>("instantly");
        QTest::newRow("ticked") << true;
        QTest::newRow("unticked") << false;
    }
    void HiddenDrawInstantly() {
        QFETCH(bool, instantly);
        QImage picture(30, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        picture.setPixel(0, 0, qRgb(255, 255, 255));
        MainForm->ModelPicture() = picture;
        ControlForm->ApplyButton->click();
        if (ControlForm->DrawInstantly->isChecked() != instantly)
            QTest::mouseClick(ControlForm->DrawInstantly, Qt::LeftButton);
        ControlForm->close();
        QVERIFY(!ControlForm->isVisible());
        QTest::qWait(100);
        const QImage before = TestSupport::Screen();

        QTest::mousePress(Surface(), Qt::LeftButton, {}, kStart);
        for (int i = 1; i <= 3; ++i)
            QTest::mouseMove(Surface(), kStart + QPoint(i, i));
        const QImage during = TestSupport::Screen();
        QCOMPARE(during != before, instantly);
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, kStart + QPoint(3, 3));
        const QImage after = TestSupport::Screen();
        QVERIFY(after != before);
        if (instantly)
            QCOMPARE(after, during);
        QCOMPARE(MainForm->FOffsetX, 1.5f);
        QVERIFY(!ControlForm->isVisible());
    }

    // A right-button press starts no drag; its release draws once.
    void RightButton() {
        ControlForm->DrawInstantly->setChecked(true);
        FrameCounter frames;
        QTest::mousePress(Surface(), Qt::RightButton, {}, kStart);
        QTest::mouseMove(Surface(), kStart + QPoint(30, 30));
        QCOMPARE(MainForm->FOffsetX, 0.f);
        QCOMPARE(frames.Count(), 0);
        QTest::mouseRelease(Surface(), Qt::RightButton, {}, kStart + QPoint(30, 30));
        QCOMPARE(frames.Count(), 1);
        QVERIFY(!MainForm->FDragging);
    }

    // Another button pressed and released during a drag ends it; the left button still held
    // moves nothing.
    void OtherButtonEndsTheDrag() {
        QTest::mousePress(Surface(), Qt::LeftButton, {}, kStart);
        QTest::mouseMove(Surface(), kStart + QPoint(5, 0));
        QTest::mousePress(Surface(), Qt::RightButton, Qt::NoModifier, kStart + QPoint(5, 0));
        QTest::mouseRelease(Surface(), Qt::RightButton, Qt::NoModifier, kStart + QPoint(5, 0));
        QVERIFY(!MainForm->FDragging);
        QTest::mouseMove(Surface(), kStart + QPoint(10, 0));
        QCOMPARE(MainForm->FOffsetX, 0.5f);
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, kStart + QPoint(10, 0));
    }

    // Moves and the release outside the window still reach the drag.
    void OutsideTheWindow() {
        FrameCounter frames;
        QTest::mousePress(Surface(), Qt::LeftButton, {}, QPoint(20, 200));
        QTest::mouseMove(Surface(), QPoint(-40, 200));
        QTest::mouseMove(Surface(), QPoint(-40, Surface()->height() + 50));
        QCOMPARE(MainForm->FOffsetX, -0.5f);
        QCOMPARE(MainForm->FOffsetY, 0.5f);
        QCOMPARE(MainForm->FLastX, -40);
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, QPoint(-40, Surface()->height() + 50));
        QVERIFY(!MainForm->FDragging);
        QCOMPARE(frames.Count(), 1);
    }

    // Modifiers and the second press of a double click start a drag as a plain press does.
    void ShiftAndDoubleClick() {
        QTest::mousePress(Surface(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier,
                          kStart);
        QVERIFY(MainForm->FDragging);
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, kStart);
        QVERIFY(!MainForm->FDragging);
        const QPoint at = kStart + QPoint(10, 20);
        QMouseEvent second(QEvent::MouseButtonDblClick, at, Surface()->mapToGlobal(at),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Surface(), &second);
        QVERIFY(MainForm->FDragging);
        QCOMPARE(QPoint(MainForm->FLastX, MainForm->FLastY), at);
    }
};

VORRIN_QTEST_MAIN(MainMouseTest)
#include "MainMouse_qtest.moc"
