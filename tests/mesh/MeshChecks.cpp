/*
 * Draws small pictures from text, works out from the picture alone what solid its blocks should
 * make, and measures a mesh read back from a file against that solid. The top-left pixel's colour
 * is the key: such pixels carry no block, and the plate, if there is one, has that colour.
 * CheckSolid first takes each triangle by itself, probing the solid on both sides of it through
 * ColorAt, then looks at how the edges pair up over the whole mesh. Picture rows run downwards
 * while the model's y runs upwards, so points are flipped on their way to a pixel.
 */
#include "mesh/MeshChecks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

// A letter without a case of its own gives a brown block, not an error.
QRgb ColorOfLetter(char c) {
    switch (c) {
    case '.':
        return qRgb(255, 255, 255);
    case 'r':
        return qRgb(255, 0, 0);
    case 'g':
        return qRgb(0, 160, 0);
    case 'b':
        return qRgb(0, 0, 255);
    case 'y':
        return qRgb(230, 200, 20);
    case 'k':
        return qRgb(0, 0, 0);
    default:
        return qRgb(128, 64, 32);
    }
}

QImage Picture(const std::vector<std::string>& rows) {
    // The first row sets the width: there must be one, and the others must be at least as long.
    // What they have beyond it is ignored.
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, ColorOfLetter(rows[size_t(y)][size_t(x)]));
    return image;
}

long TSolid::ColorAt(const std::array<double, 3>& p) const {
    // Rounded down, not towards zero: a point just left of the model at -0.001 must give column
    // -1, where a plain cast would give 0 and put it inside.
    const int column = int(std::floor(p[0] / pixel));
    // With three rows of 1 mm pixels, y = 0.5 gives row 2, the picture's bottom row.
    const int row = Height() - 1 - int(std::floor(p[1] / pixel));
    if (column < 0 || row < 0 || column >= Width() || row >= Height() || p[2] < 0)
        return -1;
    // The mask drops the alpha byte, so the results compare directly with a triangle's 0xRRGGBB
    // and black is 0, distinct from -1.
    const QRgb key = picture.pixel(0, 0) & 0xFFFFFF, c = picture.pixel(column, row) & 0xFFFFFF;
    // The plate lies under the whole picture, blocks included. With base 2 and depth 4 a block
    // fills z from 2 up to, but not including, 6.
    if (p[2] < base)
        return long(key);
    if (p[2] < base + DepthAt(column, row) && c != key)
        return long(c);
    return -1;
}

double TSolid::Volume() const {
    double blocks = 0; // the blocks' depths
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) != (picture.pixel(0, 0) & 0xFFFFFF))
                blocks += DepthAt(x, y);
    // Nine blocks 1.25 deep on a 7 x 5 plate of 0.75, with half-millimetre pixels: (11.25 + 26.25)
    // * 0.25 = 9.375.
    return (blocks + Width() * Height() * base) * pixel * pixel;
}

uint32_t TSolid::BackColor() const {
    std::map<uint32_t, long> counts; // by 0xBBGGRR
    const QRgb key = picture.pixel(0, 0) & 0xFFFFFF;
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x)
            if (const QRgb c = picture.pixel(x, y) & 0xFFFFFF; c != key && DepthAt(x, y) > 0)
                counts[uint32_t(qBlue(c) << 16 | qGreen(c) << 8 | qRed(c))]++;
    uint32_t best = 0;
    long most = 0;
    // The map runs upwards by key and only a greater count replaces the best, so a tie stays with
    // the lowest key: of one red and one blue block, red (0x0000FF here) wins over blue
    // (0xFF0000).
    for (const auto& [bgr, n] : counts)
        if (n > most)
            best = bgr, most = n;
    // Swaps red and blue back to 0xRRGGBB. Without any block deeper than 0 the result is black.
    return (best & 0xFF) << 16 | (best & 0xFF00) | best >> 16;
}

namespace {
std::array<double, 3> Sub(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
std::array<double, 3> Cross(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

// Failures are counted over the whole mesh and reported by kind. Edges are matched twice: by
// position, which every format must pass, and by vertex index where the format shares vertices.
void CheckSolid(const TReadMesh& mesh, const TSolid& solid, TVertexSharing sharing,
                double volumeTolerance) {
    // A mesh without triangles has no edge to fail on, so it is stopped here.
    ASSERT_FALSE(mesh.triangles.empty());
    using TPoint = std::array<double, 3>;
    const bool sharedVertices = sharing != TVertexSharing::None;
    // Keyed by exact coordinates: corners that differ in the last bit are different points, and
    // their edges stay unmatched.
    std::map<std::pair<TPoint, TPoint>, int> directed;
    std::map<std::pair<TPoint, TPoint>, std::set<uint32_t>> directedColors;
    // `rgb` and `at` are those of the last triangle to use the edge; they are read only where
    // `count` is 1.
    struct TIndexEdge {
        int count = 0;
        uint32_t rgb = 0;
        std::pair<TPoint, TPoint> at;
    };
    std::map<std::pair<uint32_t, uint32_t>, TIndexEdge> byIndex;
    double volume = 0;
    int misplaced = 0, miscoloured = 0, flat = 0;
    for (const TReadTriangle& t : mesh.triangles) {
        const TPoint normal = Cross(Sub(t.p[1], t.p[0]), Sub(t.p[2], t.p[0]));
        // Twice the triangle's area, and the length of `normal`.
        const double area2 = std::sqrt(Dot(normal, normal));
        // A flat triangle has no direction to probe and would divide by about zero. Its edges are
        // left out as well, so its neighbours may show up as unmatched too.
        if (area2 < 1e-12) {
            ++flat;
            continue;
        }
        // The signed volume of the tetrahedron from the origin to this triangle. Over a closed
        // surface wound outwards these add up to the volume enclosed; wound inwards, to its
        // negative.
        volume += Dot(t.p[0], Cross(t.p[1], t.p[2])) / 6;
        for (int k = 0; k < 3; ++k) {
            const std::pair<TPoint, TPoint> edge{t.p[size_t(k)], t.p[size_t(k + 1) % 3]};
            directed[edge]++;
            directedColors[edge].insert(t.rgb);
            if (sharedVertices) {
                TIndexEdge& e = byIndex[{t.index[size_t(k)], t.index[size_t(k + 1) % 3]}];
                e.count++, e.rgb = t.rgb, e.at = edge;
            }
        }
        // Just inside the triangle is the solid, in the triangle's colour; just outside is not.
        const double e = 1e-3 * solid.pixel / area2;
        // Dividing by `area2` makes the step a thousandth of a pixel whatever the triangle's size:
        // 0.0005 mm for half-millimetre pixels.
        TPoint centre, inside, outside;
        for (int c = 0; c < 3; ++c) {
            centre[size_t(c)] = (t.p[0][size_t(c)] + t.p[1][size_t(c)] + t.p[2][size_t(c)]) / 3;
            inside[size_t(c)] = centre[size_t(c)] - e * normal[size_t(c)];
            outside[size_t(c)] = centre[size_t(c)] + e * normal[size_t(c)];
        }
        const long in = solid.ColorAt(inside);
        // A wall left between two touching blocks fails here as well, having solid on both sides.
        if (in < 0 || solid.ColorAt(outside) >= 0)
            ++misplaced;
        else if (mesh.colored) {
            // The back faces, on the plate side where nobody sees them, take one colour, blocks
            // at heights of their own too.
            const bool back = solid.base == 0 && normal[2] < 0 &&
                              t.p[0][2] == 0 && t.p[1][2] == 0 && t.p[2][2] == 0;
            // On a plate the underside is not `back`: ColorAt finds the key colour there, and that
            // is what it must have.
            if (back ? t.rgb != solid.BackColor() : uint32_t(in) != t.rgb)
                ++miscoloured;
        }
        // An all-zero normal is taken as none stored.
        if (t.normal != TPoint{}) {
            EXPECT_NEAR(Dot(t.normal, normal) / area2, 1.0, 1e-6) << "stored STL normal";
        }
    }
    EXPECT_EQ(flat, 0) << "triangles without area";
    EXPECT_EQ(misplaced, 0) << "triangles off the blocks' surface, or facing inwards";
    EXPECT_EQ(miscoloured, 0) << "triangles not in their block's colour";
    EXPECT_NEAR(volume, solid.Volume(), volumeTolerance * solid.Volume());

    int unmatched = 0;
    for (const auto& [edge, count] : directed) {
        // Equal counts, not single ones: where two blocks meet only along an edge, it runs twice
        // each way and passes. A T-junction fails, as an edge A to C has no reverse in C to B and
        // B to A.
        const auto reverse = directed.find({edge.second, edge.first});
        if (reverse == directed.end() || reverse->second != count)
            ++unmatched;
    }
    EXPECT_EQ(unmatched, 0) << "edges not matched by their reverse (holes, T-junctions)";
    if (sharedVertices) {
        // Every edge of the shared vertices belongs to exactly two triangles, one each way.
        // With vertices shared within a colour, an edge is used once where the triangle across
        // it has another colour, and only there.
        int nonManifold = 0, openInRegion = 0;
        for (const auto& [edge, e] : byIndex) {
            const auto reverse = byIndex.find({edge.second, edge.first});
            // Stricter than the check by position: blocks that meet only along an edge need
            // vertices of their own there, or the edge would count twice.
            if (e.count != 1 || (reverse != byIndex.end() && reverse->second.count != 1))
                ++nonManifold;
            else if (reverse == byIndex.end()) {
                // An edge without a reverse by index is looked up by position instead: if a
                // triangle across it has the same colour, the two should have shared their
                // vertices. A real gap has no triangle there and is already among the unmatched.
                if (sharing == TVertexSharing::All)
                    ++nonManifold;
                else if (directedColors[{e.at.second, e.at.first}].count(e.rgb))
                    ++openInRegion;
            }
        }
        EXPECT_EQ(nonManifold, 0) << "edges not used by exactly two triangles";
        EXPECT_EQ(openInRegion, 0) << "edges open inside a region of one colour";
    }
}
