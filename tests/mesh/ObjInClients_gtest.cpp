// OBJ models as clients open them: assimp's own reading (its XML dump) and Blender's importer
// (headless, where Blender is installed) of the model, its one material and the palette texture
// that material names give every triangle the colour of the block beneath it, at a texel's
// centre, for pictures of a few colours and of a thousand.
#include "mesh/MeshChecks.h"
#include "mesh/MeshReaders.h"
#include "outputs/ModelFile.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::vector<double> Numbers(const QString& text) {
    std::vector<double> values;
    std::istringstream in(text.toStdString());
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

// The scene assimp reads from an OBJ file with no post-processing, its triangles coloured by the
// diffuse texture of their material, looked up at each corner's texture coordinates.
TReadMesh ReadThroughAssimp(const QString& objPath, QString* textureFile) {
    TReadMesh mesh;
    const QString dump = objPath + ".assxml";
    QProcess process;
    process.start("assimp", {"dump", objPath, dump, "-x"});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QXmlStreamReader xml(ReadWholeFile(dump));
    std::vector<QString> textures; // per material, its diffuse texture
    QString key, usage;
    std::vector<std::array<uint32_t, 3>> faces;
    std::vector<double> positions, coordinates;
    int material = -1;
    const auto finishMesh = [&] {
        const QString file = material >= 0 && size_t(material) < textures.size()
                                 ? textures[size_t(material)]
                                 : QString();
        EXPECT_FALSE(file.isEmpty()) << "a mesh whose material has no diffuse texture";
        *textureFile = file;
        QImage map(QFileInfo(objPath).dir().filePath(file));
        EXPECT_FALSE(map.isNull()) << "assimp names a texture that is not there";
        if (map.isNull())
            return;
        for (const auto& f : faces) {
            TReadTriangle tri;
            std::array<QRgb, 3> texel{};
            for (size_t k = 0; k < 3; ++k) {
                const size_t v = f[k];
                tri.p[k] = {positions.at(3 * v), positions.at(3 * v + 1), positions.at(3 * v + 2)};
                // assimp keeps OBJ's coordinates: v from the bottom row.
                const double column = coordinates.at(2 * v) * map.width() - 0.5;
                const double row = (1 - coordinates.at(2 * v + 1)) * map.height() - 0.5;
                EXPECT_NEAR(column, std::round(column), 0.01);
                EXPECT_NEAR(row, std::round(row), 0.01);
                texel[k] = map.pixel(int(std::round(column)), int(std::round(row)));
            }
            EXPECT_TRUE(texel[0] == texel[1] && texel[1] == texel[2]);
            tri.rgb = texel[0] & 0xFFFFFF;
            mesh.triangles.push_back(tri);
        }
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"Material") {
                textures.emplace_back();
            } else if (name == u"MatProperty") {
                key = xml.attributes().value("key").toString();
                usage = xml.attributes().value("tex_usage").toString();
                if (key == "$tex.file" && usage == "Diffuse")
                    textures.back() = xml.readElementText().trimmed().remove('"');
            } else if (name == u"Mesh") {
                material = xml.attributes().value("material_index").toInt();
                faces.clear();
                positions.clear();
                coordinates.clear();
            } else if (name == u"Face") {
                // Triangles and quadrilaterals, the latter cut in two.
                const auto corners = Numbers(xml.readElementText());
                EXPECT_TRUE(corners.size() == 3 || corners.size() == 4) << corners.size();
                for (size_t k = 2; k < corners.size(); ++k)
                    faces.push_back(
                        {uint32_t(corners[0]), uint32_t(corners[k - 1]), uint32_t(corners[k])});
            } else if (name == u"Positions") {
                positions = Numbers(xml.readElementText());
            } else if (name == u"TextureCoords" && xml.attributes().value("set") == u"0") {
                coordinates = Numbers(xml.readElementText());
            }
        } else if (xml.isEndElement() && xml.name() == u"Mesh") {
            finishMesh();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    mesh.colored = true;
    return mesh;
}

// Blender's OBJ importer, run headless: every polygon's corners and the colour of the texel
// under its corners' texture coordinates in the image that feeds the material's base colour.
const char kBlenderPolygons[] = R"(
import bpy, sys
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.wm.obj_import(filepath=sys.argv[sys.argv.index("--") + 1])
mesh = [o for o in bpy.context.scene.objects if o.type == "MESH"][0].data
out = open(sys.argv[sys.argv.index("--") + 2], "w")
for material in mesh.materials:
    bsdf = [n for n in material.node_tree.nodes if n.type == "BSDF_PRINCIPLED"][0]
    image = bsdf.inputs["Base Color"].links[0].from_node.image
    out.write("image %s %d %d\n" % (image.name, image.size[0], image.size[1]))
w, h = image.size
pixels = list(image.pixels)
uv = mesh.uv_layers.active.data
for poly in mesh.polygons:
    texels = set()
    for loop in poly.loop_indices:
        x, y = uv[loop].uv[0] * w - 0.5, uv[loop].uv[1] * h - 0.5
        if abs(x - round(x)) > 0.01 or abs(y - round(y)) > 0.01:
            texels.add("off-centre")
        i = 4 * (round(y) * w + round(x))  # Blender's rows start at the bottom
        texels.add("%d %d %d" % tuple(round(c * 255) for c in pixels[i:i + 3]))
    corners = " ".join("%r %r %r" % tuple(mesh.vertices[v].co) for v in poly.vertices)
    out.write("poly %s | %s\n" % (corners, " | ".join(sorted(texels))))
)";

TReadMesh ReadThroughBlender(const QString& blender, const QString& objPath, QString* image) {
    TReadMesh mesh;
    const QString listing = objPath + ".polygons";
    QProcess process;
    process.start(blender, {"-b", "--factory-startup", "--python-expr", kBlenderPolygons, "--",
                            objPath, listing});
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    std::istringstream in(ReadWholeFile(listing).toStdString());
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "image") {
            words >> word;
            *image = QString::fromStdString(word);
            continue;
        }
        std::vector<std::array<double, 3>> corners;
        for (std::array<double, 3> p; words >> p[0] >> p[1] >> p[2];)
            corners.push_back(p);
        EXPECT_TRUE(corners.size() == 3 || corners.size() == 4) << line;
        words.clear();
        std::string rest;
        std::getline(words, rest);
        int r = 0, g = 0, b = 0;
        EXPECT_EQ(std::sscanf(rest.c_str(), " | %d %d %d", &r, &g, &b), 3) << line;
        EXPECT_EQ(rest.find('|', 2), std::string::npos) << "corners on different texels: " << line;
        // Triangles and quadrilaterals, the latter cut in two.
        for (size_t k = 2; k < corners.size(); ++k) {
            TReadTriangle tri;
            tri.p = {corners[0], corners[k - 1], corners[k]};
            tri.rgb = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
            mesh.triangles.push_back(tri);
        }
    }
    mesh.colored = true;
    return mesh;
}

// A picture of many colours: every block its own but for a few, on a white key.
QImage ManyColours(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int y = 1; y < height; ++y)
        for (int x = 1; x < width; ++x)
            if ((x * 7 + y * 3) % 11 != 0)
                image.setPixel(x, y, qRgb(x * 5 % 256, y * 7 % 256, (x * y) % 200));
    return image;
}

struct TObjCase {
    const char* name;
    QImage picture;
    TMeshOptions options;
};

std::vector<TObjCase> ObjCases() {
    return {
        {"a few colours", Picture({".......", ".rr.bb.", ".r..b..", ".yykkk."}), TMeshOptions{}},
        {"a few colours on a plate", Picture({"....", ".rg.", "..b."}),
         [] {
             TMeshOptions o;
             o.Length = 2;
             o.BaseMm = 1;
             return o;
         }()},
        {"a thousand colours", ManyColours(40, 30), TMeshOptions{}},
    };
}

TSolid SolidOf(const TObjCase& c) {
    const TMeshOptions& o = c.options;
    return TSolid{c.picture, o.PixelSizeMm, o.Length * o.PixelSizeMm, o.BaseMm};
}

} // namespace

TEST(ObjInClients, AssimpSeesEveryTriangleInItsBlocksColour) {
    if (QStandardPaths::findExecutable("assimp").isEmpty())
        GTEST_SKIP() << "assimp is not installed (scripts/install-deps)";
    QTemporaryDir dir;
    for (const TObjCase& c : ObjCases()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("model.obj");
        WriteMeshFile(c.picture, c.options, path);
        QString texture;
        const TReadMesh mesh = ReadThroughAssimp(path, &texture);
        EXPECT_EQ(texture, QStringLiteral("model.png"));
        EXPECT_EQ(mesh.triangles.size(), ReadObj(path).triangles.size());
        CheckSolid(mesh, SolidOf(c), TVertexSharing::None, 1e-9);
    }
}

TEST(ObjInClients, BlenderSeesEveryTriangleInItsBlocksColour) {
    const QString blender = QStandardPaths::findExecutable("blender");
    if (blender.isEmpty())
        GTEST_SKIP() << "Blender is not installed";
    QTemporaryDir dir;
    for (const TObjCase& c : ObjCases()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("model.obj");
        WriteMeshFile(c.picture, c.options, path);
        QString image;
        const TReadMesh mesh = ReadThroughBlender(blender, path, &image);
        EXPECT_EQ(image, QStringLiteral("model.png"));
        EXPECT_EQ(mesh.triangles.size(), ReadObj(path).triangles.size());
        CheckSolid(mesh, SolidOf(c), TVertexSharing::None, 1e-9);
    }
}

// VTK's OBJ reader (f3d's) drops every texture coordinate of a file whose face corners mix v/vt
// with v/vt/vn, and shows the model in one colour: every corner of a file has the same form, for
// blocks (each naming its normal) and for the smooth surface (none naming one: its slanted faces
// have no normal of the six).
TEST(ObjInClients, EveryCornerOfAFileNamesTheSameParts) {
    QTemporaryDir dir;
    TMeshOptions smooth;
    smooth.HeightFrom = THeightSource::Brightness;
    smooth.Surface = TSurfaceKind::Smooth;
    smooth.MaxErrorMm = 0.5;
    const struct {
        const char* name;
        TMeshOptions options;
        int slashes;
    } cases[] = {{"blocks", TMeshOptions{}, 2}, {"smooth surface", smooth, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("model.obj");
        WriteMeshFile(ManyColours(40, 30), c.options, path);
        const QList<QByteArray> lines = ReadWholeFile(path).split('\n');
        int faces = 0, normals = 0;
        for (const QByteArray& line : lines) {
            normals += line.startsWith("vn ");
            if (!line.startsWith("f "))
                continue;
            ++faces;
            const QList<QByteArray> corners = line.mid(2).split(' ');
            for (const QByteArray& corner : corners)
                ASSERT_EQ(corner.count('/'), c.slashes) << line.toStdString();
        }
        EXPECT_GT(faces, 0);
        EXPECT_EQ(normals, c.slashes == 2 ? 6 : 0);
    }
}
