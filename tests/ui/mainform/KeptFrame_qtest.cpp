// Paints of the drawing area that the window system asks for (an uncovered part, a repaint):
// while nothing the frame reads has changed they put the last frame back on screen, pixel for
// pixel, without replaying the model; any change since shows at once, the Fog window's settings
// not yet applied included. A frame that a command asks for is always drawn.
#include "ui/mainform/ControlBar.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/StatusBar.h"
#include "base/ColorValue.h"
#include "ui/mainform/DrawingSurface.h"
#include "support/ListReplays.h"
#include "support/PaintedFrames.h"
#include "support/TestSupport.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"
#include "ui/tools/SpinEdit.h"

#include <GL/gl.h>
#include <QRadioButton>

namespace {
TDrawingSurface& Surface() {
    return *MainForm->Surface();
}

// The drawing area between the bars, as the X server shows it.
QImage ShownFrame() {
    const int top = MainForm->ControlBar1->height(), bottom = MainForm->StatusBar->y();
    return TestSupport::Screen().copy(0, top, MainForm->width(), bottom - top);
}

// Puts the Fog window over the drawing area, lets `change` act while it is there, and takes the
// window away again; returns once the drawing area has been repainted.
template <class Change> void CoverAndUncover(Change&& change) {
    FogForm->move(MainForm->Surface()->mapToGlobal(QPoint(20, 60)));
    FogForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FogForm));
    QTest::qWait(100);
    change();
    const PaintedFrames paints(MainForm->Surface());
    FogForm->hide();
    QTRY_VERIFY(paints.Count() > 0);
    QTest::qWait(100);
}

enum class Change { UnappliedFog, ViewMoved, GLWorkOutsideAFrame };
} // namespace

class KeptFrameTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        TestSupport::StartProgram();
        ControlForm->hide();
        ListReplays::Compile(Surface(), qRgb(200, 0, 0));
    }
    void cleanup() { TestSupport::StopProgram(); }

    // Uncovered or repainted without a change, the drawing area shows the very pixels of the
    // last frame and the model is not replayed; a command's DrawScene still draws.
    void unchangedScenePaintsNoFrame_data() {
        QTest::addColumn<bool>("uncover");
        QTest::newRow("a window over it goes away") << true;
        QTest::newRow("a repaint") << false;
    }
    void unchangedScenePaintsNoFrame() {
        QFETCH(bool, uncover);
        const int before = ListReplays::Count(Surface());
        MainForm->DrawScene();
        const QImage shown = ShownFrame();
        // The square lies right of and below the viewport's centre.
        const QRect outer = MainForm->frameGeometry();
        const QPoint inSquare(outer.width() / 2 + 10,
                              MainForm->Surface()->height() - outer.height() / 2 + 10);
        QCOMPARE(TestSupport::Framebuffer().pixel(inSquare), qRgb(200, 0, 0));
        if (uncover) {
            CoverAndUncover([] {});
        } else {
            const PaintedFrames paints(MainForm->Surface());
            MainForm->Surface()->repaint();
            QCOMPARE(paints.Count(), 1);
        }
        QVERIFY(ShownFrame() == shown);
        QCOMPARE(ListReplays::Count(Surface()) - before, 1);

        const int drawn = ListReplays::Count(Surface());
        MainForm->DrawScene();
        MainForm->DrawScene();
        QCOMPARE(ListReplays::Count(Surface()) - drawn, 2);
    }

    // A change made while the drawing area is covered, without a frame of its own, shows when it
    // is uncovered: the frame is drawn once, as DrawScene draws it.
    void changesShowWhenUncovered_data() {
        QTest::addColumn<Change>("change");
        QTest::newRow("fog set, not applied") << Change::UnappliedFog;
        QTest::newRow("view moved") << Change::ViewMoved;
        QTest::newRow("GL work outside a frame") << Change::GLWorkOutsideAFrame;
    }
    void changesShowWhenUncovered() {
        QFETCH(Change, change);
        // Reading the count is GL work outside a frame: it is read before the first frame.
        int before = ListReplays::Count(Surface()), frames = 2;
        MainForm->DrawScene();
        const QImage old = ShownFrame();
        CoverAndUncover([&] {
            switch (change) {
            case Change::UnappliedFog:
                FogForm->ShadeColor->SetBrushColor(RGBToColor(0, 0, 255));
                FogForm->RadioButton2->setChecked(true);
                FogForm->DensityEdit->SetText(QStringLiteral("4"));
                break;
            case Change::ViewMoved:
                MainForm->FOffsetX += 2;
                break;
            case Change::GLWorkOutsideAFrame:
                // As a model build does: list 1 compiled anew, and the clear colour set.
                ListReplays::Compile(Surface(), qRgb(0, 150, 0));
                glClearColor(1, 1, 0, 1);
                before = 0;
                frames = 1;
                break;
            }
        });
        const QImage uncovered = ShownFrame();
        QCOMPARE(ListReplays::Count(Surface()) - before, frames);
        QVERIFY(uncovered != old);
        // The same scene drawn by a command gives the same pixels.
        MainForm->DrawScene();
        QVERIFY(ShownFrame() == uncovered);
    }
};

VORRIN_QTEST_MAIN(KeptFrameTest)
#include "KeptFrame_qtest.moc"
