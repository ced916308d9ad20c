// The model files of small reliefs, read back by the tests' own readers and by independent
// programs (admesh, assimp): closed and wound outwards, the exact volume, every triangle on the
// blocks' surface in its block's colour, few triangles where faces merge, the voxel files' tiles.
#include "mesh/BlockGrid.h"
#include "mesh/MeshExport.h"
#include "mesh/MeshReaders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Pictures drawn as text: '.' is white, the key colour of every picture whose first character is
// '.'; other letters are colours.
QRgb ColorOfLetter(char c) {
    switch (c) {
    case '.': return qRgb(255, 255, 255);
    case 'r': return qRgb(255, 0, 0);
    case 'g': return qRgb(0, 160, 0);
    case 'b': return qRgb(0, 0, 255);
    case 'y': return qRgb(230, 200, 20);
    case 'k': return qRgb(0, 0, 0);
    default: return qRgb(128, 64, 32);
    }
}

QImage Picture(const std::vector<std::string>& rows) {
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, ColorOfLetter(rows[size_t(y)][size_t(x)]));
    return image;
}

struct TCase {
    const char* name;
    std::vector<std::string> rows;
    TMeshOptions options;
};

TMeshOptions Options(double pixel, int32_t length, std::optional<double> depth, double base) {
    TMeshOptions o;
    o.PixelSizeMm = pixel;
    o.Length = length;
    o.DepthMm = depth;
    o.BaseMm = base;
    return o;
}

const std::vector<std::string> kShapes = {
    "...........",
    ".rrrr..bb..",
    ".r.....bb..",
    ".rr.ggg....",
    "....g.g.kk.",
    ".yy.ggg..k.",
    ".yb........",
};
// Blocks that meet only along an edge, in both diagonal directions.
const std::vector<std::string> kDiagonals = {
    ".......",
    ".r.r...",
    "..r.r..",
    ".r.rr..",
    "....r.r",
};
// Blocks on the picture's edges and corners, in runs of one colour broken by others.
const std::vector<std::string> kEdges = {
    ".rrrbbb",
    "rr....b",
    "r.yy..b",
    "bbbrrrr",
};
// The top-left pixel belongs to the figure: the white around it becomes the blocks.
const std::vector<std::string> kKeyInFigure = {
    "rr..",
    "r..r",
    "..rr",
};

const std::vector<TCase> kCases = {
    {"one block", {"...", ".r.", "..."}, Options(1, 3, {}, 0)},
    {"shapes", kShapes, Options(1, 4, {}, 0)},
    {"shapes on a plate", kShapes, Options(1, 4, {}, 2)},
    {"diagonals", kDiagonals, Options(1, 2, {}, 0)},
    {"diagonals on a plate, half-millimetre pixels", kDiagonals, Options(0.5, 50, 1.25, 0.75)},
    {"edges, negative length", kEdges, Options(2, -3, {}, 0)},
    {"edges on a plate", kEdges, Options(1, 1, {}, 1)},
    {"key in the figure", kKeyInFigure, Options(1, 5, {}, 0)},
};

struct TSolid {
    std::vector<std::string> rows;
    double pixel, depth, base;
    int Width() const { return int(rows[0].size()); }
    int Height() const { return int(rows.size()); }
    char Key() const { return rows[0][0]; }
    // The colour of the solid at a point, or -1 outside it.
    long ColorAt(const std::array<double, 3>& p) const {
        const int column = int(std::floor(p[0] / pixel));
        const int row = Height() - 1 - int(std::floor(p[1] / pixel));
        if (column < 0 || row < 0 || column >= Width() || row >= Height() || p[2] < 0)
            return -1;
        const char c = rows[size_t(row)][size_t(column)];
        if (p[2] < base)
            return long(ColorOfLetter(Key()) & 0xFFFFFF);
        if (p[2] < base + depth && c != Key())
            return long(ColorOfLetter(c) & 0xFFFFFF);
        return -1;
    }
    double Volume() const {
        long blocks = 0;
        for (const std::string& row : rows)
            for (char c : row)
                blocks += c != Key();
        return (double(blocks) * depth + Width() * Height() * base) * pixel * pixel;
    }
};

TSolid SolidOf(const TCase& c) {
    const TMeshOptions& o = c.options;
    return TSolid{c.rows, o.PixelSizeMm,
                  o.DepthMm ? *o.DepthMm : std::abs(o.Length) * o.PixelSizeMm, o.BaseMm};
}

std::array<double, 3> Sub(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
std::array<double, 3> Cross(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Closed, outward, exact, on the surface, in the right colours.
void CheckSolid(const TReadMesh& mesh, const TSolid& solid, bool sharedVertices) {
    ASSERT_FALSE(mesh.triangles.empty());
    using TPoint = std::array<double, 3>;
    std::map<std::pair<TPoint, TPoint>, int> directed;
    std::map<std::pair<uint32_t, uint32_t>, int> byIndex;
    double volume = 0;
    int misplaced = 0, miscoloured = 0, flat = 0;
    for (const TReadTriangle& t : mesh.triangles) {
        const TPoint normal = Cross(Sub(t.p[1], t.p[0]), Sub(t.p[2], t.p[0]));
        const double area2 = std::sqrt(Dot(normal, normal));
        if (area2 < 1e-12) {
            ++flat;
            continue;
        }
        volume += Dot(t.p[0], Cross(t.p[1], t.p[2])) / 6;
        for (int k = 0; k < 3; ++k) {
            directed[{t.p[size_t(k)], t.p[size_t(k + 1) % 3]}]++;
            if (sharedVertices)
                byIndex[{t.index[size_t(k)], t.index[size_t(k + 1) % 3]}]++;
        }
        // Just inside the triangle is the solid, in the triangle's colour; just outside is not.
        const double e = 1e-3 * solid.pixel / area2;
        TPoint centre, inside, outside;
        for (int c = 0; c < 3; ++c) {
            centre[size_t(c)] = (t.p[0][size_t(c)] + t.p[1][size_t(c)] + t.p[2][size_t(c)]) / 3;
            inside[size_t(c)] = centre[size_t(c)] - e * normal[size_t(c)];
            outside[size_t(c)] = centre[size_t(c)] + e * normal[size_t(c)];
        }
        const long in = solid.ColorAt(inside);
        if (in < 0 || solid.ColorAt(outside) >= 0)
            ++misplaced;
        else if (mesh.colored && uint32_t(in) != t.rgb)
            ++miscoloured;
        if (t.normal != TPoint{}) {
            EXPECT_NEAR(Dot(t.normal, normal) / area2, 1.0, 1e-6) << "stored STL normal";
        }
    }
    EXPECT_EQ(flat, 0) << "triangles without area";
    EXPECT_EQ(misplaced, 0) << "triangles off the blocks' surface, or facing inwards";
    EXPECT_EQ(miscoloured, 0) << "triangles not in their block's colour";
    EXPECT_NEAR(volume, solid.Volume(), 1e-9 * solid.Volume());

    int unmatched = 0;
    for (const auto& [edge, count] : directed) {
        const auto reverse = directed.find({edge.second, edge.first});
        if (reverse == directed.end() || reverse->second != count)
            ++unmatched;
    }
    EXPECT_EQ(unmatched, 0) << "edges not matched by their reverse (holes, T-junctions)";
    if (sharedVertices) {
        // Every edge of the shared vertices belongs to exactly two triangles, one each way.
        int nonManifold = 0;
        for (const auto& [edge, count] : byIndex) {
            const auto reverse = byIndex.find({edge.second, edge.first});
            if (count != 1 || reverse == byIndex.end() || reverse->second != 1)
                ++nonManifold;
        }
        EXPECT_EQ(nonManifold, 0) << "edges not used by exactly two triangles";
    }
}

struct TFormat {
    const char* extension;
    TReadMesh (*read)(const QString& path);
    bool sharedVertices;
};

QString MtlBeside(const QString& path) {
    return path.left(path.lastIndexOf('.')) + ".mtl";
}

const TFormat kFormats[] = {
    {"stl", [](const QString& p) { return ReadStl(ReadWholeFile(p)); }, false},
    {"ply", [](const QString& p) { return ReadPly(ReadWholeFile(p)); }, false},
    {"obj", [](const QString& p) { return ReadObj(ReadWholeFile(p), ReadWholeFile(MtlBeside(p))); },
     true},
    {"glb", [](const QString& p) { return ReadGlb(ReadWholeFile(p)); }, false},
    {"3mf", [](const QString& p) { return Read3mf(ReadWholeFile(p)); }, true},
};

// Runs a program; its standard output, or an empty text when it is not installed or fails.
QString RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

double Field(const QString& text, const QString& label) {
    const QRegularExpression pattern(QRegularExpression::escape(label) + R"(\s*:?\s*(-?[0-9.]+))");
    const auto match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : NAN;
}

} // namespace

TEST(MeshFiles, EveryFormatIsAClosedOutwardSolidOfTheBlocksInTheirColours) {
    QTemporaryDir dir;
    for (const TCase& c : kCases) {
        for (const TFormat& format : kFormats) {
            SCOPED_TRACE(std::string(c.name) + " as ." + format.extension);
            const QString path = dir.filePath(QStringLiteral("model.") + format.extension);
            WriteMeshFile(Picture(c.rows), c.options, path);
            CheckSolid(format.read(path), SolidOf(c), format.sharedVertices);
        }
    }
}

TEST(MeshFiles, CoplanarFacesMergeIntoRectangles) {
    struct TCount {
        std::vector<std::string> rows;
        size_t stl, colored; // triangles in STL and in the formats with colours
    };
    const TCount counts[] = {
        {{"...", ".r.", "..."}, 12, 12},
        // One colour: a box whatever its size.
        {{"........", ".rrrrrr.", ".rrrrrr.", "........"}, 12, 12},
        // Two colours side by side: one box in STL; with colours two tops, two backs and the
        // long walls split where the colour changes.
        {{"....", ".rb.", "...."}, 12, 20},
    };
    QTemporaryDir dir;
    for (const TCount& c : counts) {
        SCOPED_TRACE(c.rows[1]);
        for (const TFormat& format : kFormats) {
            const QString path = dir.filePath(QStringLiteral("model.") + format.extension);
            WriteMeshFile(Picture(c.rows), TMeshOptions{}, path);
            EXPECT_EQ(format.read(path).triangles.size(),
                      QLatin1String(format.extension) == "stl" ? c.stl : c.colored)
                << format.extension;
        }
    }
}

TEST(MeshFiles, IndependentReadersSeeTheSameSolids) {
    if (RunProgram("admesh", {"--help"}).isEmpty() && RunProgram("assimp", {"version"}).isEmpty())
        GTEST_SKIP() << "admesh and assimp are not installed (scripts/install-deps)";
    QTemporaryDir dir;
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const TSolid solid = SolidOf(c);
        const QString stl = dir.filePath("model.stl");
        WriteMeshFile(Picture(c.rows), c.options, stl);
        const size_t triangles = ReadStl(ReadWholeFile(stl)).triangles.size();
        const QString report = RunProgram("admesh", {stl});
        EXPECT_EQ(Field(report, "Number of facets"), double(triangles));
        EXPECT_NEAR(Field(report, "Volume"), solid.Volume(), 1e-4);
        for (const char* clean : {"Total disconnected facets", "Degenerate facets", "Edges fixed",
                                  "Facets removed", "Facets added", "Facets reversed",
                                  "Backwards edges", "Normals fixed"})
            EXPECT_EQ(Field(report, clean), 0.0) << clean;

        for (const TFormat& format : kFormats) {
            if (QLatin1String(format.extension) == "stl")
                continue;
            SCOPED_TRACE(format.extension);
            const QString path = dir.filePath(QStringLiteral("model.") + format.extension);
            WriteMeshFile(Picture(c.rows), c.options, path);
            const TReadMesh ours = format.read(path);
            const QString info = RunProgram("assimp", {"info", path});
            EXPECT_EQ(Field(info, "Faces"), double(ours.triangles.size())) << info.toStdString();
            EXPECT_TRUE(info.contains(QRegularExpression(R"(Primitive Types:\s+triangles\n)")));
            for (const char* label : {"Minimum point", "Maximum point"}) {
                const bool lowest = label[1] == 'i';
                std::array<double, 3> bound;
                bound.fill(lowest ? INFINITY : -INFINITY);
                for (const TReadTriangle& t : ours.triangles)
                    for (const auto& p : t.p)
                        for (size_t k = 0; k < 3; ++k)
                            bound[k] = lowest ? std::min(bound[k], p[k]) : std::max(bound[k], p[k]);
                const QRegularExpression point(QLatin1String(label) +
                                               R"(\s+\(([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+)\))");
                const auto found = point.match(info);
                ASSERT_TRUE(found.hasMatch()) << label;
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(found.captured(k + 1).toDouble(), bound[size_t(k)], 1e-4) << label;
            }
        }
    }
}
