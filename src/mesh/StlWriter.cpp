// Binary STL: an 80-byte header, the triangle count, then per triangle its normal, three corners
// and a zero attribute word. STL has no colours, so faces merge regardless of colour.
#include "mesh/ByteOutput.h"
#include "mesh/MeshErrors.h"
#include "mesh/MeshWriters.h"

#include <limits>

namespace {

struct TStlSink : TMeshSink {
    TReliefMesh& mesh;
    TByteOutput& out;
    TStlSink(TReliefMesh& m, TByteOutput& o) : mesh(m), out(o) {}

    void Face(const TMeshFace& face) override {
        static constexpr float kNormals[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                                 {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
        const float* n = kNormals[int(face.normal)];
        for (const auto& t : face.triangles) {
            for (int c = 0; c < 3; ++c)
                out.F32(n[c]);
            for (int k = 0; k < 3; ++k) {
                const auto p = mesh.Position(face.points[t[size_t(k)]]);
                for (int c = 0; c < 3; ++c)
                    out.F32(float(p[size_t(c)]));
            }
            out.U16(0); // the attribute word
        }
    }
};

} // namespace

void WriteStl(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& device) {
    TReliefMesh mesh(grid, shape, TReliefMesh::TColors::Ignored);
    if (mesh.TriangleCount() > std::numeric_limits<uint32_t>::max())
        throw EMeshError(Messages::MeshTooLarge(QStringLiteral("STL")));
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
