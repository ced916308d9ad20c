// The model writers, one file each. Each takes the blocks and the sizes in millimetres and
// writes the whole file to the device; MeshExport chooses one by extension.
#pragma once

#include "mesh/BlockGrid.h"
#include "mesh/ReliefMesh.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstdint>

void WriteStl(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& out);
void Write3mf(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& out);
// Write3mf with the zip archive's first value beyond its 32-bit fields given (TZipWriter's
// kZip32Limit), so that tests see a ZIP64 package of a small model.
void Write3mfWithZipLimit(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& out,
                          uint64_t zip32Limit);
void WritePly(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& out);
// An OBJ model's three files: the model, its material library and the material's palette
// texture (a PNG). The model names the library and the library the texture by the names given
// (names beside them, byte for byte).
struct TObjFiles {
    QIODevice& obj;
    QIODevice& mtl;
    QIODevice& palette;
    QByteArray mtlName, paletteName;
};
void WriteObj(const TBlockGrid& grid, const TMeshShape& shape, const TObjFiles& files);
void WriteGlb(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& out);
void WriteVox(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& out);
// What the VOX file makes of the sizes that are no whole number of voxels (a voxel being one
// pixel size): a sentence each for the depth and the plate it rounds, and to what.
QStringList VoxSizeNotes(const TMeshShape& shape);
