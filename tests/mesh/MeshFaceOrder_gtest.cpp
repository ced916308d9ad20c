// The order of the faces of blocks at their heights: row by row, so that a reader pairing each
// new triangle's edges with the edges still open holds about a row of them at a time, and the
// same faces as ever, only in that order.
#include "mesh/MeshReaders.h"
#include "outputs/ModelFile.h"

#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

namespace {

// A picture and its height map, w x h, with `levels` levels: a few colours, a few empty pixels
// (white, the top-left pixel's), levels that rise in broad steps with some noise, so that tops
// merge over several rows and walls run down columns.
struct TField {
    QImage picture, map;
};
TField Field(int w, int h, int levels, uint32_t seed) {
    TField f{QImage(w, h, QImage::Format_RGB32), QImage(w, h, QImage::Format_RGB32)};
    uint32_t state = seed;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const QRgb colours[] = {qRgb(200, 40, 40), qRgb(40, 160, 60), qRgb(30, 60, 200)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t r = next();
            const bool empty = (x == 0 && y == 0) || r % 23 == 0;
            f.picture.setPixel(x, y, empty ? qRgb(255, 255, 255) : colours[(x / 5 + y / 7) % 3]);
            const int k = std::clamp(((x / 3) * 3 + (y / 4) * 5) % levels + int(r % 5 == 0) -
                                         int(r % 7 == 0),
                                     0, levels - 1);
            const int grey = int(std::lround(255.0 * k / (levels - 1)));
            f.map.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return f;
}

TMeshOptions Heights(const TField& f, int levels, double min, double max, double base) {
    TMeshOptions o;
    o.HeightFrom = THeightSource::Map;
    o.HeightPicture = f.map;
    o.Levels = levels;
    o.HeightMm = std::pair{min, max};
    o.DepthMm = max;
    o.BaseMm = base;
    return o;
}

TReadMesh Written(const TField& f, const TMeshOptions& options, const char* extension) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("model.") + extension);
    WriteMeshFile(f.picture, options, path);
    const QByteArray bytes = ReadWholeFile(path);
    return QByteArray(extension) == "stl" ? ReadStl(bytes) : ReadPly(bytes);
}

// The triangles as a set, whatever their order in the file and whichever corner each starts
// from (keeping its winding): each turned to start at its least corner, then all sorted, with
// their colours; hashed (FNV-1a over the coordinates' bits) to be compared with a figure.
uint64_t FaceSetHash(const TReadMesh& mesh) {
    using TKey = std::array<double, 10>;
    std::vector<TKey> keys;
    keys.reserve(mesh.triangles.size());
    for (const TReadTriangle& t : mesh.triangles) {
        const size_t first = size_t(std::min_element(t.p.begin(), t.p.end()) - t.p.begin());
        TKey key{};
        for (size_t k = 0; k < 3; ++k)
            for (size_t c = 0; c < 3; ++c)
                key[3 * k + c] = t.p[(first + k) % 3][c];
        key[9] = double(t.rgb);
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    uint64_t hash = 14695981039346656037ull;
    for (const TKey& key : keys) {
        for (double v : key) {
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            for (int b = 0; b < 64; b += 8) {
                hash ^= (bits >> b) & 0xff;
                hash *= 1099511628211ull;
            }
        }
    }
    return hash;
}

// The triangles in the file's order paired as a reader pairs them: a new triangle's edge closes
// an open edge between the same two points, else opens one. The most edges open at once, and
// how many pairs ran the same way (where two blocks meet only along an edge, four triangles
// share it: a pair of one block's walls runs both ways, the first two of the four to come are
// paired, and two running the same way make the reader turn a triangle over).
struct TPairing {
    size_t mostOpen = 0, sameWay = 0;
};
TPairing PairEdges(const TReadMesh& mesh) {
    using TPoint = std::array<double, 3>;
    std::map<std::pair<TPoint, TPoint>, bool> open; // whether it runs from the lesser point
    TPairing pairing;
    for (const TReadTriangle& t : mesh.triangles) {
        for (size_t k = 0; k < 3; ++k) {
            const TPoint &a = t.p[k], &b = t.p[(k + 1) % 3];
            const auto edge = a < b ? std::pair{a, b} : std::pair{b, a};
            const auto at = open.find(edge);
            if (at == open.end()) {
                open.emplace(edge, a < b);
                continue;
            }
            pairing.sameWay += at->second == (a < b);
            open.erase(at);
        }
        pairing.mostOpen = std::max(pairing.mostOpen, open.size());
    }
    return pairing;
}

} // namespace

TEST(MeshFaceOrder, TheFacesAreTheSameAsEver) {
    // The figures are those of the faces written kind by kind (all tops, then the bottoms, then
    // the walls): the order changed, not a face, a corner, a split or a colour.
    struct TCase {
        const char* name;
        int w, h, levels;
        double min, max, base;
        uint64_t stl, ply;
    } const cases[] = {
        {"eight levels", 23, 17, 8, 1, 4, 0,
         0xa5d2caab755dec9cull, 0x6afbdbaccda4d680ull},
        {"eight levels on a plate", 23, 17, 8, 0.5, 3, 1.5,
         0x873f111aa116361full, 0x1aab7514466647aull},
        {"lowest level of depth 0", 19, 21, 6, 0, 3, 0,
         0x456ccdc695355f84ull, 0x2d891401239a6732ull},
        {"lowest level of depth 0 on a plate", 19, 21, 6, 0, 3, 1,
         0x4269fa49bab31336ull, 0x74ceccf630778302ull},
        {"256 levels", 31, 12, 256, 0.25, 8, 0,
         0xaec0f04bcb035e22ull, 0xb56a589c168c8678ull},
    };
    uint32_t seed = 7;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TField f = Field(c.w, c.h, c.levels, seed++);
        const TMeshOptions options = Heights(f, c.levels, c.min, c.max, c.base);
        const uint64_t stl = FaceSetHash(Written(f, options, "stl"));
        const uint64_t ply = FaceSetHash(Written(f, options, "ply"));
        EXPECT_EQ(stl, c.stl);
        EXPECT_EQ(ply, c.ply);
    }
}

TEST(MeshFaceOrder, AboutARowOfEdgesIsOpenAtATimeAndPairsRunBothWays) {
    // 200 x 200 blocks of 64 levels, about 190 000 triangles. Written kind by kind, nearly every
    // edge waited for its partner until the walls came, long after the tops: some 94 000 were
    // open at once. Row by row it is about 11 per pixel of a row; a row's frontier holds the
    // tops' and the bottoms' edges and the walls' edges split at every level they pass.
    const int n = 200, levels = 64;
    for (const double base : {0.0, 1.0}) {
        SCOPED_TRACE(base > 0 ? "on a plate" : "no plate");
        const TField f = Field(n, n, levels, 3);
        const TReadMesh mesh = Written(f, Heights(f, levels, 0.5, 6, base), "stl");
        const TPairing pairing = PairEdges(mesh);
        EXPECT_LT(pairing.mostOpen, size_t(16 * n)) << "of " << mesh.triangles.size();
        EXPECT_EQ(pairing.sameWay, 0u);
    }
    // Blocks meeting only along an edge, both ways round, on low pixels and on empty ones.
    const std::vector<std::string> diagonals = {"000000", "031020", "013000", "003010", "000000"};
    TField f{QImage(6, 5, QImage::Format_RGB32), QImage(6, 5, QImage::Format_RGB32)};
    f.picture.fill(qRgb(200, 40, 40));
    for (const auto& [x, y] : {std::pair{0, 0}, {3, 1}, {5, 1}, {4, 2}})
        f.picture.setPixel(x, y, qRgb(255, 255, 255));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const int grey = 85 * (diagonals[size_t(y)][size_t(x)] - '0');
            f.map.setPixel(x, y, qRgb(grey, grey, grey));
        }
    for (const double base : {0.0, 2.0}) {
        SCOPED_TRACE(base > 0 ? "diagonals on a plate" : "diagonals");
        EXPECT_EQ(PairEdges(Written(f, Heights(f, 4, 1, 4, base), "stl")).sameWay, 0u);
    }
}

TEST(MeshFaceOrder, TheSmoothSurfaceRowByRow) {
    // The same triangles as when they came in the order the refinement left them, and about a
    // row of edges open at a time: in that order, some 33 500 at once of 57 000 triangles'.
    struct TCase {
        const char* name;
        int n;
        double base;
        uint64_t stl, ply;
    } const cases[] = {
        {"no plate", 40, 0, 0x997d6fc9194f9d48ull, 0x7564e6fa64036c74ull},
        {"on a plate", 40, 1, 0x248f080718295d17ull, 0x9d7834a9b0374b3bull},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TField f = Field(c.n, c.n, 16, 11);
        TMeshOptions options = Heights(f, 16, 0.5, 4, c.base);
        options.Surface = TSurfaceKind::Smooth;
        options.MaxErrorMm = 0.05;
        const TReadMesh stl = Written(f, options, "stl");
        EXPECT_EQ(FaceSetHash(stl), c.stl);
        EXPECT_EQ(FaceSetHash(Written(f, options, "ply")), c.ply);
    }
    const int n = 200;
    const TField f = Field(n, n, 64, 5);
    TMeshOptions options = Heights(f, 64, 0.5, 6, 0);
    options.Surface = TSurfaceKind::Smooth;
    options.MaxErrorMm = 0.05;
    const TReadMesh mesh = Written(f, options, "stl");
    const TPairing pairing = PairEdges(mesh);
    EXPECT_LT(pairing.mostOpen, size_t(16 * n)) << "of " << mesh.triangles.size();
    EXPECT_EQ(pairing.sameWay, 0u);
}
