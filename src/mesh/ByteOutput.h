// Buffered writing of a model file to a device: little-endian numbers, raw bytes and decimal
// text, in large blocks. A device that takes fewer bytes than given fails with "Stream write
// error".
#pragma once

#include <QIODevice>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class TByteOutput {
public:
    explicit TByteOutput(QIODevice& device) : FDevice(device), FBuffer(new char[kBlock]) {}

    void Bytes(const void* data, size_t size) {
        if (size <= kBlock - FUsed) [[likely]] {
            std::memcpy(FBuffer.get() + FUsed, data, size);
            FUsed += size;
            return;
        }
        LargeBytes(data, size);
    }
    void Text(std::string_view text) { Bytes(text.data(), text.size()); }
    void U8(uint8_t v) { Bytes(&v, 1); }
    void U16(uint16_t v) { Little(v); }
    void U32(uint32_t v) { Little(v); }
    void I32(int32_t v) { Little(uint32_t(v)); }
    void U64(uint64_t v) { Little(v); }
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Little(bits);
    }
    // Writes what is buffered; call before the device is committed.
    void Flush();
    uint64_t Written() const { return FWritten + FUsed; }

private:
    static constexpr size_t kBlock = size_t(1) << 20;

    template <class T> void Little(T v) {
        if constexpr (std::endian::native != std::endian::little) {
            T swapped = 0;
            for (size_t b = 0; b < sizeof(T); ++b)
                swapped = T(swapped << 8 | ((v >> (8 * b)) & 0xFF));
            v = swapped;
        }
        Bytes(&v, sizeof v);
    }
    void LargeBytes(const void* data, size_t size);

    QIODevice& FDevice;
    std::unique_ptr<char[]> FBuffer;
    size_t FUsed = 0;
    uint64_t FWritten = 0;
};

// Decimal text for the text formats: the shortest form that reads back as the same double.
void AppendNumber(std::string& out, double value);
void AppendInteger(std::string& out, uint64_t value);
