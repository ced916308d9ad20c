/*
 * Gives each output format a function of the shape the table's rows hold, and joins it to the
 * codec that makes the bytes. Each writer but the OBJ one passes a lambda to ReplaceWith, which
 * opens the destination, runs the lambda on its device and commits only if it returns, so an
 * exception skips the commit. The OBJ writer fills three files and spells out the same steps
 * itself.
 */
#include "outputs/OutputWriters.h"

#include "base/Errors.h"
#include "codecs/bmp/BmpWriter.h"
#include "codecs/gif/SaveGif.h"
#include "mesh/MeshWriters.h"

namespace {
// Fits mesh writers that need one device; the writer is a template argument, so each instance has
// the plain signature of TModelWriter.
template <void (*Writer)(const TBlockGrid&, const TMeshShape&, QIODevice&)>
void WriteModel(const TMeshModel& model, const TOutputName& destination) {
    ReplaceWith(destination, [&](QIODevice& out) { Writer(model.Grid, model.Shape, out); });
}
} // namespace

// Call it only inside a catch handler: the bare throw raises the exception being handled again,
// and with none it would end the program.
void RethrowWithWriteFailure(const TReplacingFile& file) {
    try {
        throw;
    } catch (const EWriteError& error) {
        const QString cause = file.WriteFailure();
        if (error.Detail().isEmpty() && !cause.isEmpty())
            throw EWriteError(error.Message(), cause);
        throw;
    }
}

void WriteBmpStill(const QImage& picture, const TStillOptions& options,
                   const TOutputName& destination) {
    ReplaceWith(destination, [&](QIODevice& out) {
        SaveBitmapToStream(picture, options.BitsPerPixel, out);
    });
}

void WriteJpegStill(const QImage& picture, const TStillOptions& options,
                    const TOutputName& destination) {
    ReplaceWith(destination, [&](QIODevice& out) {
        // The picture is encoded in memory first, so an encoding error comes before any byte
        // reaches the device. A short count and the -1 of a failed write both differ from the
        // size.
        const QByteArray bytes = EncodeJpeg(picture, options.Jpeg);
        // The whole buffer in one write.
        if (out.write(bytes) != bytes.size())
            throw EWriteError(Messages::StreamWriteError());
    });
}

void WriteGifStill(const QImage& picture, const TStillOptions& options,
                   const TOutputName& destination) {
    ReplaceWith(destination, [&](QIODevice& out) {
        if (options.Transparency)
            SaveTransparentGifToStream(picture, out);
        else
            SaveGifToStream(picture, out);
    });
}

void WriteGifTurntable(const TTurntableFrames& frames, const TAnimatedGifOptions& options,
                       const TOutputName& destination) {
    ReplaceWith(destination, [&](QIODevice& out) {
        WriteAnimatedGif(frames.Size, frames.FrameCount, frames.Workers, frames.Maker, options,
                         out);
    });
}

void WriteStlModel(const TMeshModel& model, const TOutputName& destination) {
    WriteModel<WriteStl>(model, destination);
}
void Write3mfModel(const TMeshModel& model, const TOutputName& destination) {
    WriteModel<Write3mf>(model, destination);
}
void WritePlyModel(const TMeshModel& model, const TOutputName& destination) {
    WriteModel<WritePly>(model, destination);
}
void WriteGlbModel(const TMeshModel& model, const TOutputName& destination) {
    WriteModel<WriteGlb>(model, destination);
}
void WriteVoxModel(const TMeshModel& model, const TOutputName& destination) {
    WriteModel<WriteVox>(model, destination);
}
QStringList VoxModelNotes(const TMeshModel& model) {
    return VoxSizeNotes(model.Shape);
}

void WriteObjModel(const TMeshModel& model, const TOutputName& destination) {
    // The materials and their palette texture go to files beside the model, which the model and
    // the materials name; all three are put in place only once all three are written, the model
    // last.
    const std::unique_ptr<TReplacingFile> obj = destination.Replace();
    const std::unique_ptr<TReplacingFile> mtl = destination.Sibling(".mtl").Replace();
    const std::unique_ptr<TReplacingFile> palette = destination.Sibling(".png").Replace();
    try {
        // The suffixes of the names must match those of the files opened above, or the model would
        // refer to files that are not there.
        WriteObj(model.Grid, model.Shape,
                 TObjFiles{obj->Device(), mtl->Device(), palette->Device(),
                           destination.SiblingFileName(".mtl"),
                           destination.SiblingFileName(".png")});
    } catch (const EWriteError&) {
        // The first file with a failure supplies the cause, in the order model, materials,
        // palette. If none has one, the palette's empty cause leaves the error unchanged.
        RethrowWithWriteFailure(!obj->WriteFailure().isEmpty()   ? *obj
                                : !mtl->WriteFailure().isEmpty() ? *mtl
                                                                 : *palette);
    }
    // Should one commit throw, the later ones do not run, so a new model never appears ahead of
    // the files it names.
    palette->Commit();
    mtl->Commit();
    obj->Commit();
}
