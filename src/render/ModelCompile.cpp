#include "render/ModelCompile.h"

#include "base/Errors.h"
#include "render/ModelBuilder.h"

#include <GL/gl.h>
#include <malloc.h>

void ApplyBackground(TColor background) {
    glClearColor(ChannelToGL(GetRValue(background)), ChannelToGL(GetGValue(background)),
                 ChannelToGL(GetBValue(background)), 1.0f);
}

namespace {
TColor Key(const PixelRows& pixels) {
    return pixels.Width() > 0 && pixels.Height() > 0 ? pixels.At(0, 0) : 0;
}

void CheckFits(const PixelRows& pixels) {
    // A list larger than the memory at hand would end the program (the GL driver does not
    // survive a failed allocation); the old model stays instead. The build's peak counts the
    // driver's share, and the memory at hand the room left under an address-space limit. The
    // blocks are counted only when the picture could be too large.
    const uint64_t available = AvailableMemory();
    if (ModelBuildPeakBytes(uint64_t(pixels.Width()) * uint64_t(pixels.Height())) <= available)
        return;
    uint64_t blocks = 0;
    pixels.ForEachDiffering(Key(pixels), [&](int, int, TColor) { ++blocks; });
    if (ModelBuildPeakBytes(blocks) > available)
        throw EOutOfMemory(Messages::OutOfMemory());
}
} // namespace

void CheckModelFits(const QImage& picture) {
    CheckFits(PixelRows(picture));
}

struct TPreparedModel {
    QImage Picture;
    TModelValues Values;
};

void TPreparedModelDeleter::operator()(TPreparedModel* model) const {
    delete model;
}

TPreparedModelPtr PrepareModel(const QImage& picture, const TModelValues& values,
                               const std::atomic<bool>* stop, const TPrepareProgress& progress) {
    CheckFits(PixelRows(picture));
    if (stop && stop->load())
        return nullptr;
    TPreparedModelPtr model(new TPreparedModel{picture, values});
    if (progress)
        progress(1.0);
    return model;
}

void CompilePreparedModel(const TPreparedModel& model) {
    ApplyBackground(model.Values.Background);
    {
        const PixelRows pixels(model.Picture);
        const TColor key = Key(pixels);
        const double zb = double(-int64_t(model.Values.Length)) / 10.0;
        const ShadeColors shade = ShadeColors::FromColor(model.Values.Shade);
        // The old list goes first, so that the old and the new model are never held together.
        glDeleteLists(1, 1);
        glNewList(1, GL_COMPILE);
        pixels.ForEachDiffering(
            key, [&](int j, int i, TColor pixel) { EmitBlock(j, i, zb, pixel, shade); });
        glEndList();
    }
    // The allocator keeps freed pages of the old list and the build for itself; hand them back.
    malloc_trim(0);
}

void CompileModel(const QImage& picture, const TModelValues& values) {
    ApplyBackground(values.Background);
    const TPreparedModelPtr model = PrepareModel(picture, values);
    CompilePreparedModel(*model);
}
