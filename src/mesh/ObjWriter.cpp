// Wavefront OBJ with a material library and a palette texture: the shared vertices, one texture
// coordinate per block colour (its texel's centre in the palette), the six normals, then the
// faces, every corner naming its vertex, its face's colour and its face's normal. A smooth
// surface's slanted faces have no normal of the six, so none of its faces names one: readers such
// as VTK's (f3d) drop the texture coordinates of a file whose corners mix v/vt with v/vt/vn, and
// show the whole surface in one colour. The MTL file has
// one material, white, its diffuse map the palette: a photo's thousands of colours stay one
// material and one small texture for a client to build.
#include "codecs/png/PngWriter.h"
#include "mesh/ByteOutput.h"
#include "mesh/ColorSet.h"
#include "mesh/MeshErrors.h"
#include "mesh/MeshWriters.h"
#include "mesh/PaletteTexture.h"

#include <array>
#include <limits>

namespace {

constexpr size_t kChunk = size_t(1) << 20;

// The two triangles of a rectangle, both counter-clockwise, joined along the diagonal they share
// into its four corners, counter-clockwise from the first triangle's first: b's corner off the
// diagonal goes between the diagonal's ends.
std::array<uint32_t, 4> Quadrilateral(const std::array<uint32_t, 3>& a,
                                      const std::array<uint32_t, 3>& b) {
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            if (b[j] == a[(i + 1) % 3] && b[(j + 1) % 3] == a[i]) {
                std::array<uint32_t, 4> corners{};
                for (size_t k = 0, from = 0; k < 4; ++k)
                    corners[k] = k == i + 1 ? b[(j + 2) % 3] : a[from++];
                return corners;
            }
    return {a[0], a[1], a[2], a[2]}; // never: the triangles of a rectangle share a diagonal
}

struct TFaceSink : TMeshSink {
    TReliefMesh& mesh;
    const TColorSet& colors;
    TByteOutput& out;
    const bool normals; // false: no corner names a normal
    std::string text, texel;
    TFaceSink(TReliefMesh& m, const TColorSet& c, TByteOutput& o, bool withNormals)
        : mesh(m), colors(c), out(o), normals(withNormals) {}
    template <class Corners> void Polygon(const TMeshFace& face, const Corners& corners) {
        text += 'f';
        for (uint32_t k : corners) {
            text += ' ';
            AppendInteger(text, uint64_t(mesh.VertexIndex(face.points[k])) + 1);
            text += texel;
        }
        text += '\n';
    }
    void Face(const TMeshFace& face) override {
        texel.assign(1, '/'); // what follows each corner's vertex: /colour/normal
        AppendInteger(texel, uint64_t(colors.Index(face.color)) + 1);
        // A slanted face (the smooth surface's) has no normal of the six, and its two triangles
        // need not lie in one plane: they stay triangles, their normals the clients'.
        const bool slanted = face.normal == TFaceNormal::Slanted;
        if (normals && !slanted) {
            texel += '/';
            AppendInteger(texel, uint64_t(face.normal) + 1);
        }
        // A rectangle with no corner of another face on its edges is one quadrilateral: the
        // clients read a third fewer corners.
        if (face.triangles.size() == 2 && !slanted) {
            Polygon(face, Quadrilateral(face.triangles[0], face.triangles[1]));
        } else {
            for (const auto& t : face.triangles)
                Polygon(face, t);
        }
        if (text.size() > kChunk) {
            out.Text(text);
            text.clear();
        }
    }
};

} // namespace

void WriteObj(const TBlockGrid& grid, const TMeshShape& shape, const TObjFiles& files) {
    TReliefMesh mesh(grid, shape, TReliefMesh::TColors::Kept);
    if (mesh.VertexCount() > std::numeric_limits<uint32_t>::max())
        throw EMeshTooLarge(Messages::MeshTooLarge(QStringLiteral("OBJ")));
    const TColorSet colors(grid, mesh.HasPlate());
    const TPaletteTexture palette(colors);

    TByteOutput obj(files.obj);
    std::string text = "# Vorrin 3D relief, millimetres\nmtllib ";
    text.append(files.mtlName.constData(), size_t(files.mtlName.size()));
    text += "\no relief\n";
    mesh.ForEachVertex([&](const TMeshPoint& p) {
        const auto position = mesh.Position(p);
        text += 'v';
        for (double v : position) {
            text += ' ';
            AppendNumber(text, v);
        }
        text += '\n';
        if (text.size() > kChunk) {
            obj.Text(text);
            text.clear();
        }
    });
    for (uint32_t index = 0; index < colors.Count(); ++index) {
        const auto uv = palette.TexelCentre(index);
        text += "vt ";
        AppendNumber(text, uv[0]);
        text += ' ';
        AppendNumber(text, uv[1]);
        text += '\n';
        if (text.size() > kChunk) {
            obj.Text(text);
            text.clear();
        }
    }
    // The faces' six directions, in TFaceNormal's order: flat faces need no smoothing, and the
    // clients that would compute normals (assimp, f3d) skip that. The smooth surface names none.
    const bool normals = shape.surface != TSurfaceKind::Smooth;
    if (normals)
        text += "vn 1 0 0\nvn -1 0 0\nvn 0 1 0\nvn 0 -1 0\nvn 0 0 1\nvn 0 0 -1\n";
    text += "usemtl relief\n";
    obj.Text(text);

    TFaceSink faces(mesh, colors, obj, normals);
    mesh.ForEachFace(faces);
    obj.Text(faces.text);
    obj.Flush();

    TByteOutput mtl(files.mtl);
    std::string material = "# Vorrin 3D relief: the block colours are the texels of the palette\n"
                           "newmtl relief\nKa 0 0 0\nKd 1 1 1\nKs 0 0 0\nillum 1\nmap_Kd ";
    material.append(files.paletteName.constData(), size_t(files.paletteName.size()));
    material += '\n';
    mtl.Text(material);
    mtl.Flush();

    SavePngToStream(palette.Image(), files.palette);
}
