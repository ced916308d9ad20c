// A model file written by the name's extension, through the table of outputs.
#pragma once

#include "mesh/MeshExport.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// Whether the name ends in an extension of a model row (.stl, .3mf, .ply, .obj, .glb, .vox), in
// any case.
bool IsMeshFileName(const QString& fileName);

// Writes the model of the picture; "Unknown model file extension (.%1)" for a name that is no
// model's. The file is replaced only once it is complete: on any error (an exception with the
// message to show) an existing file stays as it was. An OBJ file gets its materials in a file of
// the same name ending in .mtl, and their palette texture in one ending in .png.
void WriteMeshFile(const QImage& picture, const TMeshOptions& options, const QString& fileName);

// WriteMeshFile for a name given as its own bytes, which need not be valid UTF-8 (a command-line
// argument): the files are made and an OBJ file names its MTL file by those bytes.
void WriteMeshFileNamedByBytes(const QImage& picture, const TMeshOptions& options,
                               const QByteArray& nativeName);
