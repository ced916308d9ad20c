// Binary little-endian PLY with a colour on every vertex (the colours readers such as Blender's
// take; they pass over face colours): the faces of one colour share their vertices, so a corner
// where colours meet is there once per colour and a region of one colour is closed.
#include "mesh/ByteOutput.h"
#include "mesh/MeshErrors.h"
#include "mesh/MeshWriters.h"

#include <limits>
#include <vector>

namespace {

struct TTriangleSink : TMeshSink {
    TReliefMesh& mesh;
    TByteOutput& out;
    std::vector<uint32_t> index;
    TTriangleSink(TReliefMesh& m, TByteOutput& o) : mesh(m), out(o) {}
    void Face(const TMeshFace& face) override {
        index.clear();
        for (const TMeshPoint& p : face.points)
            index.push_back(mesh.ColorVertexIndex(p, face.color));
        for (const auto& t : face.triangles) {
            out.U8(3);
            for (int k = 0; k < 3; ++k)
                out.U32(index[t[size_t(k)]]);
        }
    }
};

} // namespace

void WritePly(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& device) {
    TReliefMesh mesh(grid, shape, TReliefMesh::TColors::Kept);
    mesh.NumberColorVertices();
    if (mesh.ColorVertexCount() > std::numeric_limits<uint32_t>::max())
        throw EMeshTooLarge(Messages::MeshTooLarge(QStringLiteral("PLY")));
    TByteOutput out(device);
    std::string header = "ply\nformat binary_little_endian 1.0\n"
                         "comment Vorrin 3D relief, millimetres\nelement vertex ";
    AppendInteger(header, mesh.ColorVertexCount());
    header += "\nproperty float x\nproperty float y\nproperty float z\n"
              "property uchar red\nproperty uchar green\nproperty uchar blue\nelement face ";
    AppendInteger(header, mesh.TriangleCount());
    header += "\nproperty list uchar uint vertex_indices\nend_header\n";
    out.Text(header);
    // x, y, z as little-endian floats, then red, green, blue.
    mesh.ForEachColorVertex([&](const TMeshPoint& p, TColor color) {
        const auto position = mesh.Position(p);
        for (int c = 0; c < 3; ++c)
            out.F32(float(position[size_t(c)]));
        out.U8(uint8_t(GetRValue(color)));
        out.U8(uint8_t(GetGValue(color)));
        out.U8(uint8_t(GetBValue(color)));
    });
    TTriangleSink triangles(mesh, out);
    mesh.ForEachFace(triangles);
    out.Flush();
}
