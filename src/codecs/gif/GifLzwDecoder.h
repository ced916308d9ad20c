// The LZW decoder of GIF image data: variable-width codes, least significant bit first, taken
// from a frame's data sub-blocks joined into one run of bytes.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <memory>

struct GifLzwResult {
    uint64_t pixels = 0;  // pixels decoded, in data order
    bool endCode = false; // the end code was read, during the pixels or right after the last
    // After the last pixel the next code was neither the end code nor missing: reading goes on
    // after the sub-block that holds that code's last bit, which is byte `bytesUsed - 1`.
    bool codeAfterLastPixel = false;
    size_t bytesUsed = 0;
};

// The largest minimum code size whose codes fit the 12-bit table.
constexpr int kGifMaxMinCodeSize = 11;

// Decodes frames one after another; the string table is kept between them, so that a file of many
// tiny frames costs time in proportion to its size.
class GifLzwDecoder {
public:
    GifLzwDecoder();
    ~GifLzwDecoder();

    // Decodes `total` pixels at most into `out` (data order), which grows only as pixels come so
    // that a frame that claims a huge size with little data costs little memory. `minCodeSize` is
    // at most kGifMaxMinCodeSize. Expanding a table entry that refers to itself (or to an entry
    // that was never made) raises "Circular decoder table entry".
    GifLzwResult Decode(const uint8_t* data, size_t size, int minCodeSize, uint64_t total,
                        QByteArray& out);

    // Reads the codes exactly as Decode does, with the same result and the same errors, but keeps
    // no pixels: only the strings' lengths are followed, so the time follows the data's size and
    // not the frame's claimed size. For frames whose pixels are never shown.
    GifLzwResult Skim(const uint8_t* data, size_t size, int minCodeSize, uint64_t total);

private:
    template <bool Keep>
    GifLzwResult Run(const uint8_t* data, size_t size, int minCodeSize, uint64_t total,
                     QByteArray* out);

    struct Table;
    std::unique_ptr<Table> FTable;
    int FUsed = 0; // entries below this may hold lengths from the previous frame
};
