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
    // A list larger than the memory at hand would end the program; the old model stays instead.
    // The blocks are counted only when the picture could be too large.
    const uint64_t available = AvailableMemory();
    if (ListFits(uint64_t(pixels.Width()) * uint64_t(pixels.Height()), available))
        return;
    const TColor key = Key(pixels);
    std::vector<TColor> row;
    uint64_t blocks = 0;
    for (int i = 0; i < pixels.Height(); ++i) {
        pixels.Read(i, row);
        for (TColor c : row)
            blocks += c != key;
    }
    if (!ListFits(blocks, available))
        throw EOutOfMemory(Messages::OutOfMemory());
}
} // namespace

void CheckModelFits(const QImage& picture) {
    CheckFits(PixelRows(picture));
}

void CompileModel(const QImage& picture, const TModelValues& values) {
    ApplyBackground(values.Background);
    {
        const PixelRows pixels(picture);
        CheckFits(pixels);
        const TColor key = Key(pixels);
        const double zb = double(-int64_t(values.Length)) / 10.0;
        const ShadeColors shade = ShadeColors::FromColor(values.Shade);

        // Nothing can fail from here on: the old list goes first, so that the old and the new
        // model are never held together.
        glDeleteLists(1, 1);
        glNewList(1, GL_COMPILE);
        std::vector<TColor> row;
        for (int i = 0; i < pixels.Height(); ++i) {
            pixels.Read(i, row);
            for (int j = 0; j < pixels.Width(); ++j)
                if (row[size_t(j)] != key)
                    EmitBlock(j, i, zb, row[size_t(j)], shade);
        }
        glEndList();
    }
    // The allocator keeps freed pages of the old list and the build for itself; hand them back.
    malloc_trim(0);
}
