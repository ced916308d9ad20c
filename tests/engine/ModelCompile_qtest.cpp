// List 1 as the build compiles it against the same blocks compiled one GL call per colour and
// vertex (support/ImmediateBlocks.h): GL must draw the same triangles from both, vertex for vertex
// and bit for bit, and every frame of them must be the same, pixel for pixel.
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/DrawingSurface.h"
#include "engine/ModelCompile.h"
#include "support/FeedbackProbe.h"
#include "support/ImmediateBlocks.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

Q_DECLARE_METATYPE(TModelValues)

namespace {
struct TDrawn {
    std::vector<FeedbackTriangle> Triangles;
    QList<QImage> Frames;
};

bool SamePlace(const FeedbackVertex& a, const FeedbackVertex& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Where GL's store of a list fills up in the middle of a strip, it goes on in a new piece that
// repeats the strip's last vertices, and triangles with no area, which draw no pixel, join them.
bool Degenerate(const FeedbackTriangle& t) {
    return SamePlace(t[0], t[1]) || SamePlace(t[1], t[2]) || SamePlace(t[0], t[2]);
}

// The list's triangles that have an area, then a frame from each of a few views: straight on, and turned so that
// the backs, the sides and the faces between neighbouring blocks show.
TDrawn Draw() {
    TDrawn drawn;
    MainForm->Surface()->MakeCurrent();
    for (const FeedbackTriangle& triangle : ListTriangles(1))
        if (!Degenerate(triangle))
            drawn.Triangles.push_back(triangle);
    const struct {
        float scale, x, y, z;
    } views[] = {{1, 0, 0, 0}, {2.5f, 3, 4, 1}, {1.5f, -14, 9, 0}, {4, 0, 18, 0}};
    for (const auto& view : views) {
        MainForm->FScale = view.scale;
        MainForm->FAngleX = view.x;
        MainForm->FAngleY = view.y;
        MainForm->FAngleZ = view.z;
        MainForm->DrawScene();
        drawn.Frames.append(TestSupport::Framebuffer());
    }
    return drawn;
}

bool SameVertex(const FeedbackVertex& a, const FeedbackVertex& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Uniform(const QImage& frame) {
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixel(x, y) != frame.pixel(0, 0))
                return false;
    return true;
}

QImage Picture(int width, int height, QRgb (*pixel)(int x, int y)) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, pixel(x, y));
    return picture;
}
} // namespace

class ModelCompileTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSupport::StartProgram(); }
    void cleanup() { TestSupport::StopProgram(); }

    void drawsAsPerVertexCalls_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<TModelValues>("values");
        const TModelValues usual{50, RGBToColor(128, 0, 128), RGBToColor(0, 0, 0)};

        QTest::newRow("one pixel") << Picture(1, 1, [](int, int) { return qRgb(9, 9, 9); })
                                   << usual;
        QTest::newRow("one block")
            << Picture(2, 1, [](int x, int) { return x ? qRgb(200, 10, 30) : qRgb(0, 0, 0); })
            << usual;
        // Every pixel but the key differs from it, each in a colour of its own; more blocks than
        // one fill of the arrays holds, and more vertices than GL keeps in one piece of a list.
        QTest::newRow("every pixel a block")
            << Picture(150, 90,
                       [](int x, int y) {
                           return x + y == 0 ? qRgb(255, 255, 255) : qRgb(x, y, (x * y) & 255);
                       })
            << usual;
        // Blocks with gaps between them, the figure being the key's colour.
        QTest::newRow("checkerboard")
            << Picture(40, 30,
                       [](int x, int y) {
                           return (x + y) % 2 ? qRgb(10, 200, 30) : qRgb(255, 255, 255);
                       })
            << TModelValues{-30, RGBToColor(250, 128, 64), RGBToColor(0, 0, 255)};
        // Flat blocks: their back lies on their front.
        QTest::newRow("no depth")
            << Picture(12, 12, [](int x, int y) { return qRgb(x * 20, y * 20, 100); })
            << TModelValues{0, RGBToColor(0, 0, 0), RGBToColor(255, 255, 255)};

        // A paletted picture is read through its colour table; an index past the table is black.
        QImage palette(30, 20, QImage::Format_Indexed8);
        palette.setColorTable({qRgb(255, 255, 255), qRgb(0, 255, 0), qRgb(0, 0, 255)});
        for (int y = 0; y < palette.height(); ++y)
            for (int x = 0; x < palette.width(); ++x)
                palette.scanLine(y)[x] = uchar((x * 7 + y * 3) % 5);
        QTest::newRow("palette") << palette << usual;

        // Heights: each block at the depth its value gives, with the sides, the top and the
        // bottom shaded as ever.
        const auto heights = [](THeightSource from, double min, double max, int levels,
                                bool invert, const QImage& map = QImage()) {
            TModelValues values{50, RGBToColor(128, 0, 128), RGBToColor(0, 0, 0)};
            values.Heights = THeightRule{from, min, max, levels, invert};
            values.HeightMap = map;
            return values;
        };
        const QImage ramp = Picture(64, 24, [](int x, int y) {
            return x + y == 0 ? qRgb(0, 0, 0) : qRgb(x * 4, 255 - y * 10, (x * y) & 255);
        });
        QTest::newRow("heights from brightness")
            << ramp << heights(THeightSource::Brightness, 5, 50, 256, false);
        QTest::newRow("heights inverted, few levels")
            << ramp << heights(THeightSource::Brightness, 0, 120, 4, true);
        QTest::newRow("heights towards the viewer")
            << ramp << heights(THeightSource::Brightness, 10, -40, 256, false);
        QTest::newRow("heights of a palette")
            << palette << heights(THeightSource::Brightness, 2, 60, 16, false);
        QImage alpha(20, 16, QImage::Format_ARGB32);
        for (int y = 0; y < alpha.height(); ++y)
            for (int x = 0; x < alpha.width(); ++x)
                alpha.setPixel(x, y, qRgba(200, 30, 30, (x * 13 + y * 5) & 255));
        alpha.setPixel(0, 0, qRgba(0, 0, 0, 255));
        QTest::newRow("heights from alpha")
            << alpha << heights(THeightSource::Alpha, 5, 50, 256, false);
        QTest::newRow("heights from a map")
            << ramp
            << heights(THeightSource::Map, 0, 80, 256, false,
                       Picture(64, 24, [](int x, int y) { return qRgb(y * 10, x * 3, 7); }));
    }
    void drawsAsPerVertexCalls() {
        QFETCH(QImage, picture);
        QFETCH(TModelValues, values);
        // Prepared on a thread of its own, as a window may prepare it.
        TPreparedModelPtr prepared;
        std::thread([&] { prepared = PrepareModel(picture, values); }).join();
        QVERIFY(prepared);
        MainForm->Surface()->MakeCurrent();
        CompilePreparedModel(*prepared);
        const TDrawn built = Draw();

        MainForm->Surface()->MakeCurrent();
        ApplyBackground(values.Background);
        ImmediateBlocks::Compile(picture, values);
        const TDrawn reference = Draw();

        QCOMPARE(built.Triangles.size(), reference.Triangles.size());
        for (size_t t = 0; t < built.Triangles.size(); ++t)
            for (size_t v = 0; v < 3; ++v)
                QVERIFY2(SameVertex(built.Triangles[t][v], reference.Triangles[t][v]),
                         qPrintable(QStringLiteral("triangle %1, vertex %2").arg(t).arg(v)));
        for (qsizetype f = 0; f < built.Frames.size(); ++f)
            QVERIFY2(built.Frames[f] == reference.Frames[f],
                     qPrintable(QStringLiteral("frame %1").arg(f)));
        // The frames show the relief, not only the background.
        if (!reference.Triangles.empty())
            QVERIFY(!Uniform(reference.Frames[0]));
    }

    // The preparation reports its progress as it goes, up to 1, and ends early when told to,
    // whether before it starts or on its way.
    void preparationReportsAndStops() {
        const QImage picture = Picture(700, 1100, [](int x, int y) { return qRgb(x, y, 0); });
        const TModelValues values{50, RGBToColor(128, 0, 128), 0};
        QList<double> reports;
        QVERIFY(PrepareModel(picture, values, nullptr, [&](double done) { reports.append(done); }));
        QVERIFY(reports.size() > 2);
        QCOMPARE(reports.last(), 1.0);
        QVERIFY(std::is_sorted(reports.begin(), reports.end()));
        QVERIFY(reports.first() < 0.5);

        std::atomic<bool> stop{true};
        QVERIFY(!PrepareModel(picture, values, &stop));
        stop = false;
        reports.clear();
        QVERIFY(!PrepareModel(picture, values, &stop, [&](double done) {
            reports.append(done);
            stop = true;
        }));
        QCOMPARE(reports.size(), 1);
    }
};

VORRIN_QTEST_MAIN(ModelCompileTest)
#include "ModelCompile_qtest.moc"
