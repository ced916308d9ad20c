// The writers the table of outputs names, each opening its destination for replacing before any
// work, so that a name that cannot be written is told first.
#pragma once

#include "base/Errors.h"
#include "outputs/OutputTable.h"

// A writer's "Stream write error" given the system's words for the failed write into `file` as
// its detail, where the writer gave none; any other error as it was.
void RethrowWithWriteFailure(const TReplacingFile& file);

// Opens the destination, lets `write` fill its device and puts it in place.
template <class TWrite>
void ReplaceWith(const TOutputName& destination, TWrite write) {
    const std::unique_ptr<TReplacingFile> file = destination.Replace();
    try {
        write(file->Device());
    } catch (const EWriteError&) {
        RethrowWithWriteFailure(*file);
    }
    file->Commit();
}

// A still of a codec that writes a picture into a device and has no options: a row names
// StillThrough<SaveXToStream> and needs no writer of its own.
template <void (*Write)(const QImage&, QIODevice&)>
void StillThrough(const QImage& picture, const TStillOptions&, const TOutputName& destination) {
    ReplaceWith(destination, [&](QIODevice& out) { Write(picture, out); });
}

// The formats with options.
void WriteBmpStill(const QImage& picture, const TStillOptions& options,
                   const TOutputName& destination);
void WriteJpegStill(const QImage& picture, const TStillOptions& options,
                    const TOutputName& destination);
void WriteGifStill(const QImage& picture, const TStillOptions& options,
                   const TOutputName& destination);

void WriteGifTurntable(const TTurntableFrames& frames, const TAnimatedGifOptions& options,
                       const TOutputName& destination);

void WriteStlModel(const TMeshModel& model, const TOutputName& destination);
void Write3mfModel(const TMeshModel& model, const TOutputName& destination);
void WritePlyModel(const TMeshModel& model, const TOutputName& destination);
void WriteObjModel(const TMeshModel& model, const TOutputName& destination);
void WriteGlbModel(const TMeshModel& model, const TOutputName& destination);
void WriteVoxModel(const TMeshModel& model, const TOutputName& destination);
QStringList VoxModelNotes(const TMeshModel& model);
