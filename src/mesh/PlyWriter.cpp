// Binary little-endian PLY with a colour on every vertex: each face has vertices of its own, in
// its block's colour, so a corner where colours meet is there once per colour.
#include "mesh/ByteOutput.h"
#include "mesh/MeshErrors.h"
#include "mesh/MeshWriters.h"

#include <limits>

namespace {

struct TVertexSink : TMeshSink {
    TReliefMesh& mesh;
    TByteOutput& out;
    TVertexSink(TReliefMesh& m, TByteOutput& o) : mesh(m), out(o) {}
    void Face(const TMeshFace& face) override {
        // x, y, z as little-endian floats, then red, green, blue.
        for (const TMeshPoint& p : face.points) {
            const auto position = mesh.Position(p);
            for (int c = 0; c < 3; ++c)
                out.F32(float(position[size_t(c)]));
            out.U8(uint8_t(GetRValue(face.color)));
            out.U8(uint8_t(GetGValue(face.color)));
            out.U8(uint8_t(GetBValue(face.color)));
        }
    }
};

struct TTriangleSink : TMeshSink {
    TByteOutput& out;
    uint32_t first = 0;
    explicit TTriangleSink(TByteOutput& o) : out(o) {}
    void Face(const TMeshFace& face) override {
        for (const auto& t : face.triangles) {
            out.U8(3);
            for (int k = 0; k < 3; ++k)
                out.U32(first + t[size_t(k)]);
        }
        first += uint32_t(face.points.size());
    }
};

} // namespace

void WritePly(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& device) {
    TReliefMesh mesh(grid, shape, TReliefMesh::TColors::Kept);
    if (mesh.PointCount() > std::numeric_limits<uint32_t>::max())
        throw EMeshError(Messages::MeshTooLarge(QStringLiteral("PLY")));
    TByteOutput out(device);
    std::string header = "ply\nformat binary_little_endian 1.0\n"
                         "comment Vorrin 3D relief, millimetres\nelement vertex ";
    AppendInteger(header, mesh.PointCount());
    header += "\nproperty float x\nproperty float y\nproperty float z\n"
              "property uchar red\nproperty uchar green\nproperty uchar blue\nelement face ";
    AppendInteger(header, mesh.TriangleCount());
    header += "\nproperty list uchar uint vertex_indices\nend_header\n";
    out.Text(header);
    TVertexSink vertices(mesh, out);
    mesh.ForEachFace(vertices);
    TTriangleSink triangles(out);
    mesh.ForEachFace(triangles);
    out.Flush();
}
