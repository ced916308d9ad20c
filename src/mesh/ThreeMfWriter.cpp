// 3MF: a zip package holding the content types, the package relationship and the model part,
// an XML mesh in millimetres with shared vertices and one base material (display colour) per
// block colour, each triangle naming its block's. A model part beyond 4 GiB (a photo of some
// 11 megapixels and more) makes a ZIP64 package.
#include "mesh/ByteOutput.h"
#include "mesh/ColorSet.h"
#include "mesh/MeshErrors.h"
#include "mesh/MeshWriters.h"
#include "mesh/ZipWriter.h"

#include <algorithm>
#include <limits>

namespace {

const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"model\" "
    "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>"
    "</Types>\n";

const char kRelationships[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
    "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>"
    "</Relationships>\n";

// Text gathers in memory up to this size before going to the zip writer. The size is tested only
// after a whole base, vertex or face has been appended, so the buffer can pass it by the length of
// that last piece.
constexpr size_t kChunk = size_t(1) << 20;

// Gives # and two upper-case digits a channel, the high four bits first: red 255, green 128, blue
// 10 become #FF800A. The length is always seven characters, which the material size in
// ModelPartBound counts on.
void AppendHexColor(std::string& out, TColor color) {
    static const char kHex[] = "0123456789ABCDEF";
    out += '#';
    for (int c : {GetRValue(color), GetGValue(color), GetBValue(color)}) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
}

// Appends to the caller's own text, so vertex lines still waiting there go out ahead of the first
// triangle. What is left after the last face stays in the text for the caller to write.
struct TTriangleSink : TMeshSink {
    TReliefMesh& mesh;
    const TColorSet& colors;
    TZipWriter& zip;
    std::string& text;
    TTriangleSink(TReliefMesh& m, const TColorSet& c, TZipWriter& z, std::string& t)
        : mesh(m), colors(c), zip(z), text(t) {}
    void Face(const TMeshFace& face) override {
        // p1 counts the bases from 0, so this index has to be the colour's place in the order in
        // which ForEach lists them.
        const uint32_t material = colors.Index(face.color);
        for (const auto& t : face.triangles) {
            static const char* const kNames[3] = {"<triangle v1=\"", "\" v2=\"", "\" v3=\""};
            for (int k = 0; k < 3; ++k) {
                text += kNames[k];
                // A triangle's corners index the face's own points; VertexIndex turns each into
                // its number in the whole mesh.
                AppendInteger(text, mesh.VertexIndex(face.points[t[size_t(k)]]));
            }
            text += "\" pid=\"1\" p1=\"";
            AppendInteger(text, material);
            text += "\"/>\n";
        }
        if (text.size() > kChunk) {
            zip.Write(text);
            text.clear();
        }
    }
};

// Measures with the same AppendNumber that writes the vertices, so the two cannot differ in
// format.
size_t NumberLength(double value) {
    std::string text;
    AppendNumber(text, value);
    return text.size();
}

size_t IntegerLength(uint64_t value) {
    std::string text;
    AppendInteger(text, value);
    return text.size();
}

// At least the model part's bytes: every vertex and triangle as long as the longest one can be
// (its longest coordinates, its largest numbers), so that the zip entry knows ahead whether it
// needs ZIP64's sizes.
uint64_t ModelPartBound(const TReliefMesh& mesh, const TBlockGrid& grid, uint32_t colorCount) {
    size_t x = 1, y = 1, z = 1;
    // Every column line is tried because the longest text need not belong to the largest
    // coordinate: 9.75 takes more characters than 10.
    for (int i = 0; i <= grid.Width(); ++i)
        x = std::max(x, NumberLength(mesh.Position(TMeshPoint{i, 0}).at(0)));
    for (int i = 0; i <= grid.Height(); ++i)
        y = std::max(y, NumberLength(mesh.Position(TMeshPoint{0, i}).at(1)));
    for (uint8_t level : {kBottomLevel, kPlateLevel, kTopLevel})
        z = std::max(z, NumberLength(mesh.Position(TMeshPoint{0, 0, level}).at(2)));
    // The 25 counts the markup with its line break.
    const uint64_t vertex = 25 + x + y + z; // <vertex x="" y="" z=""/>
    // The counts stand in for the largest indices, which are one lower and so never longer. With
    // 1000 vertices and 8 colours a triangle gets 44 + 3 * 4 + 1 = 57 bytes.
    const uint64_t triangle =
        44 + 3 * IntegerLength(mesh.VertexCount()) + IntegerLength(colorCount); // <triangle .../>
    const uint64_t material = 46;                                               // <base .../>
    // The 4096 leaves room for the fixed text around the three lists.
    return 4096 + mesh.VertexCount() * vertex + mesh.TriangleCount() * triangle +
           uint64_t(colorCount) * material;
}

} // namespace

void Write3mf(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& device) {
    Write3mfWithZipLimit(grid, shape, device, TZipWriter::kZip32Limit);
}

void Write3mfWithZipLimit(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& device,
                          uint64_t zip32Limit) {
    TReliefMesh mesh(grid, shape, TReliefMesh::TColors::Kept);
    // Vertex numbers are 32-bit, so a larger mesh could not be indexed. The test comes before any
    // output, leaving the device untouched when it throws.
    if (mesh.VertexCount() > std::numeric_limits<uint32_t>::max())
        throw EMeshTooLarge(Messages::MeshTooLarge(QStringLiteral("3MF")));
    const TColorSet colors(grid, mesh.HasPlate());

    TByteOutput out(device);
    TZipWriter zip(out, zip32Limit);
    // sizeof counts the closing zero too, so the size announced is one above the text's length.
    zip.BeginEntry("[Content_Types].xml", sizeof kContentTypes);
    zip.Write(kContentTypes);
    zip.EndEntry();
    zip.BeginEntry("_rels/.rels", sizeof kRelationships);
    zip.Write(kRelationships);
    zip.EndEntry();

    zip.BeginEntry("3D/3dmodel.model", ModelPartBound(mesh, grid, colors.Count()));
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<model unit=\"millimeter\" xml:lang=\"en-US\" "
                       "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
                       "<metadata name=\"Application\">Vorrin 3D</metadata>\n"
                       "<resources>\n<basematerials id=\"1\">\n";
    colors.ForEach([&](TColor color) {
        text += "<base name=\"";
        AppendHexColor(text, color);
        text += "\" displaycolor=\"";
        AppendHexColor(text, color);
        text += "\"/>\n";
        if (text.size() > kChunk) {
            zip.Write(text);
            text.clear();
        }
    });
    // Triangles and the object name the materials by id 1, and the build item names the object by
    // id 2, so these numbers must change together.
    text += "</basematerials>\n<object id=\"2\" type=\"model\" pid=\"1\" pindex=\"0\">\n"
            "<mesh>\n<vertices>\n";
    // Vertices carry no number in the file: a triangle refers to them by position, so this order
    // must be the one VertexIndex numbers.
    mesh.ForEachVertex([&](const TMeshPoint& p) {
        static const char* const kNames[3] = {"<vertex x=\"", "\" y=\"", "\" z=\""};
        const auto position = mesh.Position(p);
        for (int k = 0; k < 3; ++k) {
            text += kNames[k];
            AppendNumber(text, position[size_t(k)]);
        }
        text += "\"/>\n";
        if (text.size() > kChunk) {
            zip.Write(text);
            text.clear();
        }
    });
    text += "</vertices>\n<triangles>\n";
    TTriangleSink triangles(mesh, colors, zip, text);
    mesh.ForEachFace(triangles);
    text += "</triangles>\n</mesh>\n</object>\n</resources>\n"
            "<build>\n<item objectid=\"2\"/>\n</build>\n</model>\n";
    // Sends the remainder that never reached kChunk, together with the closing tags, while the
    // entry is still open.
    zip.Write(text);
    zip.EndEntry();
    // Finish completes the package through the same output, so the flush has to follow it.
    zip.Finish();
    out.Flush();
}
