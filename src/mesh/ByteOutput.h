// Buffered writing of a model file to a device: little-endian numbers, raw bytes and decimal
// text, in large blocks. A device that takes fewer bytes than given fails with "Stream write
// error".
#pragma once

#include <QIODevice>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class TByteOutput {
public:
    explicit TByteOutput(QIODevice& device) : FDevice(device) { FBuffer.reserve(kBlock); }
    ~TByteOutput() = default;

    void Bytes(const void* data, size_t size);
    void Text(std::string_view text) { Bytes(text.data(), text.size()); }
    void U8(uint8_t v) { Bytes(&v, 1); }
    void U16(uint16_t v) {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        Bytes(b, 2);
    }
    void U32(uint32_t v) {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        Bytes(b, 4);
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void U64(uint64_t v) {
        U32(uint32_t(v));
        U32(uint32_t(v >> 32));
    }
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    // Writes what is buffered; call before the device is committed.
    void Flush();
    uint64_t Written() const { return FWritten + FBuffer.size(); }

private:
    static constexpr size_t kBlock = size_t(1) << 20;
    QIODevice& FDevice;
    std::vector<char> FBuffer;
    uint64_t FWritten = 0;
};

// Decimal text for the text formats: the shortest form that reads back as the same double.
void AppendNumber(std::string& out, double value);
void AppendInteger(std::string& out, uint64_t value);
