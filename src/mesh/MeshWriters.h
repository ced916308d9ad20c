// The model writers, one file each. Each takes the blocks and the sizes in millimetres and
// writes the whole file to the device; MeshExport chooses one by extension.
#pragma once

#include "mesh/BlockGrid.h"
#include "mesh/ReliefMesh.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

void WriteStl(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& out);
void Write3mf(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& out);
void WritePly(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& out);
// The OBJ file names its material library by `mtlName` (a name beside it, byte for byte).
void WriteObj(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& obj, QIODevice& mtl,
              const QByteArray& mtlName);
void WriteGlb(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& out);
void WriteVox(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& out);
// What the VOX file makes of the sizes that are no whole number of voxels (a voxel being one
// pixel size): a sentence each for the depth and the plate it rounds, and to what.
QStringList VoxSizeNotes(const TMeshShape& shape);
