// The table of outputs: what a file name's extension means to everything that writes one. A row
// per extension says which kinds of output it takes (a still picture, a turntable animation, a
// 3D model), each with its writer, and what the program's Save does with it: writes it, refuses
// it with a message (a picture kind the program reads but cannot write), or writes the default
// kind as for a name the table does not know. The program's Save, the export tool, its --help
// and its manual page all read it. A new still format is its codec and one row in
// OutputTable.cpp.
#pragma once

#include "codecs/gif/AnimatedGifWriter.h"
#include "codecs/jpeg/JpegWriter.h"
#include "mesh/MeshExport.h"
#include "outputs/OutputName.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <span>

// A still's options: the BMP depth (the display's for the program, 32 for the tool), the
// JPEG settings, and whether the picture's alpha is kept (rows with Transparency only).
struct TStillOptions {
    int BitsPerPixel = 32;
    JpegSettings Jpeg;
    bool Transparency = false;
};

// A turntable's frames, made as they are written: `FrameCount` pictures of `Size` made by up to
// `Workers` sources.
struct TTurntableFrames {
    QSize Size;
    int FrameCount = 0;
    int Workers = 1;
    TAnimationFramesMaker Maker;
};

// The writers take what they write, its options and the destination; each raises its codec's
// errors and leaves an existing file as it was on any error.
using TStillWriter = void (*)(const QImage& picture, const TStillOptions& options,
                              const TOutputName& destination);
using TTurntableWriter = void (*)(const TTurntableFrames& frames,
                                  const TAnimatedGifOptions& options,
                                  const TOutputName& destination);
using TModelWriter = void (*)(const TMeshModel& model, const TOutputName& destination);
// What a model writer changes of the sizes asked, a sentence each, for the tool to tell.
using TModelNotes = QStringList (*)(const TMeshModel& model);

// What the program's Save does with the extension.
enum class TSaveUse {
    Writes,     // with the row's still writer
    AsDefault,  // as any name the table does not know: with the default row's still writer
    Refuses,    // "Vorrin 3D cannot write .%1 pictures. ..."
};

// The options dialog Save shows before it writes, the file's options coming from it.
enum class TSaveOptionsDialog { None, Jpeg };

struct TOutputRow {
    const char* Extension; // without the dot, lower case; names match it in any case
    // The format, as --help and the manual page describe it; nullptr for a row that is only
    // refused.
    const char* Description = nullptr;
    TStillWriter Still = nullptr;         // nullptr: no still
    TTurntableWriter Turntable = nullptr; // nullptr: no turntable
    TModelWriter Model = nullptr;         // nullptr: no model
    // A model in units of its own (voxels) tells what it rounds; nullptr: the model keeps its
    // sizes in millimetres, and the tool notes one too large for a printer.
    TModelNotes ModelNotes = nullptr;
    // The model writer numbers its vertices once per colour of the faces at them, which the
    // tool's memory bound counts (TMeshModel::ColorNumberingBytes).
    bool ColorVertices = false;
    // The still and turntable writers keep a picture's transparency (alpha 0 where nothing is
    // drawn); the others' formats have none.
    bool Transparency = false;
    TSaveUse Save = TSaveUse::AsDefault;
    TSaveOptionsDialog SaveDialog = TSaveOptionsDialog::None;
    // Save's default: the row that writes every name the table does not know, and none.
    bool SaveDefault = false;
    // Named in Save's refusal among the extensions to use (once for each format).
    bool NamedInRefusal = false;
};

// Every row, in the order messages and the help list them.
std::span<const TOutputRow> OutputTable();

// The row of the file name's extension (any case); nullptr when the table has none.
const TOutputRow* FindOutput(const QString& fileName);

// The extensions of the rows that take a still, a turntable or a model, in the table's order:
// ".bmp, .jpg, ...".
QString ToolOutputExtensionList();

// The extensions of the rows that keep transparency: ".gif or .png".
QString TransparencyExtensionList();

// The row whose still writer the program's Save uses for the name; raises EInvalidGraphic with
// the refusal for a name it refuses.
const TOutputRow& SaveOutputFor(const QString& fileName);
