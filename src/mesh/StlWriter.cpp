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
            uint8_t record[50];
            float values[12] = {n[0], n[1], n[2]};
            for (int k = 0; k < 3; ++k) {
                const auto p = mesh.Position(face.points[t[size_t(k)]]);
                for (int c = 0; c < 3; ++c)
                    values[3 + 3 * k + c] = float(p[size_t(c)]);
            }
            for (int v = 0; v < 12; ++v) {
                uint32_t bits;
                std::memcpy(&bits, &values[v], 4);
                for (int b = 0; b < 4; ++b)
                    record[4 * v + b] = uint8_t(bits >> (8 * b));
            }
            record[48] = record[49] = 0;
            out.Bytes(record, sizeof record);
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
