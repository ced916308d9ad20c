// A zip archive written front to back through zlib's deflate: each entry's local header, its
// compressed bytes as they come, a data descriptor with its CRC and sizes, and the central
// directory at the end. No ZIP64: an archive beyond 4 GiB fails.
#pragma once

#include "mesh/ByteOutput.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TZipWriter {
public:
    explicit TZipWriter(TByteOutput& out);
    ~TZipWriter();

    void BeginEntry(const std::string& name);
    void Write(const void* data, size_t size);
    void Write(std::string_view text) { Write(text.data(), text.size()); }
    void EndEntry();
    // Writes the central directory.
    void Finish();

private:
    struct TEntry {
        std::string name;
        uint32_t crc = 0;
        uint64_t compressed = 0, size = 0, offset = 0;
    };
    void Deflate(const void* data, size_t size, bool finish);

    TByteOutput& FOut;
    std::vector<TEntry> FEntries;
    struct TStream;
    std::unique_ptr<TStream> FStream;
    std::vector<unsigned char> FBuffer;
};
