#include "mesh/ByteOutput.h"

#include "base/Errors.h"

#include <charconv>

void TByteOutput::Bytes(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    if (FBuffer.size() + size > kBlock) {
        Flush();
        if (size >= kBlock) {
            if (FDevice.write(bytes, qint64(size)) != qint64(size))
                throw EWriteError(Messages::StreamWriteError());
            FWritten += size;
            return;
        }
    }
    FBuffer.insert(FBuffer.end(), bytes, bytes + size);
}

void TByteOutput::Flush() {
    if (FBuffer.empty())
        return;
    if (FDevice.write(FBuffer.data(), qint64(FBuffer.size())) != qint64(FBuffer.size()))
        throw EWriteError(Messages::StreamWriteError());
    FWritten += FBuffer.size();
    FBuffer.clear();
}

void AppendNumber(std::string& out, double value) {
    if (value == 0)
        value = 0; // no "-0"
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void AppendInteger(std::string& out, uint64_t value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}
