// 3D model files of the relief: the blocks of a picture (every pixel whose colour differs from
// the top-left pixel's) written as STL, 3MF, PLY, OBJ with MTL, binary glTF or MagicaVoxel VOX,
// chosen by the file name's extension.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

struct TMeshOptions {
    double PixelSizeMm = 1;        // the side of one block
    int32_t Length = 50;           // the depth in pixel widths, as the window's length
    std::optional<double> DepthMm; // the depth in millimetres, in place of the length
    double BaseMm = 0;             // a plate under the whole picture; 0 for none
};

// Whether the name ends in .stl, .3mf, .ply, .obj, .glb or .vox, in any case.
bool IsMeshFileName(const QString& fileName);
// ".stl, .3mf, .ply, .obj, .glb, .vox", for messages.
QString MeshExtensionList();

// Writes the model of the picture. The file is replaced only once it is complete: on any error
// (an exception with the message to show) an existing file stays as it was. An OBJ file gets
// its materials in a file of the same name ending in .mtl.
void WriteMeshFile(const QImage& picture, const TMeshOptions& options, const QString& fileName);

// WriteMeshFile for a name given as its own bytes, which need not be valid UTF-8 (a command-line
// argument): the files are made and an OBJ file names its MTL file by those bytes.
void WriteMeshFileNamedByBytes(const QImage& picture, const TMeshOptions& options,
                               const QByteArray& nativeName);
