/*
 * Gathers small writes in a block of 1 MB before they reach the device, and formats numbers as
 * text.
 */
#include "mesh/ByteOutput.h"

#include "base/Errors.h"

#include <charconv>

void TByteOutput::LargeBytes(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    Flush();
    // The buffer is empty after Flush, so whatever is smaller than a block fits; larger data goes
    // straight to the device, without a copy.
    if (size < kBlock) {
        std::memcpy(FBuffer.get(), bytes, size);
        FUsed = size;
        return;
    }
    if (FDevice.write(bytes, qint64(size)) != qint64(size))
        throw EWriteError(Messages::StreamWriteError());
    FWritten += size;
}

void TByteOutput::Flush() {
    if (FUsed == 0)
        return;
    if (FDevice.write(FBuffer.get(), qint64(FUsed)) != qint64(FUsed))
        throw EWriteError(Messages::StreamWriteError());
    // Counted only after the device took everything; moving FUsed into FWritten leaves Written()
    // unchanged.
    FWritten += FUsed;
    FUsed = 0;
}

void AppendNumber(std::string& out, double value) {
    if (value == 0)
        value = 0; // no "-0"
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void AppendInteger(std::string& out, uint64_t value) {
    // The largest 64-bit value has 20 digits, so the conversion cannot run out of room.
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}
