// The tests' own readers of the model files, written from the formats' descriptions and sharing
// nothing with the writers: each gives the triangles with their corners, their colour and, for
// the formats with shared vertices, their vertex numbers. A reader fails the test on any
// structural fault it finds.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TReadTriangle {
    std::array<std::array<double, 3>, 3> p;
    std::array<uint32_t, 3> index{}; // vertex numbers, where the format shares vertices
    uint32_t rgb = 0;                // 0xRRGGBB; where the format has colours
    std::array<double, 3> normal{};  // STL, OBJ: the stored normal
};

struct TReadMesh {
    std::vector<TReadTriangle> triangles;
    bool indexed = false;
    bool colored = false;
    size_t vertexCount = 0;
    size_t materialCount = 0; // OBJ: materials in the library; 3MF: base materials
};

QByteArray ReadWholeFile(const QString& path);

TReadMesh ReadStl(const QByteArray& bytes);
TReadMesh ReadPly(const QByteArray& bytes);
// An OBJ file with the material library it names and the diffuse maps the library names, all
// beside it; its triangles and quadrilaterals, the latter cut in two, with their normals where
// the corners name them.
TReadMesh ReadObj(const QString& objPath);
TReadMesh ReadGlb(const QByteArray& bytes); // its metres read as millimetres
TReadMesh Read3mf(const QByteArray& bytes);

// The entries of a zip archive, inflated.
std::map<std::string, QByteArray> ReadZip(const QByteArray& bytes);

// A MagicaVoxel file: its models and the scene graph placing them.
struct TVoxModel {
    int sx = 0, sy = 0, sz = 0;
    std::vector<std::array<uint8_t, 4>> voxels; // x, y, z, colour index
};
struct TVoxNode {
    std::string kind;                         // nTRN, nGRP, nSHP
    std::vector<int> children;                // nTRN: one node; nGRP: its nodes; nSHP: model ids
    std::map<std::string, std::string> frame; // nTRN: the first frame's attributes
};
struct TVoxFile {
    int version = 0;
    std::vector<TVoxModel> models;
    std::map<int, TVoxNode> nodes;
    std::vector<std::string> chunkOrder; // ids of MAIN's children
    std::array<uint32_t, 256> palette{}; // RGBA chunk, 0xRRGGBB; entry k is colour index k + 1
};
TVoxFile ReadVox(const QByteArray& bytes);
