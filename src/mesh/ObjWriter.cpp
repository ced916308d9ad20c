// Wavefront OBJ with a material library: the shared vertices, then the triangles, each run of one
// colour after a "usemtl" of that colour's material; the MTL file has one material per colour.
#include "mesh/ByteOutput.h"
#include "mesh/ColorSet.h"
#include "mesh/MeshErrors.h"
#include "mesh/MeshWriters.h"

#include <limits>

namespace {

void AppendMaterialName(std::string& out, TColor color) {
    static const char kHex[] = "0123456789ABCDEF";
    const int channels[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    out += "color_";
    for (int c : channels) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
}

struct TFaceSink : TMeshSink {
    TReliefMesh& mesh;
    TByteOutput& out;
    std::string text;
    bool started = false;
    TColor current = 0;
    TFaceSink(TReliefMesh& m, TByteOutput& o) : mesh(m), out(o) {}
    void Face(const TMeshFace& face) override {
        if (!started || face.color != current) {
            text += "usemtl ";
            AppendMaterialName(text, face.color);
            text += '\n';
            started = true;
            current = face.color;
        }
        for (const auto& t : face.triangles) {
            text += 'f';
            for (uint32_t k : t) {
                text += ' ';
                AppendInteger(text, uint64_t(mesh.VertexIndex(face.points[k])) + 1);
            }
            text += '\n';
        }
        if (text.size() > (1 << 20)) {
            out.Text(text);
            text.clear();
        }
    }
};

} // namespace

void WriteObj(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& objDevice,
              QIODevice& mtlDevice, const QByteArray& mtlName) {
    TReliefMesh mesh(grid, shape, TReliefMesh::TColors::Kept);
    if (mesh.VertexCount() > std::numeric_limits<uint32_t>::max())
        throw EMeshError(Messages::MeshTooLarge(QStringLiteral("OBJ")));
    TByteOutput obj(objDevice);
    std::string text = "# Vorrin 3D relief, millimetres\nmtllib ";
    text.append(mtlName.constData(), size_t(mtlName.size()));
    text += "\no relief\n";
    mesh.ForEachVertex([&](const TMeshPoint& p) {
        const auto position = mesh.Position(p);
        text += 'v';
        for (double v : position) {
            text += ' ';
            AppendNumber(text, v);
        }
        text += '\n';
        if (text.size() > (1 << 20)) {
            obj.Text(text);
            text.clear();
        }
    });
    obj.Text(text);

    TFaceSink faces(mesh, obj);
    mesh.ForEachFace(faces);
    obj.Text(faces.text);
    obj.Flush();

    TByteOutput mtl(mtlDevice);
    std::string materials = "# Vorrin 3D relief: one material per block colour\n";
    TColorSet(grid, mesh.HasPlate()).ForEach([&](TColor color) {
        materials += "\nnewmtl ";
        AppendMaterialName(materials, color);
        materials += "\nKd";
        for (int c : {GetRValue(color), GetGValue(color), GetBValue(color)}) {
            materials += ' ';
            AppendNumber(materials, c / 255.0);
        }
        materials += "\nKa 0 0 0\nKs 0 0 0\nillum 1\n";
        if (materials.size() > (1 << 20)) {
            mtl.Text(materials);
            materials.clear();
        }
    });
    mtl.Text(materials);
    mtl.Flush();
}
