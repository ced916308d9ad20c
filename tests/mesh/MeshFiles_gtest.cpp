// The model files of small reliefs, read back by the tests' own readers and by independent
// programs (admesh, assimp): closed and wound outwards, the exact volume, every triangle on the
// blocks' surface in its block's colour, few triangles where faces merge, the voxel files' tiles.
#include "mesh/BlockGrid.h"
#include "mesh/MeshChecks.h"
#include "outputs/ModelFile.h"
#include "mesh/MeshReaders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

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
    "...........", ".rrrr..bb..", ".r.....bb..", ".rr.ggg....",
    "....g.g.kk.", ".yy.ggg..k.", ".yb........",
};
// Blocks that meet only along an edge, in both diagonal directions.
const std::vector<std::string> kDiagonals = {
    ".......", ".r.r...", "..r.r..", ".r.rr..", "....r.r",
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

TSolid SolidOf(const TCase& c) {
    const TMeshOptions& o = c.options;
    return TSolid{Picture(c.rows), o.PixelSizeMm,
                  o.DepthMm ? *o.DepthMm : std::abs(o.Length) * o.PixelSizeMm, o.BaseMm};
}

struct TFormat {
    const char* extension;
    TReadMesh (*read)(const QString& path);
    TVertexSharing sharing;
    double volumeTolerance; // relative
};

const TFormat kFormats[] = {
    {"stl", [](const QString& p) { return ReadStl(ReadWholeFile(p)); }, TVertexSharing::None,
     1e-12},
    {"ply", [](const QString& p) { return ReadPly(ReadWholeFile(p)); }, TVertexSharing::WithinColor,
     1e-12},
    {"obj", [](const QString& p) { return ReadObj(p); }, TVertexSharing::All, 1e-12},
    // Metres in floats: a thousandth of a millimetre is no binary fraction.
    {"glb", [](const QString& p) { return ReadGlb(ReadWholeFile(p)); }, TVertexSharing::WithinColor,
     1e-6},
    {"3mf", [](const QString& p) { return Read3mf(ReadWholeFile(p)); }, TVertexSharing::All, 1e-12},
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
            CheckSolid(format.read(path), SolidOf(c), format.sharing, format.volumeTolerance);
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
        // Two colours side by side: one box in STL; with colours two tops, one back split
        // where the colour changes on the long walls, which are split there too.
        {{"....", ".rb.", "...."}, 12, 20},
        // A checker: nine tops, twelve walls, and one back whatever the colours, its edges split
        // at the eight corners of the walls on them (eight points more than its corners: ten
        // triangles where nine backs had eighteen).
        {{".....", ".rbr.", ".brb.", ".rbr.", "....."}, 12, 18 + 24 + 10},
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
    const bool admesh = !QStandardPaths::findExecutable("admesh").isEmpty();
    const bool assimp = !QStandardPaths::findExecutable("assimp").isEmpty();
    if (!admesh || !assimp)
        GTEST_SKIP() << "admesh or assimp is not installed (scripts/install-deps)";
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
        for (const char* clean :
             {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets removed",
              "Facets added", "Facets reversed", "Backwards edges", "Normals fixed"})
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
            if (format.sharing == TVertexSharing::WithinColor) {
                // assimp's count joins the vertices in one place: those of the colours that
                // meet there merge, leaving one a corner of the surface.
                std::set<std::array<double, 3>> corners;
                for (const TReadTriangle& t : ours.triangles)
                    for (const auto& p : t.p)
                        corners.insert(p);
                EXPECT_EQ(Field(info, "Vertices"), double(corners.size()));
            }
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
                // glTF's unit is the metre.
                const double unit = QLatin1String(format.extension) == "glb" ? 1000 : 1;
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(found.captured(k + 1).toDouble() * unit, bound[size_t(k)], 1e-4)
                        << label;
            }
        }
    }
}

TEST(MeshFiles, FitScalesTheWholeModelToItsLongestSide) {
    // The blocks of kShapes span columns 1 to 9 and rows 1 to 6; with a plate the model is the
    // whole picture, 11 x 7.
    const struct {
        const char* what;
        TMeshOptions options;
        double pixel, depth, base; // the sizes the fit makes
    } cases[] = {
        {"blocks alone, the length's depth", Options(1, 4, {}, 0), 5, 20, 0},
        {"on a plate, a depth in millimetres", Options(1, 4, 3, 2), 45.0 / 11, 3 * 45.0 / 11,
         2 * 45.0 / 11},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMeshOptions options = c.options;
        options.FitMm = 45;
        const QString path = dir.filePath("fit.3mf");
        WriteMeshFile(Picture(kShapes), options, path);
        const TReadMesh mesh = Read3mf(ReadWholeFile(path));
        CheckSolid(mesh, TSolid{Picture(kShapes), c.pixel, c.depth, c.base},
                   TVertexSharing::All, 1e-9);
        std::array<double, 3> low, high;
        low.fill(INFINITY), high.fill(-INFINITY);
        for (const TReadTriangle& t : mesh.triangles)
            for (const auto& p : t.p)
                for (size_t k = 0; k < 3; ++k)
                    low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
        EXPECT_NEAR(std::max(high[0] - low[0], high[1] - low[1]), 45, 1e-9);
        EXPECT_NEAR(high[2] - low[2], c.depth + c.base, 1e-9);
    }
}
