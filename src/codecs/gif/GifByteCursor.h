// A read position in the bytes of a GIF stream held in memory; reading past the end of a part
// that must be whole fails with "Premature end of data".
#pragma once

#include "codecs/gif/GIFImage.h"

#include <cstddef>
#include <cstdint>

class GifByteCursor {
public:
    GifByteCursor(const uint8_t* data, size_t size) : FData(data), FSize(size) {}

    size_t Pos() const { return FPos; }
    void SetPos(size_t pos) { FPos = pos < FSize ? pos : FSize; }
    size_t Remaining() const { return FSize - FPos; }
    bool AtEnd() const { return FPos >= FSize; }
    const uint8_t* Data() const { return FData; }

    // The next byte without taking it; -1 at the end.
    int Peek() const { return FPos < FSize ? FData[FPos] : -1; }
    // The next byte; -1 at the end.
    int ReadByte() { return FPos < FSize ? FData[FPos++] : -1; }

    // The next `count` bytes, which must all be there.
    const uint8_t* Take(size_t count) {
        if (count > Remaining())
            throw GIFException(QStringLiteral("Premature end of data"));
        const uint8_t* bytes = FData + FPos;
        FPos += count;
        return bytes;
    }

    // Skips up to `count` bytes; false when the stream ended first.
    bool Skip(size_t count) {
        const bool whole = count <= Remaining();
        FPos = whole ? FPos + count : FSize;
        return whole;
    }

    static int Word(const uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};
