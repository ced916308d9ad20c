// The model display list as GL holds it, read back through transform feedback: the blocks'
// faces, vertices and colours, their order, and the builder's failures.
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "base/ColorValue.h"
#include "ui/mainform/DrawingSurface.h"
#include "engine/ModelBuilder.h"
#include "support/FeedbackProbe.h"
#include "support/MemoryFigure.h"
#include "support/TestSupport.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/NumericEdit.h"

#include <GL/gl.h>
#include <QPushButton>
#include <array>
#include <cmath>

namespace {
using Vec3 = std::array<float, 3>;

struct Corner {
    Vec3 at;
    Vec3 colour;
};
// A face: the four corners of two consecutive triangles, each with its colour.
using Face = std::vector<Corner>;

bool Near(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) {
    for (int k = 0; k < 3; ++k)
        if (std::fabs(a[size_t(k)] - b[size_t(k)]) > tolerance)
            return false;
    return true;
}

std::vector<FeedbackTriangle> ListNow() {
    MainForm->Surface()->MakeCurrent();
    return ListTriangles(1);
}

// GL draws every quad as two triangles; their distinct corners are the quad's.
std::vector<Face> Faces() {
    const auto triangles = ListNow();
    std::vector<Face> faces;
    for (size_t t = 0; t + 1 < triangles.size(); t += 2) {
        Face face;
        for (size_t k : {t, t + 1})
            for (const FeedbackVertex& v : triangles[k]) {
                const Corner c{{v.x, v.y, v.z}, {v.r, v.g, v.b}};
                bool seen = false;
                for (const Corner& f : face)
                    seen = seen || Near(f.at, c.at, 1e-5f);
                if (!seen)
                    face.push_back(c);
            }
        faces.push_back(face);
    }
    return faces;
}

// The face has exactly these corners, each in its colour, in any order.
bool FaceIs(const Face& face, const Face& expected) {
    if (face.size() != expected.size())
        return false;
    for (const Corner& e : expected) {
        bool found = false;
        for (const Corner& c : face)
            found = found || (Near(c.at, e.at) && Near(c.colour, e.colour, 2e-3f));
        if (!found)
            return false;
    }
    return true;
}

QString Describe(const Face& face) {
    QString text;
    for (const Corner& c : face)
        text += QStringLiteral("(%1 %2 %3 | %4 %5 %6) ")
                    .arg(c.at[0])
                    .arg(c.at[1])
                    .arg(c.at[2])
                    .arg(c.colour[0])
                    .arg(c.colour[1])
                    .arg(c.colour[2]);
    return text;
}

// The six faces of the block of pixel (j, i), in the order the builder emits them.
std::vector<Face> ExpectedBlock(int j, int i, float zb, Vec3 p, Vec3 s, Vec3 bottom, Vec3 top) {
    const float x0 = j / 10.f, x1 = (j + 1) / 10.f, y0 = i / 10.f, y1 = (i + 1) / 10.f;
    return {
        {{{x0, y1, 0}, p}, {{x0, y0, 0}, p}, {{x1, y1, 0}, p}, {{x1, y0, 0}, p}},     // z = 0
        {{{x1, y1, 0}, p}, {{x1, y0, 0}, p}, {{x1, y1, zb}, p}, {{x1, y0, zb}, s}},   // x = x1
        {{{x1, y1, zb}, p}, {{x1, y0, zb}, s}, {{x0, y1, zb}, s}, {{x0, y0, zb}, p}}, // z = zb
        {{{x0, y1, zb}, s}, {{x0, y0, zb}, p}, {{x0, y1, 0}, p}, {{x0, y0, 0}, s}},   // x = x0
        {{{x0, y1, 0}, bottom},
         {{x1, y1, 0}, bottom},
         {{x1, y1, zb}, bottom},
         {{x0, y1, zb}, bottom}},
        {{{x0, y0, 0}, top}, {{x1, y0, 0}, top}, {{x1, y0, zb}, top}, {{x0, y0, zb}, top}},
    };
}

QImage RgbPicture(const QList<QList<QRgb>>& rows) {
    QImage picture(int(rows.value(0).size()), int(rows.size()), QImage::Format_RGB32);
    for (int i = 0; i < picture.height(); ++i)
        for (int j = 0; j < picture.width(); ++j)
            picture.setPixel(j, i, rows[i][j]);
    return picture;
}

constexpr QRgb W = 0xFFFFFFFF, R = 0xFFFF0000, G = 0xFF00FF00;

Vec3 GL(int r, int g, int b) {
    return {r / 255.f, g / 255.f, b / 255.f};
}
} // namespace

class ModelBuilderTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSupport::StartProgram(); }
    void cleanup() {
        TestSupport::SetAvailableMemory(0);
        TestSupport::StopProgram();
    }

    void blockFacesAndColours_data() {
        QTest::addColumn<TColor>("shade");
        QTest::addColumn<Vec3>("sides");
        QTest::addColumn<Vec3>("bottom");
        QTest::addColumn<Vec3>("top");
        // Purple: green clamps at 0 on both the lowered and the "raised" side.
        QTest::newRow("default purple") << clPurple << Vec3{0.502f, 0, 0.502f}
                                        << Vec3{0.402f, 0, 0.402f} << Vec3{0.602f, 0, 0.402f};
        // Red raised past 1 clamps; green and blue lowered, not raised.
        QTest::newRow("light") << RGBToColor(250, 128, 64) << GL(250, 128, 64)
                               << Vec3{250 / 255.f - .1f, 128 / 255.f - .1f, 64 / 255.f - .1f}
                               << Vec3{1, 128 / 255.f - .1f, 64 / 255.f - .1f};
    }
    void blockFacesAndColours() {
        QFETCH(TColor, shade);
        QFETCH(Vec3, sides);
        QFETCH(Vec3, bottom);
        QFETCH(Vec3, top);
        ControlForm->ShadeColor->SetBrushColor(shade);
        MainForm->ModelPicture() = RgbPicture({{W, qRgb(10, 200, 30)}});
        MainForm->BuildModel();
        const auto faces = Faces();
        const auto expected = ExpectedBlock(1, 0, -5, GL(10, 200, 30), sides, bottom, top);
        QCOMPARE(faces.size(), expected.size());
        for (size_t f = 0; f < faces.size(); ++f)
            QVERIFY2(FaceIs(faces[f], expected[f]),
                     qPrintable(QStringLiteral("face %1: %2").arg(f).arg(Describe(faces[f]))));
    }

    // Rows outer, columns inner; a paletted picture is read through its colour table.
    void blocksInRowOrderFromPalette() {
        QImage picture(3, 2, QImage::Format_Indexed8);
        picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 255, 0), qRgb(0, 0, 255)});
        const uchar rows[2][3] = {{0, 1, 0}, {2, 0, 1}};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                picture.setPixel(j, i, rows[i][j]);
        MainForm->ModelPicture() = picture;
        MainForm->BuildModel();
        const auto faces = Faces();
        QCOMPARE(faces.size(), size_t(18));
        const struct {
            int j, i;
            Vec3 p;
        } blocks[] = {{1, 0, {0, 1, 0}}, {0, 1, {0, 0, 1}}, {2, 1, {0, 1, 0}}};
        const Vec3 s{0.502f, 0, 0.502f}, bottom{0.402f, 0, 0.402f}, top{0.602f, 0, 0.402f};
        for (int b = 0; b < 3; ++b) {
            const auto expected =
                ExpectedBlock(blocks[b].j, blocks[b].i, -5, blocks[b].p, s, bottom, top);
            for (size_t f = 0; f < 6; ++f)
                QVERIFY2(FaceIs(faces[size_t(b) * 6 + f], expected[f]),
                         qPrintable(QStringLiteral("block %1 face %2").arg(b).arg(f)));
        }
    }

    void whichPixelsBecomeBlocks_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QList<QPoint>>("blocks");
        QTest::newRow("empty picture") << QImage() << QList<QPoint>{};
        QTest::newRow("one colour") << RgbPicture({{R, R}, {R, R}}) << QList<QPoint>{};
        // The key pixel lies in the figure: the background becomes the blocks.
        QTest::newRow("key in the figure")
            << RgbPicture({{R, W, R}, {W, R, G}}) << QList<QPoint>{{1, 0}, {0, 1}, {2, 1}};
        // One pixel wide: the rows follow each other without padding.
        QTest::newRow("one pixel wide")
            << RgbPicture({{W}, {R}, {W}, {G}}) << QList<QPoint>{{0, 1}, {0, 3}};
        // Rows with padding after them, as a picture over a buffer of its own has.
        static const QRgb padded[2][4] = {{W, R, 0xFF123456, 0xFF654321}, {G, W, R, G}};
        QTest::newRow("padded rows")
            << QImage(reinterpret_cast<const uchar*>(padded), 2, 2, 16, QImage::Format_RGB32)
            << QList<QPoint>{{1, 0}, {0, 1}};
        // The alpha byte is no part of a pixel's colour.
        QImage alpha(3, 1, QImage::Format_ARGB32);
        alpha.setPixel(0, 0, 0x00FFFFFF);
        alpha.setPixel(1, 0, 0xFFFFFFFF);
        alpha.setPixel(2, 0, 0x80FF0000);
        QTest::newRow("alpha ignored") << alpha << QList<QPoint>{{2, 0}};
    }
    void whichPixelsBecomeBlocks() {
        QFETCH(QImage, picture);
        QFETCH(QList<QPoint>, blocks);
        MainForm->ModelPicture() = RgbPicture({{W, R, R}}); // an earlier model to replace
        MainForm->BuildModel();
        MainForm->ModelPicture() = picture;
        MainForm->BuildModel();
        const auto faces = Faces();
        QCOMPARE(faces.size(), size_t(blocks.size()) * 6);
        for (qsizetype b = 0; b < blocks.size(); ++b) {
            // The first corner of each block's z = 0 face is (x0, y1, 0).
            const Face& front = faces[size_t(b) * 6];
            const Vec3 corner{blocks[b].x() / 10.f, (blocks[b].y() + 1) / 10.f, 0};
            bool found = false;
            for (const Corner& c : front)
                found = found || Near(c.at, corner);
            QVERIFY2(found, qPrintable(Describe(front)));
        }
    }

    void lengths_data() {
        QTest::addColumn<QString>("length");
        QTest::addColumn<float>("zb");
        QTest::newRow("0: flat blocks") << "0" << 0.f;
        QTest::newRow("negative: away from the viewer") << "-20" << 2.f;
    }
    void lengths() {
        QFETCH(QString, length);
        QFETCH(float, zb);
        ControlForm->LenghtShade->setText(length);
        MainForm->ModelPicture() = RgbPicture({{W, R}});
        MainForm->BuildModel();
        const auto triangles = ListNow();
        QCOMPARE(triangles.size(), size_t(12));
        for (const auto& t : triangles)
            for (const FeedbackVertex& v : t)
                QVERIFY2(std::fabs(v.z) < 1e-5f || std::fabs(v.z - zb) < 1e-5f,
                         qPrintable(QString::number(v.z)));
        const FeedbackVertex& deep = triangles[4][0]; // a corner of the face z = zb
        QCOMPARE(deep.z, zb);
    }

    // A rejected length or a list too large for memory leaves the old model; both come after
    // the new background colour is set, and before the list is opened.
    void failuresKeepTheOldModel_data() {
        QTest::addColumn<QString>("length");
        QTest::addColumn<quint64>("available");
        QTest::addColumn<QString>("message");
        // The field keeps to digits and minus signs; a misplaced minus is no integer.
        QTest::newRow("length") << "5-" << quint64(0) << "'5-' is not a valid integer value";
        QTest::newRow("empty length") << "" << quint64(0) << "'' is not a valid integer value";
        QTest::newRow("memory") << "50" << quint64(kDisplayListBytesPerBlock * 10)
                                << "Out of memory";
    }
    void failuresKeepTheOldModel() {
        QFETCH(QString, length);
        QFETCH(quint64, available);
        QFETCH(QString, message);
        MainForm->ModelPicture() = RgbPicture({{W, R}});
        MainForm->BuildModel();
        const size_t before = ListNow().size();

        ControlForm->LenghtShade->setText(length);
        ControlForm->BackGround->SetBrushColor(RGBToColor(0, 0, 255));
        TestSupport::SetAvailableMemory(available);
        QImage large(20, 20, QImage::Format_RGB32);
        large.fill(G);
        large.setPixel(0, 0, W);
        MainForm->ModelPicture() = large;
        TestSupport::Messages().clear();
        ControlForm->ApplyButton->click(); // BuildModel, then DrawScene
        QCOMPARE(TestSupport::Messages(), QStringList{message});
        QCOMPARE(ListNow().size(), before);

        // The old relief is drawn over the background of this build.
        MainForm->DrawScene();
        const QImage frame = TestSupport::Framebuffer();
        QCOMPARE(frame.pixel(5, frame.height() - 25), qRgb(0, 0, 255));
    }

    // Blocks that fit are built although the picture's pixels would not all fit.
    void memoryCountsBlocksNotPixels() {
        TestSupport::SetAvailableMemory(kDisplayListBytesPerBlock * 3);
        MainForm->ModelPicture() = RgbPicture({{W, R, W, W}, {W, W, W, R}, {W, W, W, W}});
        MainForm->BuildModel();
        QCOMPARE(ListNow().size(), size_t(24));
    }

    // The list is compiled, not drawn: nothing reaches the framebuffer until a frame.
    void buildDrawsNothing() {
        QImage solid(200, 200, QImage::Format_RGB32);
        solid.fill(R);
        solid.setPixel(0, 0, W);
        MainForm->ModelPicture() = solid;
        const QImage before = TestSupport::Framebuffer();
        MainForm->BuildModel();
        QCOMPARE(TestSupport::Framebuffer(), before);
    }
};

VORRIN_QTEST_MAIN(ModelBuilderTest)
#include "ModelBuilder_qtest.moc"
