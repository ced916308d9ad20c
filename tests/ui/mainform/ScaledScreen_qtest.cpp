// On a scaled screen (run with QT_SCALE_FACTOR 1, 1.5 and 2) the relief fills the window as it
// does at ratio 1, and Save writes what the screen shows, at the screen's full resolution. The
// placement is computed from the projection alone, in logical pixels, then scaled by the ratio.
#include "ui/mainform/ControlBar.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/StatusBar.h"
#include "ui/mainform/DrawingSurface.h"
#include "support/TestSupport.h"
#include "ui/tools/ControlDlg.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <cmath>

namespace {
constexpr QRgb kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000;

// The bounding box of the pixels that are not white.
QRect Relief(const QImage& frame) {
    QRect box;
    for (int y = 0; y < frame.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            if ((line[x] | 0xFF000000) != kWhite)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

// Where the front faces (25 units from the eye) of a slab of 5 x 5 units, its top-left corner
// at the model origin, lie in a frame of a window with the given logical sizes, times `ratio`.
// The viewport is the outer size, from the client area's lower-left corner.
QRectF ExpectedRelief(bool perspective, QSizeF outer, double clientHeight, double ratio) {
    const double w = outer.width() * ratio, h = outer.height() * ratio;
    const double bottom = clientHeight * ratio; // the viewport's lower edge, from the top
    double left, top, width, height;
    if (perspective) {
        const double t = std::tan(30.0 * M_PI / 180.0); // half the 60 degree field of view
        left = w / 2;
        top = bottom - h / 2;
        width = 5.0 / 25.0 / (t * 1.5) * w / 2;
        height = 5.0 / 25.0 / t * h / 2;
    } else {
        left = w * 15.0 / 35.0;
        top = bottom - h / 2;
        width = w * 5.0 / 35.0;
        height = h * 5.0 / 40.0;
    }
    return {left, top, width, height};
}

bool Near(const QRect& got, const QRectF& expected, double tolerance) {
    return std::abs(got.left() - expected.left()) <= tolerance &&
           std::abs(got.top() - expected.top()) <= tolerance &&
           std::abs(got.right() + 1 - expected.right()) <= tolerance &&
           std::abs(got.bottom() + 1 - expected.bottom()) <= tolerance;
}

QString Describe(const QRect& got, const QRectF& expected) {
    return QStringLiteral("got %1,%2 %3x%4, expected %5,%6 %7x%8")
        .arg(got.x())
        .arg(got.y())
        .arg(got.width())
        .arg(got.height())
        .arg(expected.x())
        .arg(expected.y())
        .arg(expected.width())
        .arg(expected.height());
}
} // namespace

class ScaledScreenTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        TestSupport::StartProgram();
        QImage slab(50, 50, QImage::Format_RGB32);
        slab.fill(kRed);
        slab.setPixel(0, 0, kWhite);
        MainForm->ModelPicture() = slab;
        MainForm->BuildModel();
    }
    void cleanup() { TestSupport::StopProgram(); }

    // The test runs at the ratio its environment asks for.
    void ratioIsTheScaleFactor() {
        const double asked =
            qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        QCOMPARE(MainForm->devicePixelRatioF(), asked);
        QCOMPARE(MainForm->Surface()->DeviceSize(), MainForm->Surface()->size() * asked);
    }

    void reliefFillsTheWindowAsAtRatioOne_data() {
        QTest::addColumn<bool>("perspective");
        QTest::newRow("perspective") << true;
        QTest::newRow("orthographic") << false;
    }
    void reliefFillsTheWindowAsAtRatioOne() {
        QFETCH(bool, perspective);
        if (!perspective)
            ControlForm->Perspective->click(); // SetProjection, then DrawScene
        MainForm->DrawScene();
        const double ratio = MainForm->devicePixelRatioF();
        const QImage frame = TestSupport::Framebuffer();
        QCOMPARE(frame.size(), MainForm->size() * ratio);
        const QRectF expected = ExpectedRelief(perspective, MainForm->frameGeometry().size(),
                                               MainForm->height(), ratio);
        const QRect got = Relief(frame);
        QVERIFY2(Near(got, expected, ratio + 1), qPrintable(Describe(got, expected)));
    }

    // The saved picture is the drawing area between the bars in device pixels, the relief where
    // the screen shows it.
    void saveWritesTheScreenAtFullResolution() {
        QTemporaryDir dir;
        MainForm->FFileName = dir.filePath(QStringLiteral("relief.bmp"));
        MainForm->Save1->trigger();
        QCOMPARE(TestSupport::Messages(), QStringList());
        const QImage saved(MainForm->FFileName);
        QVERIFY(!saved.isNull());

        const double ratio = MainForm->devicePixelRatioF();
        const double top = MainForm->ControlBar1->height() * ratio;
        const double bottom = (MainForm->height() - MainForm->StatusBar->height()) * ratio;
        QCOMPARE(saved.width(), qRound(MainForm->width() * ratio));
        QCOMPARE(saved.height(), qRound(bottom) - qRound(top));
        const QRectF expected =
            ExpectedRelief(true, MainForm->frameGeometry().size(), MainForm->height(), ratio)
                .translated(0, -top);
        const QRect got = Relief(saved.convertToFormat(QImage::Format_RGB32));
        QVERIFY2(Near(got, expected, ratio + 1), qPrintable(Describe(got, expected)));
        // What the screen shows between the bars, pixel for pixel.
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32),
                 TestSupport::Framebuffer().copy(0, qRound(top), saved.width(), saved.height()));
    }
};

VORRIN_QTEST_MAIN(ScaledScreenTest)
#include "ScaledScreen_qtest.moc"
