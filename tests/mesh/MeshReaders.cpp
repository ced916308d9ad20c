/*
 * Parses written model files back into plain triangles or voxels that tests can compare with what
 * was meant. Binary data is walked with a bounds-checked cursor, text with string streams, and
 * JSON and XML with Qt's parsers. Most faults are recorded by non-fatal checks, so reading goes on
 * and may report several, while data that ends early or an index used through at() throws and ends
 * the read. The readers share no state: each fills and returns its own result, with colours as
 * 0xRRGGBB. Two go through a helper first: 3MF is unpacked from its zip archive, and OBJ pulls in
 * its material library and maps.
 */
#include "mesh/MeshReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <zlib.h>

namespace {

// Reads little-endian values and fails the test when the data ends early.
struct TCursor {
    // Held by reference, so the array must outlive the cursor. Callers also set the position
    // directly to skip or jump; the bound is checked at the next read, not at the move.
    const QByteArray& bytes;
    size_t at = 0;
    bool Has(size_t n) const { return at + n <= size_t(bytes.size()); }
    // Throws, where an EXPECT would let the read go on past the end of the array. GoogleTest
    // reports the escaped exception as a failure of the test.
    void Need(size_t n) const {
        if (!Has(n))
            throw std::runtime_error("data ends early");
    }
    // Built byte by byte, so the result does not depend on the machine's byte order: 01 02 00 00
    // gives 0x0201, or 513. The step through uint8_t keeps bytes from 0x80 up from being
    // sign-extended into the higher bits.
    uint32_t U32() {
        Need(4);
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b)
            v |= uint32_t(uint8_t(bytes[qsizetype(at + size_t(b))])) << (8 * b);
        at += 4;
        return v;
    }
    uint16_t U16() {
        Need(2);
        const uint16_t v =
            uint16_t(uint8_t(bytes[qsizetype(at)]) | uint8_t(bytes[qsizetype(at + 1)]) << 8);
        at += 2;
        return v;
    }
    uint8_t U8() {
        Need(1);
        return uint8_t(bytes[qsizetype(at++)]);
    }
    // The bits are copied with memcpy because reading an integer through a float pointer is
    // undefined behaviour.
    float F32() {
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    std::string Text(size_t n) {
        Need(n);
        std::string s(bytes.constData() + at, n);
        at += n;
        return s;
    }
};

uint32_t Rgb(int r, int g, int b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

} // namespace

// A file that does not open marks the test as failed and yields an empty array, which the caller's
// parser still receives.
QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TReadMesh ReadStl(const QByteArray& bytes) {
    TReadMesh mesh;
    TCursor c{bytes};
    // The 80-byte header is free text and is skipped unread; the triangle count follows it, so the
    // records start at byte 84.
    c.at = 80;
    const uint32_t count = c.U32();
    // A record is 12 floats and a 2-byte attribute, 50 bytes: 12 triangles make 84 + 600 = 684. A
    // wrong size is only reported here; if the data is too short, the cursor throws in the loop.
    EXPECT_EQ(size_t(bytes.size()), 84 + size_t(count) * 50) << "binary STL size";
    for (uint32_t t = 0; t < count; ++t) {
        TReadTriangle tri;
        for (double& v : tri.normal)
            v = c.F32();
        for (auto& p : tri.p)
            for (double& v : p)
                v = c.F32();
        // The attribute is read and dropped, to keep the cursor on the 50-byte step.
        c.U16();
        mesh.triangles.push_back(tri);
    }
    return mesh;
}

TReadMesh ReadPly(const QByteArray& bytes) {
    TReadMesh mesh;
    mesh.indexed = mesh.colored = true;
    // The header is text and the binary body starts right after this marker, whose 11 characters
    // are skipped further down.
    const qsizetype end = bytes.indexOf("end_header\n");
    EXPECT_GE(end, 0);
    std::istringstream header(bytes.left(end).toStdString());
    std::string line, element;
    size_t vertices = 0, faces = 0;
    std::vector<std::string> vertexProperties;
    std::getline(header, line);
    EXPECT_EQ(line, "ply");
    while (std::getline(header, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "format") {
            words >> word;
            EXPECT_EQ(word, "binary_little_endian");
        } else if (word == "element") {
            // The element named last owns the property lines that follow it, so its name is kept
            // between lines.
            words >> element;
            (element == "vertex" ? vertices : faces) = 0;
            words >> (element == "vertex" ? vertices : faces);
        } else if (word == "property" && element == "vertex") {
            std::string type, name;
            words >> type >> name;
            vertexProperties.push_back(type + " " + name);
        } else if (word == "property" && element == "face") {
            EXPECT_EQ(line, "property list uchar uint vertex_indices");
        }
    }
    const std::vector<std::string> expected = {"float x",   "float y",     "float z",
                                               "uchar red", "uchar green", "uchar blue"};
    // Names, types and order must match exactly, because the body below is read with this fixed
    // layout: 12 bytes of position and 3 of colour, 15 bytes a vertex.
    EXPECT_EQ(vertexProperties, expected);
    TCursor c{bytes};
    c.at = size_t(end) + 11;
    std::vector<std::array<double, 3>> position(vertices);
    std::vector<uint32_t> color(vertices);
    for (size_t v = 0; v < vertices; ++v) {
        for (double& x : position[v])
            x = c.F32();
        // Separate declarators are evaluated from left to right. As arguments of one call the
        // three reads could happen in any order and swap the channels.
        const int r = c.U8(), g = c.U8(), b = c.U8();
        color[v] = Rgb(r, g, b);
    }
    for (size_t f = 0; f < faces; ++f) {
        // A face is a one-byte corner count and three 4-byte indices, 13 bytes. The count has to
        // be 3, since three indices are read whatever it says.
        EXPECT_EQ(c.U8(), 3);
        TReadTriangle tri;
        for (int k = 0; k < 3; ++k) {
            tri.index[size_t(k)] = c.U32();
            EXPECT_LT(tri.index[size_t(k)], vertices);
            // at() throws on an index out of range, so the colour lookups after this loop can use
            // plain indexing.
            tri.p[size_t(k)] = position.at(tri.index[size_t(k)]);
        }
        // Colour is stored by vertex but meant by face, so the three corners must agree; triangles
        // of different colours therefore cannot share a vertex.
        EXPECT_EQ(color[tri.index[0]], color[tri.index[1]]);
        EXPECT_EQ(color[tri.index[0]], color[tri.index[2]]);
        tri.rgb = color[tri.index[0]];
        mesh.triangles.push_back(tri);
    }
    EXPECT_EQ(c.at, size_t(bytes.size())) << "PLY bytes after the faces";
    mesh.vertexCount = vertices;
    return mesh;
}

namespace {

// An OBJ material: its diffuse colour and, where it has one, its diffuse map.
struct TObjMaterial {
    std::array<double, 3> kd{1, 1, 1};
    QImage map;
};

// The rest of a line after its first word, as the file's name that a statement gives.
std::string RestOfLine(std::istringstream& words) {
    std::string rest;
    // Takes everything after the blanks, so a file name with spaces stays whole, where a plain >>
    // would stop at the first space.
    std::getline(words >> std::ws, rest);
    return rest;
}

// A Kd or map_Kd line belongs to the newmtl line before it, whose name is kept in current. File
// names are taken relative to the folder of the OBJ file.
std::map<std::string, TObjMaterial> ReadMtl(const QDir& folder, const std::string& name) {
    std::map<std::string, TObjMaterial> materials;
    std::istringstream in(
        ReadWholeFile(folder.filePath(QString::fromStdString(name))).toStdString());
    std::string line, current;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "newmtl") {
            words >> current;
            EXPECT_EQ(materials.count(current), 0u) << "material named twice";
            materials[current] = TObjMaterial();
        } else if (word == "Kd") {
            auto& kd = materials[current].kd;
            words >> kd[0] >> kd[1] >> kd[2];
        } else if (word == "map_Kd") {
            const QString path = folder.filePath(QString::fromStdString(RestOfLine(words)));
            QImage& map = materials[current].map;
            EXPECT_TRUE(map.load(path)) << "the diffuse map " << path.toStdString();
            // One fixed format, so that texels compare equal by colour whatever format the image
            // file was stored in.
            map = map.convertToFormat(QImage::Format_RGB32);
        }
    }
    return materials;
}

// The texel of a map whose centre a texture coordinate is (v from the bottom row); fails the test
// for a coordinate off every texel's centre, where filtering would mix colours.
QRgb TexelAt(const QImage& map, const std::array<double, 2>& uv) {
    // The centre of texel i lies at (i + 0.5) / width, so this gives i back: with width 4, u =
    // 0.375 gives 1.5 - 0.5 = 1. Rows count from the top but v from the bottom, hence 1 - v: with
    // height 4, v = 0.125 gives 3.5 - 0.5 = 3, the bottom row.
    const double column = uv[0] * map.width() - 0.5, row = (1 - uv[1]) * map.height() - 0.5;
    const double x = std::round(column), y = std::round(row);
    EXPECT_NEAR(column, x, 1e-3) << "u off a texel's centre";
    EXPECT_NEAR(row, y, 1e-3) << "v off a texel's centre";
    // Tested after rounding, so pixel() is never asked for a point outside the image; the returned
    // 0 only lets the reading go on.
    if (x < 0 || y < 0 || x >= map.width() || y >= map.height()) {
        ADD_FAILURE() << "a texture coordinate outside the map";
        return 0;
    }
    return map.pixel(int(x), int(y));
}

} // namespace

// Reads line by line with a running state: the lists of positions, texture coordinates and normals
// grow, usemtl sets the material for the faces after it, and a face looks up what has been read so
// far. Statements with other words are passed over.
TReadMesh ReadObj(const QString& objPath) {
    TReadMesh mesh;
    mesh.indexed = mesh.colored = true;
    const QDir folder = QFileInfo(objPath).dir();
    std::map<std::string, TObjMaterial> materials;
    std::istringstream in(ReadWholeFile(objPath).toStdString());
    std::string line;
    std::vector<std::array<double, 3>> position;
    std::vector<std::array<double, 2>> texture;
    std::vector<std::array<double, 3>> normals;
    // Points into the materials map, so it holds only until that map is replaced: mtllib has to
    // come before the usemtl lines that use it.
    const TObjMaterial* material = nullptr;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "mtllib") {
            materials = ReadMtl(folder, RestOfLine(words));
        } else if (word == "v") {
            std::array<double, 3> p;
            words >> p[0] >> p[1] >> p[2];
            position.push_back(p);
        } else if (word == "vn") {
            std::array<double, 3> n;
            words >> n[0] >> n[1] >> n[2];
            normals.push_back(n);
        } else if (word == "vt") {
            std::array<double, 2> uv;
            words >> uv[0] >> uv[1];
            texture.push_back(uv);
        } else if (word == "usemtl") {
            std::string name;
            words >> name;
            EXPECT_EQ(materials.count(name), 1u) << "usemtl of a missing material " << name;
            // For a missing name, already reported above, this adds a default white material, so
            // the faces after it can still be read.
            material = &materials[name];
        } else if (word == "f") {
            if (!material) {
                ADD_FAILURE() << "a face before any usemtl";
                continue;
            }
            // A polygon: its corners' vertices and texels, cut into a fan of triangles (the
            // faces are rectangles or triangles, convex).
            std::vector<uint32_t> vertices;
            std::vector<QRgb> texels;
            std::vector<std::array<double, 3>> cornerNormals;
            for (std::string corner; words >> corner;) {
                // A corner is "v", "v/t", "v//n" or "v/t/n", counted from 1: "5/2/3" means
                // position 4, texture coordinate 1 and normal 2 in the lists here. Without a slash
                // the whole word is the vertex number.
                const size_t slash = corner.find('/');
                const long v = std::stol(corner.substr(0, slash));
                EXPECT_GE(v, 1);
                EXPECT_LE(size_t(v), position.size());
                vertices.push_back(uint32_t(v - 1));
                // White stands in where there is no map, so the diffuse colour comes through
                // unchanged when multiplied by it.
                texels.push_back(qRgb(255, 255, 255));
                if (!material->map.isNull()) {
                    EXPECT_NE(slash, std::string::npos) << "a textured face without coordinates";
                    // stol stops at the first character that is no digit, so a second slash and
                    // the normal after it do no harm.
                    const long t = std::stol(corner.substr(slash + 1));
                    EXPECT_GE(t, 1);
                    EXPECT_LE(size_t(t), texture.size());
                    texels.back() = TexelAt(material->map, texture.at(size_t(t - 1)));
                }
                // v/t/n: the corner's normal, which the solid's check compares with the face's.
                const size_t second =
                    slash == std::string::npos ? slash : corner.find('/', slash + 1);
                // A corner that names no normal keeps a zero one, so this list stays in step with
                // the vertices, and a face where only some corners have a normal fails the
                // comparison below.
                cornerNormals.push_back({});
                if (second != std::string::npos) {
                    const long n = std::stol(corner.substr(second + 1));
                    EXPECT_GE(n, 1);
                    EXPECT_LE(size_t(n), normals.size());
                    cornerNormals.back() = normals.at(size_t(n - 1));
                }
            }
            // Needed before the checks below, which take the first texel and normal and would read
            // an empty list.
            if (vertices.size() < 3) {
                ADD_FAILURE() << "a face of fewer than three corners";
                continue;
            }
            EXPECT_LE(vertices.size(), 4u) << "a face of more than four corners";
            // Corners on one texel mean the whole face shows one colour, so a single colour can
            // stand for each triangle cut from it.
            EXPECT_EQ(std::count(texels.begin(), texels.end(), texels[0]), qsizetype(texels.size()))
                << "a face whose corners lie on different texels";
            EXPECT_EQ(std::count(cornerNormals.begin(), cornerNormals.end(), cornerNormals[0]),
                      qsizetype(cornerNormals.size()))
                << "a flat face whose corners have different normals";
            // The colour shown: the diffuse colour times the texel.
            const auto channel = [&](int c, int texel) {
                // Rounds to the nearest step: a diffuse value of 0.5 on a white texel gives 127.5,
                // which becomes 128.
                return int(std::lround(material->kd[size_t(c)] * texel));
            };
            const QRgb texel = texels[0];
            // The fan starts at corner 0 and keeps the winding: corners 0 1 2 3 give the triangles
            // 0 1 2 and 0 2 3.
            for (size_t k = 2; k < vertices.size(); ++k) {
                TReadTriangle tri;
                tri.index = {vertices[0], vertices[k - 1], vertices[k]};
                tri.normal = cornerNormals[0];
                for (size_t c = 0; c < 3; ++c)
                    tri.p[c] = position.at(tri.index[c]);
                tri.rgb = Rgb(channel(0, qRed(texel)), channel(1, qGreen(texel)),
                              channel(2, qBlue(texel)));
                mesh.triangles.push_back(tri);
            }
        }
    }
    // Counts the stored positions, whether or not a face uses them.
    mesh.vertexCount = position.size();
    mesh.materialCount = materials.size();
    return mesh;
}

TReadMesh ReadGlb(const QByteArray& bytes) {
    TReadMesh mesh;
    mesh.indexed = mesh.colored = true;
    TCursor c{bytes};
    EXPECT_EQ(c.Text(4), "glTF");
    EXPECT_EQ(c.U32(), 2u);
    // The length in the header covers the whole file, with the header itself and both chunks.
    EXPECT_EQ(c.U32(), uint32_t(bytes.size())) << "GLB length";
    const uint32_t jsonLength = c.U32();
    EXPECT_EQ(c.Text(4), "JSON");
    EXPECT_EQ(jsonLength % 4, 0u) << "chunks are 4-byte aligned";
    // The JSON text is copied out with mid and the cursor is then moved by hand, since nothing is
    // read through it here.
    const QByteArray jsonBytes = bytes.mid(qsizetype(c.at), jsonLength);
    c.at += jsonLength;
    const uint32_t binLength = c.U32();
    EXPECT_EQ(c.U32(), 0x004E4942u) << "BIN chunk";
    EXPECT_EQ(binLength % 4, 0u);
    // The binary chunk must end exactly where the file ends, so nothing may follow it.
    EXPECT_EQ(c.at + binLength, size_t(bytes.size()));
    const QByteArray bin = bytes.mid(qsizetype(c.at), binLength);

    QJsonParseError error;
    const QJsonObject gltf = QJsonDocument::fromJson(jsonBytes, &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(gltf["asset"]["version"].toString(), "2.0");
    EXPECT_EQ(gltf["buffers"][0]["byteLength"].toInteger(), binLength);
    const QJsonArray views = gltf["bufferViews"].toArray();
    const QJsonArray accessors = gltf["accessors"].toArray();
    const QJsonObject primitive = gltf["meshes"][0]["primitives"][0].toObject();
    // The mode may be left out, and glTF then means triangles, so the default given here is 4 as
    // well.
    EXPECT_EQ(primitive["mode"].toInt(4), 4) << "triangles";
    EXPECT_TRUE(primitive.contains("material"));

    // An accessor's elements, each as doubles, checked against its view as the rules say.
    auto read = [&](int index, int components, bool vertexAttribute) {
        const QJsonObject a = accessors[index].toObject();
        const QJsonObject view = views[a["bufferView"].toInt()].toObject();
        const int type = a["componentType"].toInt();
        const size_t size = type == 5126 || type == 5125 ? 4 : type == 5123 ? 2 : 1;
        const size_t element = size * size_t(components);
        // Without a stride the elements lie packed, one right after the other.
        const size_t stride =
            view.contains("byteStride") ? size_t(view["byteStride"].toInt()) : element;
        // An offset left out reads as 0, which is also its default in glTF.
        const size_t offset =
            size_t(view["byteOffset"].toInteger()) + size_t(a["byteOffset"].toInteger());
        const size_t count = size_t(a["count"].toInteger());
        EXPECT_GE(count, 1u);
        // The last element needs just its own bytes, not a full stride: 3 elements of 12 bytes at
        // stride 16 take 2 * 16 + 12 = 44.
        EXPECT_LE(size_t(a["byteOffset"].toInteger()) + stride * (count - 1) + element,
                  size_t(view["byteLength"].toInteger()));
        EXPECT_LE(size_t(view["byteOffset"].toInteger()) + size_t(view["byteLength"].toInteger()),
                  size_t(binLength));
        if (vertexAttribute) {
            EXPECT_EQ(offset % 4, 0u) << "vertex attributes are 4-byte aligned";
            EXPECT_EQ(stride % 4, 0u);
            EXPECT_EQ(view["target"].toInt(), 34962);
        }
        std::vector<std::vector<double>> out(count, std::vector<double>(size_t(components)));
        TCursor at{bin};
        for (size_t e = 0; e < count; ++e) {
            // Placed afresh for each element, so the padding between interleaved elements is
            // stepped over.
            at.at = offset + e * stride;
            for (int k = 0; k < components; ++k) {
                if (type == 5126)
                    out[e][size_t(k)] = at.F32();
                else if (type == 5125)
                    out[e][size_t(k)] = at.U32();
                else if (type == 5121)
                    out[e][size_t(k)] = at.U8() / 255.0;
                else
                    ADD_FAILURE() << "unexpected component type " << type;
            }
        }
        return out;
    };
    const int positionAccessor = primitive["attributes"]["POSITION"].toInt();
    const int colorAccessor = primitive["attributes"]["COLOR_0"].toInt();
    const QJsonObject pa = accessors[positionAccessor].toObject();
    EXPECT_EQ(pa["type"].toString(), "VEC3");
    EXPECT_EQ(pa["componentType"].toInt(), 5126);
    const auto positions = read(positionAccessor, 3, true);
    // POSITION must carry its exact bounds.
    for (int k = 0; k < 3; ++k) {
        double lo = INFINITY, hi = -INFINITY;
        for (const auto& p : positions)
            lo = std::min(lo, p[size_t(k)]), hi = std::max(hi, p[size_t(k)]);
        // Compared without tolerance: the bounds written as JSON text must give back exactly the
        // values of the stored floats.
        EXPECT_EQ(pa["min"][k].toDouble(), lo);
        EXPECT_EQ(pa["max"][k].toDouble(), hi);
    }
    const QJsonObject ca = accessors[colorAccessor].toObject();
    const QString colorType = ca["type"].toString();
    EXPECT_TRUE(colorType == "VEC3" || colorType == "VEC4");
    const int colorComponentType = ca["componentType"].toInt();
    EXPECT_TRUE(
        colorComponentType == 5126 ||
        ((colorComponentType == 5121 || colorComponentType == 5123) && ca["normalized"].toBool()));
    const auto colors = read(colorAccessor, colorType == "VEC3" ? 3 : 4, true);
    EXPECT_EQ(colors.size(), positions.size());
    const QJsonObject ia = accessors[primitive["indices"].toInt()].toObject();
    EXPECT_EQ(ia["type"].toString(), "SCALAR");
    // Indices travel as doubles like the other values; a double holds any 32-bit integer exactly,
    // so the cast back below loses nothing.
    const auto indices = read(primitive["indices"].toInt(), 1, false);
    EXPECT_EQ(indices.size() % 3, 0u);

    // glTF's vertex colours are linear, so they are turned into sRGB bytes to compare with the
    // other formats. Small values take the straight part: 0.002 * 12.92 * 255 is about 6.59 and
    // gives 7; a linear 1 gives 255.
    auto srgb = [](double linear) {
        const double c =
            linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
        return int(std::lround(c * 255));
    };
    // Written as t + 2 < size so that an empty list, or one with a corner or two left over, is
    // never read past its end.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        TReadTriangle tri;
        for (size_t k = 0; k < 3; ++k) {
            const size_t v = size_t(indices[t + k][0]);
            EXPECT_LT(v, positions.size());
            tri.index[k] = uint32_t(v);
            // glTF's metres as the other formats' millimetres.
            tri.p[k] = {positions.at(v)[0] * 1000, positions.at(v)[1] * 1000,
                        positions.at(v)[2] * 1000};
        }
        // The whole colour is compared, with alpha if there is one, before the first three
        // components become the triangle's colour.
        const auto& c0 = colors.at(tri.index[0]);
        for (size_t k = 1; k < 3; ++k)
            EXPECT_EQ(colors.at(tri.index[k]), c0) << "one colour a triangle";
        tri.rgb = Rgb(srgb(c0[0]), srgb(c0[1]), srgb(c0[2]));
        mesh.triangles.push_back(tri);
    }
    mesh.vertexCount = positions.size();
    return mesh;
}

std::map<std::string, QByteArray> ReadZip(const QByteArray& bytes) {
    std::map<std::string, QByteArray> entries;
    // The end of central directory record, then the directory it points at.
    const qsizetype eocd = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    EXPECT_GE(eocd, 0);
    TCursor c{bytes};
    // Skips the signature, two disk numbers and the count for this disk, 4 + 2 + 2 + 2 bytes, to
    // reach the total number of entries.
    c.at = size_t(eocd) + 10;
    const uint16_t count = c.U16();
    // Skips the directory's size. The offset read next then becomes the cursor's position,
    // overriding the advance made by reading it.
    c.U32();
    c.at = c.U32();
    for (uint16_t e = 0; e < count; ++e) {
        EXPECT_EQ(c.U32(), 0x02014b50u);
        // Passes the two version fields and the flags; the skip of 4 further down passes the time
        // and date.
        c.at += 6;
        const uint16_t method = c.U16();
        c.at += 4;
        const uint32_t crc = c.U32(), compressed = c.U32(), size = c.U32();
        const uint16_t nameLength = c.U16(), extra = c.U16(), comment = c.U16();
        // Passes the disk number and the internal and external attributes, 2 + 2 + 4 bytes, up to
        // the offset of the local header.
        c.at += 8;
        const uint32_t offset = c.U32();
        const std::string name = c.Text(nameLength);
        // The extra field and comment must be skipped for the cursor to stand on the next
        // directory record.
        c.at += size_t(extra) + comment;

        TCursor local{bytes};
        local.at = offset;
        EXPECT_EQ(local.U32(), 0x04034b50u);
        // Moves from byte 4 to byte 26 of the local header, where the name length is. Sizes and
        // checksum come from the directory instead. The extra field's length is read again here,
        // as it may differ from the directory's.
        local.at += 22;
        const uint16_t localName = local.U16(), localExtra = local.U16();
        EXPECT_EQ(local.Text(localName), name);
        local.at += localExtra;
        // mid would silently return fewer bytes at the end of the array, and inflate reads through
        // a bare pointer, so the length is checked first.
        local.Need(compressed);
        QByteArray data;
        if (method == 0) {
            data = bytes.mid(qsizetype(local.at), compressed);
        } else {
            EXPECT_EQ(method, 8);
            data.resize(qsizetype(size));
            z_stream z{};
            // Negative window bits mean raw deflate data without zlib's header and trailer, which
            // is how a zip stores it.
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()) + local.at);
            z.avail_in = compressed;
            z.next_out = reinterpret_cast<Bytef*>(data.data());
            z.avail_out = size;
            // One call has to do it all: the output has exactly the size the directory gives, and
            // Z_STREAM_END comes back only if the whole stream fitted.
            EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << name;
            EXPECT_EQ(z.total_out, size);
            inflateEnd(&z);
        }
        // The checksum is of the unpacked bytes, so it covers stored and deflated entries alike.
        EXPECT_EQ(
            uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()))),
            crc)
            << name;
        entries[name] = data;
    }
    return entries;
}

// Unpacks the archive, checks the parts that lead to the model, then reads the XML in one forward
// pass. Vertices and materials gather in document order, so a triangle can refer only to those
// that came before it.
TReadMesh Read3mf(const QByteArray& bytes) {
    TReadMesh mesh;
    mesh.indexed = mesh.colored = true;
    const auto entries = ReadZip(bytes);
    EXPECT_EQ(entries.count("[Content_Types].xml"), 1u);
    EXPECT_EQ(entries.count("_rels/.rels"), 1u);
    EXPECT_TRUE(entries.at("_rels/.rels").contains("Target=\"/3D/3dmodel.model\""));
    const QByteArray model = entries.at("3D/3dmodel.model");

    QXmlStreamReader xml(model);
    std::vector<std::array<double, 3>> vertices;
    std::vector<uint32_t> materials;
    QString objectPid, objectPindex;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"model") {
            EXPECT_EQ(a.value("unit"), u"millimeter");
            EXPECT_EQ(xml.namespaceUri(),
                      u"http://schemas.microsoft.com/3dmanufacturing/core/2015/02");
        } else if (xml.name() == u"base") {
            const QString color = a.value("displaycolor").toString();
            EXPECT_EQ(color.size(), 7);
            // Drops the leading "#" and reads the rest as hexadecimal: "#0A141E" becomes 0x0A141E.
            materials.push_back(color.mid(1).toUInt(nullptr, 16));
        } else if (xml.name() == u"object") {
            // The object's material is kept as the default for those of its triangles that name
            // none themselves.
            objectPid = a.value("pid").toString();
            objectPindex = a.value("pindex").toString();
        } else if (xml.name() == u"vertex") {
            vertices.push_back(
                {a.value("x").toDouble(), a.value("y").toDouble(), a.value("z").toDouble()});
        } else if (xml.name() == u"triangle") {
            TReadTriangle tri;
            const char* names[3] = {"v1", "v2", "v3"};
            for (size_t k = 0; k < 3; ++k) {
                bool ok = false;
                // ok stays false for a missing attribute as well as for a malformed number, so an
                // absent corner does not pass for vertex 0.
                tri.index[k] = a.value(QLatin1String(names[k])).toUInt(&ok);
                EXPECT_TRUE(ok);
                EXPECT_LT(tri.index[k], vertices.size());
                tri.p[k] = vertices.at(tri.index[k]);
            }
            const QString pid = a.hasAttribute("pid") ? a.value("pid").toString() : objectPid;
            EXPECT_EQ(pid, u"1");
            // An index into the base materials, counted from 0: the triangle's own if it has one,
            // otherwise the object's.
            const uint32_t p1 =
                a.hasAttribute("p1") ? a.value("p1").toUInt() : objectPindex.toUInt();
            EXPECT_LT(p1, materials.size());
            tri.rgb = materials.at(p1);
            mesh.triangles.push_back(tri);
        }
    }
    // The loop also ends at malformed XML, so without this check a model cut short would look like
    // a complete one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    mesh.vertexCount = vertices.size();
    mesh.materialCount = materials.size();
    return mesh;
}

// Checks the header and the MAIN chunk, then walks MAIN's children in file order. Each child is
// cut out by its stated length, so an unknown chunk is noted in the order and stepped over.
TVoxFile ReadVox(const QByteArray& bytes) {
    TVoxFile vox;
    TCursor c{bytes};
    EXPECT_EQ(c.Text(4), "VOX ");
    vox.version = int(c.U32());
    EXPECT_EQ(c.Text(4), "MAIN");
    EXPECT_EQ(c.U32(), 0u);
    const uint32_t children = c.U32();
    EXPECT_EQ(c.at + children, size_t(bytes.size())) << "MAIN holds the rest of the file";
    // A string is its length and then that many bytes, with no terminator.
    auto readString = [](TCursor& in) { return in.Text(in.U32()); };
    auto readDict = [&](TCursor& in) {
        std::map<std::string, std::string> dict;
        const uint32_t n = in.U32();
        for (uint32_t k = 0; k < n; ++k) {
            // The key is read in a statement of its own: in a single assignment the right side
            // would be evaluated first and take the key's bytes as the value.
            const std::string key = readString(in);
            dict[key] = readString(in);
        }
        return dict;
    };
    // The model whose SIZE has been read and whose voxels are still to come. It points into a
    // vector that grows, so it is set again after each new model and cleared once the voxels are
    // read.
    TVoxModel* pending = nullptr;
    while (c.at < size_t(bytes.size())) {
        const std::string id = c.Text(4);
        const uint32_t content = c.U32(), childBytes = c.U32();
        EXPECT_EQ(childBytes, 0u) << id;
        c.Need(content);
        const QByteArray body = bytes.mid(qsizetype(c.at), content);
        c.at += content;
        // A cursor over the chunk's own bytes, so a wrong count inside throws at the chunk's end
        // and does not run into the next chunk.
        TCursor in{body};
        vox.chunkOrder.push_back(id);
        if (id == "SIZE") {
            vox.models.emplace_back();
            pending = &vox.models.back();
            pending->sx = int(in.U32()), pending->sy = int(in.U32()), pending->sz = int(in.U32());
        } else if (id == "XYZI") {
            EXPECT_NE(pending, nullptr) << "XYZI without SIZE";
            const uint32_t n = in.U32();
            // A 4-byte count and 4 bytes a voxel: 10 voxels make 44.
            EXPECT_EQ(content, 4 + 4 * n);
            // The reads inside the braces are evaluated from left to right, which keeps x, y, z
            // and colour index in order.
            for (uint32_t v = 0; v < n && pending; ++v)
                pending->voxels.push_back({in.U8(), in.U8(), in.U8(), in.U8()});
            pending = nullptr;
        } else if (id == "nTRN" || id == "nGRP" || id == "nSHP") {
            TVoxNode node;
            node.kind = id;
            const int nodeId = int(in.U32());
            // The node's own attributes are not kept, but have to be read to reach the fields
            // after them.
            readDict(in);
            if (id == "nTRN") {
                node.children.push_back(int(in.U32()));
                EXPECT_EQ(int32_t(in.U32()), -1) << "reserved";
                in.U32(); // layer
                const uint32_t frames = in.U32();
                EXPECT_GE(frames, 1u);
                node.frame = readDict(in);
                // Later frames are read and dropped, so that the size check below finds the cursor
                // at the chunk's end.
                for (uint32_t f = 1; f < frames; ++f)
                    readDict(in);
            } else if (id == "nGRP") {
                const uint32_t n = in.U32();
                for (uint32_t k = 0; k < n; ++k)
                    node.children.push_back(int(in.U32()));
            } else {
                const uint32_t n = in.U32();
                for (uint32_t k = 0; k < n; ++k) {
                    // Each model id is followed by its own attributes, which must be passed before
                    // the next id.
                    node.children.push_back(int(in.U32()));
                    readDict(in);
                }
            }
            EXPECT_EQ(in.at, size_t(content)) << id << " content size";
            EXPECT_EQ(vox.nodes.count(nodeId), 0u) << "node id twice";
            vox.nodes[nodeId] = node;
        } else if (id == "RGBA") {
            // 256 entries of 4 bytes; the fourth byte of each is read below and dropped.
            EXPECT_EQ(content, 1024u);
            for (auto& entry : vox.palette) {
                const int r = in.U8(), g = in.U8(), b = in.U8();
                in.U8();
                entry = Rgb(r, g, b);
            }
        }
    }
    return vox;
}
