// Binary STL: an 80-byte header, the triangle count, then per triangle its normal, three corners
// and a zero attribute word. STL has no colours, so faces merge regardless of colour.
#include "mesh/ByteOutput.h"
#include "mesh/MeshErrors.h"
#include "mesh/MeshWriters.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

struct TStlSink : TMeshSink {
    TReliefMesh& mesh;
    TByteOutput& out;
    TStlSink(TReliefMesh& m, TByteOutput& o) : mesh(m), out(o) {}

    // The unit normal of a triangle of the smooth surface.
    const float* SlantedNormal(const TMeshFace& face, const std::array<uint32_t, 3>& t,
                               float* n) const {
        const auto a = mesh.Position(face.points[t[0]]), b = mesh.Position(face.points[t[1]]),
                   c = mesh.Position(face.points[t[2]]);
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                     v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2],
                     z = u[0] * v[1] - u[1] * v[0];
        const double length = std::sqrt(x * x + y * y + z * z);
        n[0] = float(x / length);
        n[1] = float(y / length);
        n[2] = float(z / length);
        return n;
    }

    void Face(const TMeshFace& face) override {
        static constexpr float kNormals[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                                 {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
        // Each corner's position once, however many triangles share it.
        corners.resize(face.points.size() * 3);
        for (size_t k = 0; k < face.points.size(); ++k) {
            const auto p = mesh.Position(face.points[k]);
            for (int c = 0; c < 3; ++c)
                corners[3 * k + size_t(c)] = float(p[size_t(c)]);
        }
        for (const auto& t : face.triangles) {
            float slanted[3];
            const float* n =
                face.normal == TFaceNormal::Slanted ? SlantedNormal(face, t, slanted)
                                                    : kNormals[int(face.normal)];
            // One record: the normal, the three corners, the zero attribute word; on a
            // little-endian machine the floats' own bytes, in one copy.
            const float* corner[3] = {&corners[3 * size_t(t[0])], &corners[3 * size_t(t[1])],
                                      &corners[3 * size_t(t[2])]};
            if constexpr (std::endian::native == std::endian::little) {
                char record[50] = {};
                std::memcpy(record, n, 12);
                for (int k = 0; k < 3; ++k)
                    std::memcpy(record + 12 * (k + 1), corner[k], 12);
                out.Bytes(record, sizeof record);
            } else {
                for (int c = 0; c < 3; ++c)
                    out.F32(n[c]);
                for (int k = 0; k < 3; ++k)
                    for (int c = 0; c < 3; ++c)
                        out.F32(corner[k][c]);
                out.U16(0);
            }
        }
    }

    std::vector<float> corners; // x, y, z of the face's points
};

} // namespace

void WriteStl(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& device) {
    TReliefMesh mesh(grid, shape, TReliefMesh::TColors::Ignored);
    if (mesh.TriangleCount() > std::numeric_limits<uint32_t>::max())
        throw EMeshTooLarge(Messages::MeshTooLarge(QStringLiteral("STL")));
    TByteOutput out(device);
    char header[80] = {};
    const char title[] = "Vorrin 3D relief, binary STL, millimetres";
    std::memcpy(header, title, sizeof title - 1);
    out.Bytes(header, sizeof header);
    out.U32(uint32_t(mesh.TriangleCount()));
    TStlSink sink(mesh, out);
    mesh.ForEachFace(sink);
    out.Flush();
}
