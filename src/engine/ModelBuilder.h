// The model compile's pieces: the vertices of one block as the display list receives them, and
// the memory a list of blocks takes. Which pixels make blocks is engine/blocks/PixelBlocks.h.
#pragma once

#include "base/ColorValue.h"

#include <cstdint>

struct ShadeColors {
    float sides[3];  // S: the left and right sides
    float bottom[3]; // S - 0.1 in every channel
    float top[3];    // S red + 0.1, green and blue - 0.1
    static ShadeColors FromColor(TColor shade);
};

// The six faces of the block of pixel (column j, row i), from z = 0 to z = zb, as quads that GL
// draws with flat shading, each vertex six floats: its colour, then its place (GL's C3F_V3F
// interleaved form). The faces z = 0, x = x1, z = zb and x = x0 come first, those of a strip
// around the block: the strip's vertices (x0 y1 0) (x0 y0 0) (x1 y1 0) (x1 y0 0) (x1 y1 zb)
// (x1 y0 zb) (x0 y1 zb) (x0 y0 zb) (x0 y1 0) (x0 y0 0), the pixel's colour but on the 6th, 7th and
// 10th, which have the sides' colour. Quad k of the strip, vertices a = 2k, b, c, d = 2k + 3,
// comes as c a b d: the same face with the same last vertex, which GL cuts into the same two
// triangles as the strip's quad, vertex for vertex. Then the faces y = y1 and y = y0 follow, in
// the bottom and the top colour.
constexpr int kBlockQuads = 6;
constexpr int kBlockVertices = 4 * kBlockQuads;
constexpr int kVertexFloats = 6;
constexpr int kBlockFloats = kBlockVertices * kVertexFloats;

// Writes the kBlockFloats floats of that block to `out`.
void FillBlockQuads(int j, int i, double zb, TColor pixel, const ShadeColors& shade, float* out);

// Bytes that one block takes in a display list of this GL: Mesa's llvmpipe keeps 519 to 528 per
// block (resident-set growth over lists of one and four million blocks of a photo, of noise and of
// one colour, bench/relief_compile_bench), rounded up with room for the allocator's spread.
constexpr uint64_t kDisplayListBytesPerBlock = 560;

// Bytes per block at the peak of a build: the list, the prepared blocks and the driver's passing
// copies, 537 to 539 per block over the same lists, rounded up likewise.
constexpr uint64_t kModelBuildPeakBytesPerBlock = 576;

// The memory the machine has available now, in bytes (engine/AvailableMemory.cpp).
uint64_t AvailableMemory();

// The memory a model of `blocks` blocks takes once compiled, the GL driver's share included.
constexpr uint64_t ModelListBytes(uint64_t blocks) {
    return blocks * kDisplayListBytesPerBlock;
}

// A block whose depth is its own keeps it beside its place and colour while the build runs.
constexpr uint64_t kBlockHeightBytes = sizeof(float);

// The most memory a build of `blocks` blocks holds at once (what it prepares and the list it
// compiles), the GL driver's share included; `heights`: each block with a depth of its own.
constexpr uint64_t ModelBuildPeakBytes(uint64_t blocks, bool heights = false) {
    return blocks * (kModelBuildPeakBytesPerBlock + (heights ? kBlockHeightBytes : 0));
}

// Under an address-space limit (ulimit -v) what counts is the address space a build maps, which
// is more than it keeps resident: the driver's heaps grow by more than they fill, the drawing of
// the first frame maps the rasterizer's bins, and the window's own work (a worker thread's heap
// and stack, the kept frame) maps room of its own. Measured in the window over a photo of one and
// of four million blocks: 514 bytes a block and 320 MB besides.
constexpr uint64_t kDrawingAddressBytesPerBlock = 1280;
constexpr uint64_t kMostDrawingAddressBytes = uint64_t(256) << 20;
constexpr uint64_t kWindowAddressReserveBytes = uint64_t(128) << 20;

// The address space the window's build of `blocks` blocks and its first frame map at most.
constexpr uint64_t ModelBuildAddressBytes(uint64_t blocks, bool heights = false) {
    const uint64_t drawing = blocks >= kMostDrawingAddressBytes / kDrawingAddressBytesPerBlock
                                 ? kMostDrawingAddressBytes
                                 : blocks * kDrawingAddressBytesPerBlock;
    return ModelBuildPeakBytes(blocks, heights) + drawing + kWindowAddressReserveBytes;
}

