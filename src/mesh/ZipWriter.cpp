/*
 * Streams a zip archive through zlib without seeking back, so sizes and checksums follow the data
 * they describe. BeginEntry writes a local header and starts a fresh deflate stream, Write feeds
 * it, and EndEntry drains it and writes the totals. One entry may be open at a time; the last in
 * the entry list gathers the running CRC and sizes. Finish, called after the last EndEntry, turns
 * that list into the central directory.
 */
#include "mesh/ZipWriter.h"

#include "mesh/MeshErrors.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

namespace {

constexpr uint16_t kVersionNeeded = 20; // deflate
constexpr uint16_t kDataDescriptorFlag = 1 << 3;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kDosTime = 0;                        // 00:00:00
// DOS dates count years from 1980 in the top seven bits, so 20 is 2000.
constexpr uint16_t kDosDate = (20 << 9) | (1 << 5) | 1; // 2000-01-01: files carry no date

// The largest 32-bit value is refused too, since in zip it marks a ZIP64 field.
void CheckZip32(uint64_t value) {
    if (value >= std::numeric_limits<uint32_t>::max())
        throw EMeshError(Messages::MeshTooLarge(QStringLiteral("3MF")));
}

} // namespace

struct TZipWriter::TStream {
    z_stream z{};
    bool open = false;
};

TZipWriter::TZipWriter(TByteOutput& out) : FOut(out), FStream(new TStream), FBuffer(1 << 18) {}

// Frees zlib's state when an exception left an entry open; it writes nothing, so only Finish
// completes an archive.
TZipWriter::~TZipWriter() {
    if (FStream->open)
        deflateEnd(&FStream->z);
}

void TZipWriter::BeginEntry(const std::string& name) {
    TEntry entry;
    entry.name = name;
    entry.offset = FOut.Written();
    CheckZip32(entry.offset);
    FEntries.push_back(entry);

    FOut.U32(0x04034b50);
    FOut.U16(kVersionNeeded);
    FOut.U16(kDataDescriptorFlag);
    FOut.U16(kDeflated);
    FOut.U16(kDosTime);
    FOut.U16(kDosDate);
    FOut.U32(0); // CRC and sizes follow the data
    FOut.U32(0);
    FOut.U32(0);
    FOut.U16(uint16_t(name.size()));
    FOut.U16(0);
    FOut.Text(name);

    FStream->z = z_stream{};
    // Raw deflate (no zlib wrapper), as zip wants; level 1 keeps large models quick.
    if (deflateInit2(&FStream->z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EOutOfMemory(Messages::OutOfMemory());
    FStream->open = true;
}

void TZipWriter::Deflate(const void* data, size_t size, bool finish) {
    TEntry& entry = FEntries.back();
    z_stream& z = FStream->z;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Given a null pointer, crc32_z returns its starting value, so EndEntry's empty last call
    // would otherwise wipe the CRC.
    if (size)
        entry.crc = uint32_t(crc32_z(entry.crc, bytes, size));
    entry.size += size;
    z.next_in = const_cast<unsigned char*>(bytes);
    z.avail_in = uInt(size); // Write hands over at most 1 GiB at a time
    for (;;) {
        z.next_out = FBuffer.data();
        z.avail_out = uInt(FBuffer.size());
        const int result = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR)
            throw EWriteError(Messages::StreamWriteError());
        const size_t produced = FBuffer.size() - z.avail_out;
        FOut.Bytes(FBuffer.data(), produced);
        entry.compressed += produced;
        // While feeding, a filled buffer may mean more output is waiting, so the loop runs again;
        // if nothing was left, deflate returns Z_BUF_ERROR with the buffer untouched and the loop
        // ends. When finishing, only Z_STREAM_END ends it.
        if (finish ? result == Z_STREAM_END : z.avail_out != 0)
            break;
    }
}

// avail_in is a uInt, so larger data goes in pieces: 2.5 GiB takes passes of 1, 1 and 0.5 GiB.
// Empty data does nothing.
void TZipWriter::Write(const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size) {
        const size_t take = std::min<size_t>(size, size_t(1) << 30);
        Deflate(bytes, take, false);
        bytes += take;
        size -= take;
    }
}

void TZipWriter::EndEntry() {
    Deflate(nullptr, 0, true);
    deflateEnd(&FStream->z);
    FStream->open = false;
    const TEntry& entry = FEntries.back();
    // The 64-bit totals are checked before the casts below cut them to 32 bits.
    CheckZip32(entry.size);
    CheckZip32(entry.compressed);
    FOut.U32(0x08074b50);
    FOut.U32(entry.crc);
    FOut.U32(uint32_t(entry.compressed));
    FOut.U32(uint32_t(entry.size));
}

void TZipWriter::Finish() {
    const uint64_t start = FOut.Written();
    CheckZip32(start);
    for (const TEntry& entry : FEntries) {
        FOut.U32(0x02014b50);
        FOut.U16(kVersionNeeded);
        FOut.U16(kVersionNeeded);
        FOut.U16(kDataDescriptorFlag);
        FOut.U16(kDeflated);
        FOut.U16(kDosTime);
        FOut.U16(kDosDate);
        FOut.U32(entry.crc);
        FOut.U32(uint32_t(entry.compressed));
        FOut.U32(uint32_t(entry.size));
        FOut.U16(uint16_t(entry.name.size()));
        FOut.U16(0); // extra
        FOut.U16(0); // comment
        FOut.U16(0); // disk
        FOut.U16(0); // internal attributes
        FOut.U32(0); // external attributes
        FOut.U32(uint32_t(entry.offset));
        FOut.Text(entry.name);
    }
    const uint64_t size = FOut.Written() - start;
    // The directory's size cannot exceed this end position, so the check covers the size as well.
    CheckZip32(FOut.Written());
    FOut.U32(0x06054b50);
    FOut.U16(0);
    FOut.U16(0);
    FOut.U16(uint16_t(FEntries.size()));
    FOut.U16(uint16_t(FEntries.size()));
    FOut.U32(uint32_t(size));
    FOut.U32(uint32_t(start));
    FOut.U16(0);
}
