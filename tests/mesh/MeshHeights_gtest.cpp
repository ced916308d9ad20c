// Models with heights, read back by the tests' own readers and by independent programs: blocks
// at their depths closed and wound outwards with the exact volume, their faces merged without
// T-junctions; the smooth surface within its bound at every pixel, closed by walls and a bottom;
// the voxel columns at their heights.
#include "mesh/MeshChecks.h"
#include "mesh/MeshErrors.h"
#include "mesh/MeshReaders.h"
#include "mesh/ShapedSurface.h"
#include "outputs/ModelFile.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

// A height map drawn as digits: digit k is the grey of level k among `levels` (brightness
// k / (levels - 1), which the rule cuts back to level k).
QImage HeightMap(const std::vector<std::string>& rows, int levels) {
    QImage map(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x) {
            const int k = rows[size_t(y)][size_t(x)] - '0';
            const int grey = int(std::lround(255.0 * k / (levels - 1)));
            map.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return map;
}

struct THeightCase {
    const char* name;
    std::vector<std::string> colors, levels;
    int levelCount;
    double pixel, min, max, base;
};

// Steps of every kind: walls between blocks of two heights, blocks meeting only along an edge
// at equal and unequal heights and above lower neighbours, tops of one height in two colours,
// blocks on the picture's edge.
const std::vector<std::string> kColors = {
    ".......", ".rrbb..", ".rrbb.r", "..r.rr.", ".r.r..g", "gggrbb.",
};
const std::vector<std::string> kLevels = {
    "0000000", "0123300", "0311302", "0020110", "0303003", "1213220",
};
// Diagonal neighbours: two high blocks across two lower ones, and across empty pixels.
const std::vector<std::string> kDiagonalColors = {
    "......", ".rr.r.", ".rrr..", "..r.r.", "......",
};
const std::vector<std::string> kDiagonalLevels = {
    "000000", "031020", "013000", "003010", "000000",
};

const std::vector<THeightCase> kHeightCases = {
    {"steps", kColors, kLevels, 4, 1, 1, 4, 0},
    {"steps on a plate, half-millimetre pixels", kColors, kLevels, 4, 0.5, 0.5, 2, 1.5},
    {"steps, lowest level of depth 0", kColors, kLevels, 4, 1, 0, 3, 0},
    {"steps, lowest level of depth 0 on a plate", kColors, kLevels, 4, 1, 0, 3, 1},
    {"steps, dark is deep", kColors, kLevels, 4, 1, 4, 1, 0},
    {"diagonals", kDiagonalColors, kDiagonalLevels, 4, 1, 1, 4, 0},
    {"diagonals on a plate", kDiagonalColors, kDiagonalLevels, 4, 1, 1, 4, 2},
    {"diagonals, 256 levels", kDiagonalColors, kDiagonalLevels, 256, 1, 0.25, 8, 0},
};

TMeshOptions OptionsOf(const THeightCase& c) {
    TMeshOptions o;
    o.PixelSizeMm = c.pixel;
    o.DepthMm = c.max;
    o.BaseMm = c.base;
    o.HeightFrom = THeightSource::Map;
    o.HeightMm = std::pair{c.min, c.max};
    o.Levels = c.levelCount;
    o.HeightPicture = HeightMap(c.levels, c.levelCount);
    return o;
}

// The solid, its depths from the digits: MIN + (MAX - MIN) x k / (N - 1) for digit k.
TSolid SolidOf(const THeightCase& c) {
    TSolid solid{Picture(c.colors), c.pixel, c.max, c.base};
    for (const std::string& row : c.levels)
        for (char k : row)
            solid.depths.push_back(c.min + (c.max - c.min) * (k - '0') / (c.levelCount - 1));
    return solid;
}

struct TFormat {
    const char* extension;
    TReadMesh (*read)(const QString& path);
    TVertexSharing sharing;
    double volumeTolerance; // relative: floats in STL, PLY and glTF
};
const TFormat kFormats[] = {
    {"stl", [](const QString& p) { return ReadStl(ReadWholeFile(p)); }, TVertexSharing::None, 1e-6},
    {"ply", [](const QString& p) { return ReadPly(ReadWholeFile(p)); }, TVertexSharing::WithinColor,
     1e-6},
    {"obj", [](const QString& p) { return ReadObj(p); }, TVertexSharing::All, 1e-12},
    {"glb", [](const QString& p) { return ReadGlb(ReadWholeFile(p)); }, TVertexSharing::WithinColor,
     1e-6},
    {"3mf", [](const QString& p) { return Read3mf(ReadWholeFile(p)); }, TVertexSharing::All, 1e-12},
};

QString RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput() +
                                  process.readAllStandardError());
}

double Field(const QString& text, const QString& label) {
    const QRegularExpression pattern(QRegularExpression::escape(label) +
                                     R"(\s*[:=]?\s*(-?[0-9.]+))");
    const auto match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : NAN;
}

// The highest point of the model above a point of the X-Y plane, on the faces that look up.
double TopAbove(const TReadMesh& mesh, double x, double y) {
    double top = -INFINITY;
    for (const TReadTriangle& t : mesh.triangles) {
        const auto &a = t.p[0], &b = t.p[1], &c = t.p[2];
        const double area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        if (area <= 1e-12)
            continue; // faces down, or stands upright
        const double u = ((b[0] - x) * (c[1] - y) - (b[1] - y) * (c[0] - x)) / area;
        const double v = ((c[0] - x) * (a[1] - y) - (c[1] - y) * (a[0] - x)) / area;
        const double w = 1 - u - v;
        if (u < -1e-9 || v < -1e-9 || w < -1e-9)
            continue;
        top = std::max(top, u * a[2] + v * b[2] + w * c[2]);
    }
    return top;
}

} // namespace

TEST(MeshHeights, EveryFormatIsTheClosedSolidOfTheBlocksAtTheirDepths) {
    QTemporaryDir dir;
    for (const THeightCase& c : kHeightCases) {
        for (const TFormat& format : kFormats) {
            SCOPED_TRACE(std::string(c.name) + " as ." + format.extension);
            const QString path = dir.filePath(QStringLiteral("model.") + format.extension);
            WriteMeshFile(Picture(c.colors), OptionsOf(c), path);
            // Depths that are no binary fractions round in the single-precision formats.
            CheckSolid(format.read(path), SolidOf(c), format.sharing, format.volumeTolerance);
        }
    }
}

TEST(MeshHeights, PixelHeightsReadBackFromTheModel) {
    QTemporaryDir dir;
    const THeightCase& c = kHeightCases[1]; // on a plate, half-millimetre pixels
    const TSolid solid = SolidOf(c);
    const QString path = dir.filePath("model.stl");
    WriteMeshFile(Picture(c.colors), OptionsOf(c), path);
    const TReadMesh mesh = ReadStl(ReadWholeFile(path));
    for (const auto& [x, y] : {std::pair{1, 1}, {2, 1}, {3, 1}, {1, 2}, {6, 4}, {0, 5}, {5, 0}}) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        const bool block = solid.picture.pixel(x, y) != solid.picture.pixel(0, 0);
        const double expected = c.base + (block ? solid.DepthAt(x, y) : 0);
        EXPECT_NEAR(TopAbove(mesh, (x + 0.5) * c.pixel, (solid.Height() - y - 0.5) * c.pixel),
                    expected, 1e-6);
    }
}

TEST(MeshHeights, EqualHeightsMergeWellBelowTheUnmergedTriangles) {
    // A slope of 16 levels across a 64 x 64 picture in one colour: every block alone would take
    // its top and bottom, and a wall towards each lower neighbour or the edge.
    const int n = 64, levels = 16;
    QImage picture(n, n, QImage::Format_RGB32), map(n, n, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 30));
    picture.setPixel(0, 0, qRgb(255, 255, 255));
    std::vector<int> level(size_t(n) * n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int k = std::min(levels - 1, (x + y) * levels / (2 * n - 1));
            level[size_t(y) * n + size_t(x)] = k;
            const int grey = int(std::lround(255.0 * k / (levels - 1)));
            map.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    auto levelAt = [&](int x, int y) {
        const bool inside = x >= 0 && y >= 0 && x < n && y < n && (x || y);
        return inside ? level[size_t(y) * n + size_t(x)] + 1 : 0; // 0: no block
    };
    size_t unmerged = 0;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (!levelAt(x, y))
                continue;
            unmerged += 4;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                unmerged += levelAt(x + dx, y + dy) < levelAt(x, y) ? 2 : 0;
        }
    }
    TMeshOptions options;
    options.HeightFrom = THeightSource::Map;
    options.HeightPicture = map;
    options.Levels = levels;
    options.DepthMm = 8;
    QTemporaryDir dir;
    const QString path = dir.filePath("slope.stl");
    WriteMeshFile(picture, options, path);
    const size_t merged = ReadStl(ReadWholeFile(path)).triangles.size();
    EXPECT_LE(merged * 3, unmerged) << merged << " of " << unmerged;
}

TEST(MeshHeights, BottomsMergeAsThePlainBlocksBacksDo) {
    // Blocks all at one level of a rule from 1 to 4 mm stand as blocks 4 mm deep: a checker of
    // two colours takes as many triangles as the plain blocks, whose back is one rectangle
    // whatever the colours (nine bottoms of their own would take eighteen).
    const std::vector<std::string> colors = {".....", ".rbr.", ".brb.", ".rbr.", "....."};
    const std::vector<std::string> levels(colors.size(), std::string(colors[0].size(), '3'));
    const THeightCase c{"checker", colors, levels, 4, 1, 1, 4, 0};
    TMeshOptions plain;
    plain.DepthMm = 4;
    QTemporaryDir dir;
    for (const TFormat& format : kFormats) {
        SCOPED_TRACE(format.extension);
        const QString a = dir.filePath(QStringLiteral("heights.") + format.extension),
                      b = dir.filePath(QStringLiteral("plain.") + format.extension);
        WriteMeshFile(Picture(colors), OptionsOf(c), a);
        WriteMeshFile(Picture(colors), plain, b);
        EXPECT_EQ(format.read(a).triangles.size(), format.read(b).triangles.size());
    }
}

TEST(MeshHeights, SameMinAndMaxIsTheModelOfOneDepth) {
    const THeightCase& c = kHeightCases[0];
    TMeshOptions heights = OptionsOf(c);
    heights.HeightMm = std::pair{2.0, 2.0};
    TMeshOptions plain;
    plain.DepthMm = 2.0;
    QTemporaryDir dir;
    for (const char* extension : {"stl", "3mf", "vox"}) {
        SCOPED_TRACE(extension);
        const QString a = dir.filePath(QStringLiteral("a.") + extension),
                      b = dir.filePath(QStringLiteral("b.") + extension);
        WriteMeshFile(Picture(c.colors), heights, a);
        WriteMeshFile(Picture(c.colors), plain, b);
        EXPECT_EQ(ReadWholeFile(a), ReadWholeFile(b));
    }
}

TEST(MeshHeights, VoxelColumnsStandAtTheirHeights) {
    const THeightCase& c = kHeightCases[3]; // depth 0 for the lowest level, on a plate of 1
    QTemporaryDir dir;
    const QString path = dir.filePath("model.vox");
    WriteMeshFile(Picture(c.colors), OptionsOf(c), path);
    const TVoxFile vox = ReadVox(ReadWholeFile(path));
    ASSERT_EQ(vox.models.size(), 1u);
    const int h = int(c.colors.size()), w = int(c.colors[0].size());
    std::map<std::pair<int, int>, int> column;
    for (const auto& v : vox.models[0].voxels)
        column[{v[0], v[1]}] = std::max(column[{v[0], v[1]}], v[2] + 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            const bool block = c.colors[size_t(y)][size_t(x)] != '.';
            // One plate layer; level k is k millimetres deep: k layers of 1 mm.
            const int expected = 1 + (block ? c.levels[size_t(y)][size_t(x)] - '0' : 0);
            const int got = column[std::pair{x, h - 1 - y}];
            EXPECT_EQ(got, expected);
        }
    }
}

namespace {

// A terrain: hills of cosines with a cliff, brightness from 0 to 255, in a grey picture whose
// darkest pixel is the top-left one (the key colour: those pixels lie at MIN).
QImage Terrain(int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double v = 0.5 + 0.25 * std::cos(x * 0.21) * std::sin(y * 0.17) +
                       0.2 * std::cos((x + y) * 0.05);
            if (x > w / 2 && y > h / 3)
                v += 0.15;
            const int g = std::clamp(int(std::lround(v * 255)), 1, 255);
            picture.setPixel(x, y, qRgb(g, g, g));
        }
    }
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(w - 1, h / 2, qRgb(0, 0, 0)); // another key pixel, on the edge
    return picture;
}

// The height of the smooth surface a pixel asks for, by the rule from the picture alone.
double WantedHeight(const QImage& picture, int x, int y, double min, double max, double base) {
    const QRgb c = picture.pixel(x, y);
    if ((c & 0xFFFFFF) == (picture.pixel(0, 0) & 0xFFFFFF))
        return base + min;
    const double l = (0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c)) / 255;
    return base + min + (max - min) * std::lround(l * 255) / 255;
}

// Closed and wound outwards: every directed edge matched by its reverse, and the volume by the
// divergence theorem over all triangles equal to the prisms under the surface's triangles.
void CheckClosedSurface(const TReadMesh& mesh, double* volume) {
    std::map<std::pair<std::array<double, 3>, std::array<double, 3>>, int> directed;
    double signedVolume = 0, prisms = 0;
    for (const TReadTriangle& t : mesh.triangles) {
        const auto &a = t.p[0], &b = t.p[1], &c = t.p[2];
        signedVolume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                         a[2] * (b[0] * c[1] - b[1] * c[0])) /
                        6;
        const double area = ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
        if (area > 0)
            prisms += area * (a[2] + b[2] + c[2]) / 3;
        for (int k = 0; k < 3; ++k)
            directed[{t.p[size_t(k)], t.p[size_t(k + 1) % 3]}]++;
    }
    int unmatched = 0;
    for (const auto& [edge, count] : directed) {
        const auto reverse = directed.find({edge.second, edge.first});
        if (reverse == directed.end() || reverse->second != count)
            ++unmatched;
    }
    EXPECT_EQ(unmatched, 0) << "edges not matched by their reverse";
    EXPECT_GT(signedVolume, 0) << "wound inwards";
    EXPECT_NEAR(signedVolume, prisms, 1e-6 * prisms);
    *volume = signedVolume;
}

} // namespace

TEST(MeshHeights, SmoothSurfaceHoldsItsBoundAtEveryPixelAndIsClosed) {
    const int w = 90, h = 70;
    const QImage picture = Terrain(w, h);
    QTemporaryDir dir;
    const struct {
        double min, max, base, maxError;
    } cases[] = {{1, 20, 0, 0.5}, {0, 10, 2, 0.05}, {2, 12, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "--height " << c.min << ":" << c.max << " --base "
                                        << c.base << " --max-error " << c.maxError);
        TMeshOptions options;
        options.HeightFrom = THeightSource::Brightness;
        options.HeightMm = std::pair{c.min, c.max};
        options.BaseMm = c.base;
        options.Surface = TSurfaceKind::Smooth;
        options.MaxErrorMm = c.maxError;
        for (const TFormat& format : kFormats) {
            SCOPED_TRACE(format.extension);
            const QString path = dir.filePath(QStringLiteral("smooth.") + format.extension);
            WriteMeshFile(picture, options, path);
            const TReadMesh mesh = format.read(path);
            double volume = 0;
            CheckClosedSurface(mesh, &volume);
            if (mesh.colored) {
                // The bottom, on the plate side, is one face in one colour: the key colour, as
                // a plate's underside, shared with the walls.
                int otherColor = 0, bottom = 0;
                for (const TReadTriangle& t : mesh.triangles) {
                    const auto &a = t.p[0], &b = t.p[1], &c = t.p[2];
                    const double up =
                        (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
                    if (a[2] == 0 && b[2] == 0 && c[2] == 0 && up < 0) {
                        ++bottom;
                        otherColor += t.rgb != (picture.pixel(0, 0) & 0xFFFFFFu);
                    }
                }
                EXPECT_GT(bottom, 0);
                EXPECT_EQ(otherColor, 0) << "bottom triangles not in the key colour";
            }
            if (QLatin1String(format.extension) != "stl")
                continue;
            int outside = 0;
            double worst = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const double wanted = WantedHeight(picture, x, y, c.min, c.max, c.base);
                    const double got = TopAbove(mesh, x + 0.5, h - y - 0.5);
                    worst = std::max(worst, std::abs(got - wanted));
                    outside += std::abs(got - wanted) > c.maxError + 1e-4;
                }
            }
            EXPECT_EQ(outside, 0) << "pixels beyond the bound; the worst by " << worst;
            // A bound of a few levels leaves out most of the pixels: far fewer triangles than
            // two a pixel.
            if (c.maxError >= 0.5) {
                EXPECT_LT(mesh.triangles.size(), size_t(w * h) / 4);
            }
        }
    }
}

TEST(MeshHeights, ModelsOfEachKindPassIndependentReaders) {
    const bool admesh = !QStandardPaths::findExecutable("admesh").isEmpty();
    const QString slicer = QStandardPaths::findExecutable("prusa-slicer");
    if (!admesh)
        GTEST_SKIP() << "admesh is not installed (scripts/install-deps)";
    QTemporaryDir dir;
    const THeightCase& blocks = kHeightCases[0];
    TMeshOptions smooth;
    smooth.HeightFrom = THeightSource::Brightness;
    smooth.HeightMm = std::pair{1.0, 10.0};
    smooth.Surface = TSurfaceKind::Smooth;
    smooth.MaxErrorMm = 0.25;
    const QImage terrain = Terrain(60, 40);
    const struct {
        const char* name;
        QImage picture;
        TMeshOptions options;
    } models[] = {{"blocks at their heights", Picture(blocks.colors), OptionsOf(blocks)},
                  {"smooth surface", terrain, smooth}};
    for (const auto& m : models) {
        SCOPED_TRACE(m.name);
        const QString stl = dir.filePath("model.stl");
        WriteMeshFile(m.picture, m.options, stl);
        double volume = 0;
        CheckClosedSurface(ReadStl(ReadWholeFile(stl)), &volume);
        const QString report = RunProgram("admesh", {stl});
        EXPECT_NEAR(Field(report, "Volume"), volume, 1e-4 * volume);
        for (const char* clean : {"Total disconnected facets", "Degenerate facets", "Edges fixed",
                                  "Facets removed", "Facets added", "Facets reversed",
                                  "Backwards edges", "Normals fixed"})
            EXPECT_EQ(Field(report, clean), 0.0) << clean;
        EXPECT_EQ(Field(report, "Number of parts"), 1.0);
        if (slicer.isEmpty())
            continue;
        for (const char* extension : {"stl", "3mf", "obj"}) {
            SCOPED_TRACE(extension);
            const QString path = dir.filePath(QStringLiteral("sliced.") + extension);
            WriteMeshFile(m.picture, m.options, path);
            const QString info = RunProgram(slicer, {"--info", path});
            EXPECT_TRUE(info.contains(QLatin1String("manifold = yes"))) << info.toStdString();
            EXPECT_NEAR(Field(info, "volume"), volume, 1e-4 * volume) << info.toStdString();
        }
    }
}

TEST(MeshHeights, SmoothSurfaceRefusals) {
    QTemporaryDir dir;
    TMeshOptions smooth;
    smooth.HeightFrom = THeightSource::Brightness;
    smooth.Surface = TSurfaceKind::Smooth;
    const struct {
        const char* name;
        QImage picture;
        TMeshOptions options;
        const char* file;
        QString message;
    } cases[] = {
        {"a VOX file", Terrain(8, 8), smooth, "m.vox", Messages::MeshSmoothVox()},
        {"one row", Terrain(8, 1), smooth, "m.stl", Messages::MeshSmoothTooSmall()},
        {"no heights", Terrain(8, 8),
         [&] {
             TMeshOptions o = smooth;
             o.HeightFrom = THeightSource::None;
             return o;
         }(),
         "m.stl", Messages::MeshSmoothNeedsHeights()},
        {"heights of 0", Terrain(8, 8),
         [&] {
             TMeshOptions o = smooth;
             o.HeightMm = std::pair{0.0, 0.0};
             return o;
         }(),
         "m.stl", Messages::MeshHeights()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            WriteMeshFile(c.picture, c.options, dir.filePath(c.file));
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_FALSE(QFile::exists(dir.filePath(c.file)));
    }
}

namespace {
// Noise: every pixel a colour of its own and a brightness at random, a fixed sequence.
QImage Noise(int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    uint32_t state = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            picture.setPixel(x, y,
                             qRgb(int(state >> 24), int(state >> 16) & 255, int(state >> 8) & 255));
        }
    }
    return picture;
}

// The vertex and colour pairs a writer with the colours at the vertices numbers.
uint64_t ColorPairs(const TMeshModel& model) {
    TReliefMesh mesh(model.Grid, model.Shape, TReliefMesh::TColors::Kept);
    mesh.NumberColorVertices();
    return mesh.ColorVertexCount();
}
} // namespace

// The memory bound of the writers with the colours at the vertices counts their pairs from the
// blocks alone: never fewer than the faces name, and for noise, where nearly every corner has
// four tops and walls of four colours, not far more.
TEST(MeshHeights, ColourPairBoundHoldsEveryPairAndStaysNearTheCount) {
    for (const THeightCase& c : kHeightCases) {
        SCOPED_TRACE(c.name);
        const TMeshModel model(Picture(c.colors), OptionsOf(c));
        EXPECT_GE(ShapedColorPairBound(model.Grid, model.Shape), ColorPairs(model));
    }
    TMeshOptions noise;
    noise.HeightFrom = THeightSource::Brightness;
    for (const double base : {0.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "noise, base " << base);
        noise.BaseMm = base;
        const TMeshModel model(Noise(120, 90), noise);
        const uint64_t pairs = ColorPairs(model),
                       bound = ShapedColorPairBound(model.Grid, model.Shape);
        EXPECT_GE(bound, pairs);
        EXPECT_LE(bound, pairs * 5 / 4);
    }
    TMeshOptions smooth;
    smooth.HeightFrom = THeightSource::Brightness;
    smooth.Surface = TSurfaceKind::Smooth;
    smooth.MaxErrorMm = 0;
    for (const QImage& picture : {Terrain(90, 70), Noise(90, 70)}) {
        const TMeshModel model(picture, smooth);
        EXPECT_GE(ShapedColorPairBound(model.Grid, model.Shape), ColorPairs(model)) << "smooth";
    }
}
