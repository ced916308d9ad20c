// A zip archive written front to back through zlib's deflate: each entry's local header, its
// compressed bytes as they come, a data descriptor with its CRC and sizes, and the central
// directory at the end. Sizes and offsets that the 32-bit fields cannot hold go in ZIP64's
// fields: an entry that may grow that large says so when it begins (its local header then has
// the ZIP64 extra field, its data descriptor 64-bit sizes), and an archive whose directory lies
// beyond 4 GiB ends in the ZIP64 end records. An archive small enough for 32-bit fields has
// none of these.
#pragma once

#include "mesh/ByteOutput.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TZipWriter {
public:
    // The first value the 32-bit fields cannot hold (0xFFFFFFFF marks a value in the ZIP64
    // fields). Tests give a lower limit, to see ZIP64 archives of a few kilobytes.
    static constexpr uint64_t kZip32Limit = 0xFFFFFFFF;

    explicit TZipWriter(TByteOutput& out, uint64_t zip32Limit = kZip32Limit);
    ~TZipWriter();

    // `sizeBound`: at least the bytes the entry will take before compression. An entry whose
    // compressed or uncompressed size might reach the limit gets ZIP64 sizes.
    void BeginEntry(const std::string& name, uint64_t sizeBound = 0);
    void Write(const void* data, size_t size);
    void Write(std::string_view text) { Write(text.data(), text.size()); }
    // "The model is too large for a 3MF file" when the entry outgrew the bound it began with
    // beyond the 32-bit fields.
    void EndEntry();
    // Writes the central directory.
    void Finish();

private:
    struct TEntry {
        std::string name;
        uint32_t crc = 0;
        uint64_t compressed = 0, size = 0, offset = 0;
        bool zip64 = false;
    };
    void Deflate(const void* data, size_t size, bool finish);
    bool Fits(uint64_t value) const { return value < FLimit; }

    TByteOutput& FOut;
    uint64_t FLimit;
    std::vector<TEntry> FEntries;
    struct TStream;
    std::unique_ptr<TStream> FStream;
    std::vector<unsigned char> FBuffer;
};
