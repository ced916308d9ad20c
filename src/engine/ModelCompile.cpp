#include "engine/ModelCompile.h"

#include "base/Errors.h"
#include "engine/ModelBuilder.h"
#include "engine/blocks/BlockHeights.h"
#include "engine/blocks/PixelBlocks.h"
#include "codecs/PixelBudget.h"

#include <GL/gl.h>
#include <algorithm>
#include <malloc.h>
#include <vector>

void ApplyBackground(TColor background) {
    glClearColor(ChannelToGL(GetRValue(background)), ChannelToGL(GetGValue(background)),
                 ChannelToGL(GetBValue(background)), 1.0f);
}

namespace {
void CheckFits(const TPixelBlocks& pixels, bool heights) {
    // A list larger than the memory at hand would end the program (the GL driver does not
    // survive a failed allocation); the old model stays instead. The build's peak counts the
    // driver's share, and the memory at hand the room left under an address-space limit. The
    // blocks are counted only when the picture could be too large.
    const uint64_t available = AvailableMemory();
    if (ModelBuildPeakBytes(uint64_t(pixels.Width()) * uint64_t(pixels.Height()), heights) <=
        available)
        return;
    if (ModelBuildPeakBytes(pixels.CountBlocks(), heights) > available)
        throw EOutOfMemory(Messages::OutOfMemory());
}

// One block as the preparation keeps it: its pixel's place and colour.
struct TBlock {
    int32_t Column, Row;
    TColor Pixel;
};

// Blocks are kept in runs of this many, so that no run is ever copied to grow.
constexpr size_t kRunBlocks = size_t(1) << 16;
// The preparation looks at `stop` and reports progress after about this many pixels.
constexpr int64_t kBandPixels = int64_t(1) << 18;
// Blocks handed to GL by one fill of the vertex arrays.
constexpr size_t kCompileBlocks = 4096;
} // namespace

void CheckModelFits(const QImage& picture, bool heights) {
    CheckFits(TPixelBlocks(picture), heights);
}

void CheckWindowAddressRoom(const QImage& picture, bool heights) {
    const qint64 room = AddressSpaceLeft();
    if (room < 0)
        return;
    const TPixelBlocks pixels(picture);
    if (ModelBuildAddressBytes(uint64_t(pixels.Width()) * uint64_t(pixels.Height()), heights) <=
        uint64_t(room))
        return;
    if (ModelBuildAddressBytes(pixels.CountBlocks(), heights) > uint64_t(room))
        throw EOutOfMemory(Messages::OutOfMemory());
}

struct TPreparedModel {
    TModelValues Values;
    std::vector<std::vector<TBlock>> Runs; // the blocks row by row from the top, left to right
    // With heights on, the far face (z) of each block, run for run; empty otherwise.
    std::vector<std::vector<float>> Depths;
};

void TPreparedModelDeleter::operator()(TPreparedModel* model) const {
    delete model;
}

TPreparedModelPtr PrepareModel(const QImage& picture, const TModelValues& values,
                               const std::atomic<bool>* stop, const TPrepareProgress& progress) {
    const TPixelBlocks pixels(picture);
    CheckFits(pixels, values.Heights.On());
    TPreparedModelPtr model(new TPreparedModel{values, {}, {}});
    // The map is dropped from the kept values: the depths are read from it here, once.
    model->Values.HeightMap = QImage();
    const TBlockHeights heights(values.Heights, picture, values.HeightMap);
    const int width = pixels.Width(), height = pixels.Height();
    const uint64_t pixelCount = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
    const int bandRows = int(std::max<int64_t>(1, kBandPixels / std::max(width, 1)));
    std::vector<TBlock>* run = nullptr;
    std::vector<float>* depths = nullptr;
    // The far face of every level, as the frame hands it to GL (-depth / 10).
    std::vector<float> levelZ;
    if (heights.On())
        for (int level = 0; level < heights.Levels(); ++level)
            levelZ.push_back(float(-heights.LevelDepth(level) / 10.0));
    for (int first = 0; first < height && width > 0; first += bandRows) {
        if (stop && stop->load())
            return nullptr;
        const int end = int(std::min<int64_t>(height, int64_t(first) + bandRows));
        const auto newRun = [&] {
            if (!run || run->size() == run->capacity()) {
                run = &model->Runs.emplace_back();
                run->reserve(size_t(std::min<uint64_t>(kRunBlocks, pixelCount)));
                return true;
            }
            return false;
        };
        if (!heights.On()) {
            pixels.ForEachBlock(first, end, [&](int j, int i, TColor pixel) {
                newRun();
                run->push_back(TBlock{j, i, pixel});
            });
        } else {
            pixels.ForEachBlock(first, end, [&](int j, int i, TColor pixel) {
                if (newRun()) {
                    depths = &model->Depths.emplace_back();
                    depths->reserve(run->capacity());
                }
                run->push_back(TBlock{j, i, pixel});
                depths->push_back(levelZ[size_t(heights.Level(j, i, pixel))]);
            });
        }
        if (progress)
            progress(double(end) / double(height));
    }
    if (stop && stop->load())
        return nullptr;
    if (progress)
        progress(1.0);
    return model;
}

uint64_t PreparedBlocks(const TPreparedModel& model) {
    uint64_t blocks = 0;
    for (const auto& run : model.Runs)
        blocks += run.size();
    return blocks;
}

void CompilePreparedModel(const TPreparedModel& model, const TPrepareProgress& progress) {
    ApplyBackground(model.Values.Background);
    {
        const double zb = double(-int64_t(model.Values.Length)) / 10.0;
        const ShadeColors shade = ShadeColors::FromColor(model.Values.Shade);
        const size_t blocks = size_t(PreparedBlocks(model));
        size_t compiled = 0;
        std::vector<float> vertices(std::min(blocks, kCompileBlocks) * kBlockFloats);
        // The old list goes first, so that the old and the new model are never held together.
        glDeleteLists(1, 1);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glInterleavedArrays(GL_C3F_V3F, 0, vertices.data());
        glNewList(1, GL_COMPILE);
        // The list copies the vertices each draw reads from the arrays: the blocks in the order
        // of their pixels, a run of them at a time.
        const bool heights = !model.Depths.empty();
        for (size_t r = 0; r < model.Runs.size(); ++r) {
            const auto& run = model.Runs[r];
            for (size_t first = 0; first < run.size(); first += kCompileBlocks) {
                const size_t count = std::min(kCompileBlocks, run.size() - first);
                for (size_t b = 0; b < count; ++b) {
                    const TBlock& block = run[first + b];
                    FillBlockQuads(block.Column, block.Row,
                                   heights ? double(model.Depths[r][first + b]) : zb, block.Pixel,
                                   shade, vertices.data() + b * kBlockFloats);
                }
                glDrawArrays(GL_QUADS, 0, GLsizei(count * kBlockVertices));
                compiled += count;
                if (progress)
                    progress(double(compiled) / double(blocks));
            }
        }
        glEndList();
        glPopClientAttrib();
    }
    // The allocator keeps freed pages of the old list and the build for itself; hand them back.
    malloc_trim(0);
}

void CompileModel(const QImage& picture, const TModelValues& values) {
    ApplyBackground(values.Background);
    const TPreparedModelPtr model = PrepareModel(picture, values);
    CompilePreparedModel(*model);
}
