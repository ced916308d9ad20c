// Frames read back from the framebuffer: where the relief lies in each projection and view
// state, fog, a failing density text, and that DrawScene has presented its frame on return.
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "base/ColorValue.h"
#include "ui/mainform/DrawingSurface.h"
#include "support/PaintedFrames.h"
#include "support/ServerCursor.h"
#include "support/TestSupport.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"
#include "ui/tools/NumericEdit.h"
#include "ui/tools/SpinEdit.h"

#include <GL/gl.h>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <cmath>
#include <cstdlib>

namespace {
constexpr QRgb kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000;

// 50 x 50 pixels of red: a slab of 5 x 5 units whose top-left pixel, the key, is no block.
QImage Slab() {
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(kRed);
    picture.setPixel(0, 0, kWhite);
    return picture;
}

// The viewport's centre in the framebuffer (top-left origin): the viewport spans the window's
// outer size from the client area's lower-left corner.
QPoint ViewportCentre() {
    const QRect outer = MainForm->frameGeometry();
    return {outer.width() / 2, MainForm->Surface()->height() - outer.height() / 2};
}

QImage Frame() {
    MainForm->DrawScene();
    return TestSupport::Framebuffer();
}

bool Close(QRgb a, QRgb b, int tolerance = 3) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString Hex(QRgb c) {
    return QString::number(c & 0xFFFFFF, 16);
}

// Pixels of the relief from `from` in steps of `step` until the background.
int Run(const QImage& frame, QPoint from, QPoint step) {
    int n = 0;
    for (QPoint p = from; frame.rect().contains(p) && frame.pixel(p) != kWhite; p += step)
        ++n;
    return n;
}

void SetDensity(const QString& text) {
    FogForm->DensityEdit->SetText(text);
}
} // namespace

class SceneTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        TestSupport::StartProgram();
        MainForm->ModelPicture() = Slab();
        MainForm->BuildModel();
    }
    void cleanup() { TestSupport::StopProgram(); }

    // The picture's top-left corner lies at the viewport's centre in perspective and at 15/35
    // of its width in the orthographic projection; the picture extends right and down.
    void restingCorner_data() {
        QTest::addColumn<bool>("perspective");
        QTest::newRow("perspective") << true;
        QTest::newRow("orthographic") << false;
    }
    void restingCorner() {
        QFETCH(bool, perspective);
        if (perspective)
            MainForm->DrawScene();
        else
            ControlForm->Perspective->click(); // SetProjection, then DrawScene
        QCOMPARE(ControlForm->Perspective->isChecked(), perspective);
        const QRect outer = MainForm->frameGeometry();
        const QPoint corner =
            perspective ? ViewportCentre() : QPoint(outer.width() * 15 / 35, ViewportCentre().y());
        const QImage frame = TestSupport::Framebuffer(); // the frame the click drew
        QCOMPARE(frame.pixel(corner + QPoint(20, 20)), kRed);
        for (QPoint away : {QPoint(-6, 6), QPoint(6, -6), QPoint(-6, -6)})
            QCOMPARE(frame.pixel(corner + away), kWhite);
        QCOMPARE(frame.pixel(corner + QPoint(4, 4)), kRed);
    }

    // Switching the projection off and on again changes nothing of the view.
    void projectionRoundTrip() {
        const QImage before = Frame();
        ControlForm->Perspective->click();
        QVERIFY(TestSupport::Framebuffer() != before);
        ControlForm->Perspective->click();
        QCOMPARE(TestSupport::Framebuffer(), before);
    }

    void offsetsMoveRightAndDown() {
        const QPoint c = ViewportCentre();
        MainForm->FOffsetX = 1;
        MainForm->FOffsetY = 1;
        const QImage frame = Frame();
        QCOMPARE(frame.pixel(c + QPoint(5, 5)), kWhite);
        QCOMPARE(frame.pixel(c + QPoint(5, 25)), kWhite);
        QCOMPARE(frame.pixel(c + QPoint(25, 5)), kWhite);
        QCOMPARE(frame.pixel(c + QPoint(25, 25)), kRed);
    }

    void scaleZeroDrawsNothing() {
        MainForm->FScale = 0;
        const QImage frame = Frame();
        QImage white(frame.size(), QImage::Format_RGB32);
        white.fill(kWhite);
        QCOMPARE(frame, white);
    }

    // A scale of -1 turns the relief about the line of sight and reverses its depth: it lies up
    // and left of the centre, and the faces at z = 0, 30 units away, face the viewer, so it looks
    // smaller than the faces 25 units away that show at rest.
    void negativeScale() {
        const QPoint c = ViewportCentre();
        QCOMPARE(Frame().pixel(c + QPoint(63, 20)), kRed);
        MainForm->FScale = -1;
        const QImage frame = Frame();
        QCOMPARE(frame.pixel(c + QPoint(-20, -20)), kRed);
        QCOMPARE(frame.pixel(c + QPoint(20, 20)), kWhite);
        QCOMPARE(frame.pixel(c + QPoint(-63, -20)), kWhite);
        QCOMPARE(frame.pixel(c + QPoint(-52, -20)), kRed);
    }

    // A quarter turn about X shows the relief edge-on: the top sides (y = row / 10) of the first
    // row face the viewer, in the shade colour with red raised.
    void edgeOn() {
        MainForm->FAngleX = 9;
        const QImage frame = Frame();
        const QPoint c = ViewportCentre();
        const QRgb top = qRgb(153, 0, 102);
        QVERIFY2(Close(frame.pixel(c + QPoint(20, 20)), top),
                 qPrintable(Hex(frame.pixel(c + QPoint(20, 20)))));
        QCOMPARE(frame.pixel(c + QPoint(20, -6)), kWhite);
    }

    // The rotations turn the model about its own axes, first about Z, then Y, then X. Turned a
    // quarter about each with the General control window's buttons, a small block at (4.05,
    // 2.05) lands where that order puts it, worked out here; every other order of the three
    // turns would put it at least 40 pixels away.
    void rotationOrder() {
        QImage picture(50, 30, QImage::Format_RGB32);
        picture.fill(kWhite);
        for (int y = 19; y <= 21; ++y)
            for (int x = 39; x <= 41; ++x)
                picture.setPixel(x, y, kRed);
        MainForm->ModelPicture() = picture;
        ControlForm->LenghtShade->setText(QStringLiteral("2")); // 0.2 deep
        ControlForm->ApplyButton->click();
        for (QRadioButton* axis :
             {ControlForm->XButton, ControlForm->YButton, ControlForm->ZButton}) {
            axis->click();
            for (int step = 0; step < 18; ++step) // 18 steps of 5 degrees
                ControlForm->UpButton->click();
        }
        QCOMPARE(MainForm->FAngleX, 9.0f);
        QCOMPARE(MainForm->FAngleY, 9.0f);
        QCOMPARE(MainForm->FAngleZ, 9.0f);

        // A quarter turn about Z takes (x, y, z) to (-y, x, z), about Y to (z, y, -x), about X
        // to (x, -z, y): the block's centre (4.05, 2.05, -0.1) goes to (-2.05, 4.05, -0.1), then
        // (-0.1, 4.05, 2.05), then (-0.1, -2.05, 4.05). The eye sees model (x, y, z) at
        // (x, -y, -z - 30), and perspective puts it cot(30°) / 1.5 · x / d of half the viewport
        // right of the centre and cot(30°) · y / d of half its height up, d its distance.
        const double cot30 = 1.7320508075688772, x = -0.1, y = -2.05, z = 4.05;
        const double d = z + 30;
        const QRect outer = MainForm->frameGeometry();
        const QPointF expected =
            QPointF(ViewportCentre()) + QPointF(outer.width() / 2.0 * cot30 / 1.5 * x / d,
                                                outer.height() / 2.0 * cot30 * y / d);
        const QImage frame = TestSupport::Framebuffer();
        QPointF sum;
        int n = 0;
        for (int row = 0; row < frame.height(); ++row)
            for (int column = 0; column < frame.width(); ++column)
                if (frame.pixel(column, row) != kWhite) {
                    sum += QPointF(column + 0.5, row + 0.5);
                    ++n;
                }
        QVERIFY(n > 0);
        const QPointF centre = sum / n;
        const QPointF miss = centre - expected;
        QVERIFY2(std::hypot(miss.x(), miss.y()) < 5,
                 qPrintable(QStringLiteral("block at (%1, %2), expected (%3, %4)")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(expected.x())
                                .arg(expected.y())));
    }

    // The hourglass is on screen while a frame is drawn, not only set and restored once it is
    // done. The X server tells when it showed which cursor: the hourglass must come up at the
    // start of a frame long enough to tell (a large relief), stay for most of it, and give way
    // to the pointer's own cursor at its end.
    void hourglassDuringAFrame() {
        QImage picture(400, 400, QImage::Format_RGB32);
        picture.fill(kRed);
        picture.setPixel(0, 0, kWhite);
        MainForm->ModelPicture() = picture;
        MainForm->BuildModel();
        ControlForm->move(MainForm->frameGeometry().right() + 20, 300);
        QCursor::setPos(MainForm->mapToGlobal(MainForm->rect().center()));
        TServerCursorWatch watch;
        QVERIFY(watch.Watching());
        QTest::qWait(200);
        const unsigned long normal = watch.Current();
        (void)watch.Changes();

        QElapsedTimer frame;
        frame.start();
        FogForm->Button1->click(); // Apply: one frame
        const qint64 took = frame.elapsed();
        QTest::qWait(50);
        const QList<TServerCursorWatch::TChange> changes = watch.Changes();
        QVERIFY2(changes.size() >= 2, "the cursor did not change");
        QCOMPARE(changes.last().Serial, normal);
        QVERIFY(changes.first().Serial != normal);
        const unsigned long shown = changes.last().Time - changes.first().Time;
        QVERIFY2(shown * 4 >= unsigned(took),
                 qPrintable(QStringLiteral("the hourglass showed for %1 ms of a frame of %2 ms")
                                .arg(shown)
                                .arg(took)));
        QCOMPARE(watch.Current(), normal);
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    // The aspect ratio stays 1.5 whatever the window's shape: a wider window stretches the
    // relief sideways.
    void resizeStretches() {
        auto ratio = [] {
            const QImage frame = Frame();
            const QPoint c = ViewportCentre();
            return double(Run(frame, c + QPoint(2, 20), {1, 0})) /
                   double(Run(frame, c + QPoint(20, 2), {0, 1}));
        };
        const double square = ratio();
        QVERIFY2(square > 0.95 && square < 1.05, qPrintable(QString::number(square)));
        MainForm->resize(MainForm->width() * 3 / 2, MainForm->height());
        QTRY_COMPARE(MainForm->Surface()->width(), MainForm->width());
        const double wide = ratio();
        QVERIFY2(wide > 1.4 && wide < 1.6, qPrintable(QString::number(wide)));
    }

    // Exactly "0" switches fog off in every mode; "00" is density 0, which leaves exponential
    // fog clear and has linear fog grow with distance: 25 units of 100 to the front faces.
    void fog_data() {
        QTest::addColumn<QString>("density");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRgb>("model");
        const QRgb linear25 = qRgb(223, 0, 32); // 0.75 red + 0.25 purple
        for (int mode : {1, 2, 3})
            QTest::addRow("\"0\", mode %d", mode) << "0" << mode << kRed;
        QTest::newRow("\"00\", EXP") << "00" << 1 << kRed;
        QTest::newRow("\"00\", EXP2") << "00" << 2 << kRed;
        QTest::newRow("\"00\", linear") << "00" << 3 << linear25;
        QTest::newRow("\"7\", linear") << "7" << 3 << linear25;
    }
    void fog() {
        QFETCH(QString, density);
        QFETCH(int, mode);
        QFETCH(QRgb, model);
        QRadioButton* modes[] = {FogForm->RadioButton1, FogForm->RadioButton2,
                                 FogForm->RadioButton3};
        modes[mode - 1]->setChecked(true);
        SetDensity(density);
        FogForm->Button1->click(); // DrawScene
        QCOMPARE(TestSupport::Messages(), QStringList());
        const QImage frame = TestSupport::Framebuffer();
        const QRgb got = frame.pixel(ViewportCentre() + QPoint(20, 20));
        QVERIFY2(Close(got, model), qPrintable(Hex(got)));
        // The background keeps the clear colour.
        QCOMPARE(frame.pixel(5, frame.height() - 25), kWhite);
    }

    // A frame whose density text is no integer stops, tells the command's caller, and leaves
    // nothing behind: the matrix, depth test, fog and cursor are as before.
    void failingDensityUnwinds() {
        const QImage reference = Frame();
        MainForm->Surface()->MakeCurrent();
        GLfloat before[16], after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        SetDensity(" 1x");
        for (int k = 0; k < 3; ++k)
            FogForm->Button1->click();
        QCOMPARE(TestSupport::Messages(), QStringList(3, "' 1x' is not a valid integer value"));
        MainForm->Surface()->MakeCurrent();
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        QVERIFY(std::equal(before, before + 16, after));
        QVERIFY(!glIsEnabled(GL_DEPTH_TEST));
        QVERIFY(!glIsEnabled(GL_FOG));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // The failing frames were not presented: the last good one is still on screen.
        QCOMPARE(TestSupport::Framebuffer(), reference);
        SetDensity("0");
        QCOMPARE(Frame(), reference);
    }

    // With nothing to paint on, a command's frame still runs and raises its error.
    void hiddenWindowStillRaises() {
        MainForm->hide();
        SetDensity("-");
        FogForm->Button1->click();
        QCOMPARE(TestSupport::Messages(), QStringList{"'-' is not a valid integer value"});
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // Paints that fail tell the user once, not at every repaint; after a good frame a new
    // failure is told again. A command's failure is not told again by the paints after it.
    void failingPaintsTellOnce() {
        auto paint = [] {
            MainForm->Surface()->update();
            QTest::qWait(30);
        };
        SetDensity("");
        for (int k = 0; k < 3; ++k)
            paint();
        QCOMPARE(TestSupport::Messages(), QStringList{"'' is not a valid integer value"});
        SetDensity("0");
        paint();
        SetDensity("q");
        paint();
        paint();
        QCOMPARE(TestSupport::Messages().size(), 2);
        QCOMPARE(TestSupport::Messages().last(), "'q' is not a valid integer value");
        FogForm->Button1->click();
        paint();
        QCOMPARE(TestSupport::Messages().size(), 3);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // The surface asked for: double-buffered RGBA with 24 colour bits and 32 depth bits; what
    // GL grants must have colour and depth, and a true-colour display needs no palette.
    void surfaceFormat() {
        const QSurfaceFormat asked = MainForm->Surface()->format();
        QCOMPARE(asked.swapBehavior(), QSurfaceFormat::DoubleBuffer);
        QCOMPARE(asked.redBufferSize() + asked.greenBufferSize() + asked.blueBufferSize(), 24);
        QCOMPARE(asked.depthBufferSize(), 32);
        QVERIFY(MainForm->Surface()->MakeCurrent());
        const QSurfaceFormat granted = QOpenGLContext::currentContext()->format();
        QCOMPARE(granted.redBufferSize() + granted.greenBufferSize() + granted.blueBufferSize(),
                 24);
        GLint depthBits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        QVERIFY(depthBits >= 16);
        QVERIFY(MainForm->Surface()->Palette().empty());
    }

    // DrawScene has drawn exactly one frame and presented it when it returns: the X server
    // shows it.
    void drawScenePresents() {
        MainForm->ModelPicture() = QImage();
        ControlForm->BackGround->SetBrushColor(RGBToColor(0, 0, 255));
        MainForm->BuildModel(); // the clear colour changes, nothing is drawn
        const QPoint inside =
            MainForm->Surface()->mapTo(MainForm, QPoint(50, MainForm->Surface()->height() - 40));
        QCOMPARE(TestSupport::Screen().pixel(inside), kWhite);
        const PaintedFrames frames(MainForm->Surface());
        MainForm->DrawScene();
        QCOMPARE(frames.Count(), 1); // one frame, whole
        QCOMPARE(TestSupport::Screen().pixel(inside), qRgb(0, 0, 255));
    }

    // Uncovering part of the drawing area is a paint of the main window: it draws a frame, so
    // that a setting changed in the meantime shows.
    void uncoveringDrawsAFrame() {
        QTest::qWait(100);
        FogForm->move(MainForm->Surface()->mapToGlobal(QPoint(20, 60)));
        FogForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FogForm));
        QTest::qWait(100);
        const PaintedFrames frames(MainForm->Surface());
        FogForm->hide();
        QTRY_VERIFY(frames.Count() > 0);
    }

    // Frames asked for one right after the other, with no event loop between them (a drag with
    // "Draw instantly" ticked), are each on screen when DrawScene returns.
    void backToBackFramesAreEachPresented() {
        MainForm->ModelPicture() = QImage();
        const QPoint inside =
            MainForm->Surface()->mapTo(MainForm, QPoint(50, MainForm->Surface()->height() - 40));
        for (int i = 0; i < 4; ++i) {
            const int level = 40 + 50 * i;
            ControlForm->BackGround->SetBrushColor(RGBToColor(level, 0, 0));
            MainForm->BuildModel();
            MainForm->DrawScene();
            QCOMPARE(TestSupport::Screen().pixel(inside), qRgb(level, 0, 0));
        }
    }
};

VORRIN_QTEST_MAIN(SceneTest)
#include "Scene_qtest.moc"
