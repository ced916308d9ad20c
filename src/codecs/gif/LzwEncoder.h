// GIF LZW encoder for 8-bit indices (minimum code size 8): a clear code first, a new table when
// the next free code reaches 4095, codes packed least significant bit first.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The packed code stream of `count` indices, without sub-block framing.
std::vector<uint8_t> LzwEncodeCodes(const uint8_t* indices, size_t count);

// Receives bytes in order, a piece at a time.
using ByteSink = std::function<void(const uint8_t* bytes, size_t size)>;

// A frame's image data: the minimum code size 8, the code stream in sub-blocks of up to 255
// bytes, each after its length byte, and the zero-length terminator. It goes to `sink` in pieces
// of some 32 KB as the codes are packed, so that a large picture needs no buffer of its size.
void PutLzwImageData(const uint8_t* indices, size_t count, const ByteSink& sink);

// The same, appended to `out`.
void AppendLzwImageData(QByteArray& out, const uint8_t* indices, size_t count);
