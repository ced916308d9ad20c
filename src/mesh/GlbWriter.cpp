// Binary glTF 2.0 (.glb): one mesh of one triangle primitive, POSITION and COLOR_0 interleaved
// in one buffer view, 32-bit indices in another, and a plain rough, non-metallic material so
// that the vertex colours show as they are. glTF's colours are linear, so the pixels' sRGB
// colours are converted. glTF's front faces +Z with Y up: the model's own coordinates, picture
// upright in X-Y and its front towards +Z, already face a viewer looking down -Z. glTF's unit is
// the metre: the positions are the model's millimetres over 1000. The faces of one colour share
// their vertices, which are split only where colours meet.
#include "mesh/ByteOutput.h"
#include "mesh/MeshErrors.h"
#include "mesh/MeshWriters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr uint32_t kStride = 24; // position and colour, three floats each

// The sRGB curve: a straight line near black, a power above it. Channel 10 is 0.039 and takes the
// line, giving about 0.003; channel 128 is 0.502 and takes the power, giving about 0.216.
float LinearChannel(int channel) {
    const double c = channel / 255.0;
    return float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

// Millimetres as the file's metres, as floats.
float Metres(double mm) {
    return float(mm / 1000);
}

struct TIndexSink : TMeshSink {
    TReliefMesh& mesh;
    TByteOutput& out;
    std::vector<uint32_t> index;
    TIndexSink(TReliefMesh& m, TByteOutput& o) : mesh(m), out(o) {}
    void Face(const TMeshFace& face) override {
        index.clear();
        for (const TMeshPoint& p : face.points)
            index.push_back(mesh.ColorVertexIndex(p, face.color));
        for (const auto& t : face.triangles)
            for (uint32_t k : t)
                out.U32(index[k]);
    }
};

QJsonArray Vec3(const std::array<double, 3>& mm) {
    // The float values the file holds, as the accessor bounds must be.
    return QJsonArray{double(Metres(mm[0])), double(Metres(mm[1])), double(Metres(mm[2]))};
}

} // namespace

void WriteGlb(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& device) {
    TReliefMesh mesh(grid, shape, TReliefMesh::TColors::Kept);
    mesh.NumberColorVertices();
    const uint64_t vertexBytes = mesh.ColorVertexCount() * kStride;
    const uint64_t indexBytes = mesh.TriangleCount() * 12;
    const uint64_t binBytes = vertexBytes + indexBytes; // both multiples of 4
    if (mesh.ColorVertexCount() > std::numeric_limits<uint32_t>::max() ||
        binBytes > uint64_t(std::numeric_limits<uint32_t>::max()) - (uint64_t(1) << 20))
        throw EMeshTooLarge(Messages::MeshTooLarge(QStringLiteral("glTF")));

    const QJsonObject gltf{
        {"asset", QJsonObject{{"version", "2.0"}, {"generator", "Vorrin 3D"}}},
        {"scene", 0},
        {"scenes", QJsonArray{QJsonObject{{"nodes", QJsonArray{0}}}}},
        {"nodes", QJsonArray{QJsonObject{{"mesh", 0}, {"name", "relief"}}}},
        {"materials",
         QJsonArray{QJsonObject{{"name", "block colours"},
                                {"pbrMetallicRoughness",
                                 QJsonObject{{"metallicFactor", 0.0}, {"roughnessFactor", 1.0}}}}}},
        {"meshes",
         QJsonArray{QJsonObject{
             {"name", "relief"},
             {"primitives",
              QJsonArray{QJsonObject{{"attributes", QJsonObject{{"POSITION", 0}, {"COLOR_0", 1}}},
                                     {"indices", 2},
                                     {"material", 0},
                                     {"mode", 4}}}}}}},
        {"buffers", QJsonArray{QJsonObject{{"byteLength", double(binBytes)}}}},
        {"bufferViews", QJsonArray{QJsonObject{{"buffer", 0},
                                               {"byteOffset", 0},
                                               {"byteLength", double(vertexBytes)},
                                               {"byteStride", int(kStride)},
                                               {"target", 34962}},
                                   QJsonObject{{"buffer", 0},
                                               {"byteOffset", double(vertexBytes)},
                                               {"byteLength", double(indexBytes)},
                                               {"target", 34963}}}},
        {"accessors", QJsonArray{QJsonObject{{"bufferView", 0},
                                             {"byteOffset", 0},
                                             {"componentType", 5126},
                                             {"count", double(mesh.ColorVertexCount())},
                                             {"type", "VEC3"},
                                             {"min", Vec3(mesh.Min())},
                                             {"max", Vec3(mesh.Max())}},
                                 QJsonObject{{"bufferView", 0},
                                             {"byteOffset", 12},
                                             {"componentType", 5126},
                                             {"count", double(mesh.ColorVertexCount())},
                                             {"type", "VEC3"}},
                                 QJsonObject{{"bufferView", 1},
                                             {"byteOffset", 0},
                                             {"componentType", 5125},
                                             {"count", double(mesh.TriangleCount() * 3)},
                                             {"type", "SCALAR"}}}},
    };
    QByteArray json = QJsonDocument(gltf).toJson(QJsonDocument::Compact);
    while (json.size() % 4)
        json.append(' ');

    TByteOutput out(device);
    out.U32(0x46546C67); // "glTF"
    out.U32(2);
    out.U32(uint32_t(12 + 8 + json.size() + 8 + binBytes));
    out.U32(uint32_t(json.size()));
    out.U32(0x4E4F534A); // "JSON"
    out.Bytes(json.constData(), size_t(json.size()));
    out.U32(uint32_t(binBytes));
    out.U32(0x004E4942); // "BIN\0"
    float linear[256];
    for (int c = 0; c < 256; ++c)
        linear[c] = LinearChannel(c);
    mesh.ForEachColorVertex([&](const TMeshPoint& p, TColor color) {
        const auto position = mesh.Position(p);
        for (double mm : position)
            out.F32(Metres(mm));
        out.F32(linear[GetRValue(color)]);
        out.F32(linear[GetGValue(color)]);
        out.F32(linear[GetBValue(color)]);
    });
    TIndexSink indices(mesh, out);
    mesh.ForEachFace(indices);
    out.Flush();
}
