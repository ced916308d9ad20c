// The writers the table of outputs names: one per format, each opening its destination for
// replacing before any work, so that a name that cannot be written is told first.
#pragma once

#include "outputs/OutputTable.h"

void WriteBmpStill(const QImage& picture, const TStillOptions& options,
                   const TOutputName& destination);
void WriteJpegStill(const QImage& picture, const TStillOptions& options,
                    const TOutputName& destination);
void WriteGifStill(const QImage& picture, const TStillOptions& options,
                   const TOutputName& destination);
void WritePngStill(const QImage& picture, const TStillOptions& options,
                   const TOutputName& destination);

void WriteGifTurntable(const TTurntableFrames& frames, const TAnimatedGifOptions& options,
                       const TOutputName& destination);

void WriteStlModel(const TMeshModel& model, const TOutputName& destination);
void Write3mfModel(const TMeshModel& model, const TOutputName& destination);
void WritePlyModel(const TMeshModel& model, const TOutputName& destination);
void WriteObjModel(const TMeshModel& model, const TOutputName& destination);
void WriteGlbModel(const TMeshModel& model, const TOutputName& destination);
void WriteVoxModel(const TMeshModel& model, const TOutputName& destination);
