/*
 * Streams entries into an output that is only appended to, so each CRC and size is written after
 * its data and the directory is built last from FEntries. The calls must run BeginEntry, Write as
 * often as needed, EndEntry for one entry after another, then Finish. The entries share one zlib
 * stream and one buffer, so just one can be open at a time. BeginEntry settles whether an entry
 * has 64-bit sizes, and EndEntry and Finish must follow that choice.
 */
#include "mesh/ZipWriter.h"

#include "mesh/MeshErrors.h"

#include <algorithm>
#include <zlib.h>

namespace {

constexpr uint16_t kVersionNeeded = 20;      // deflate
constexpr uint16_t kVersionNeededZip64 = 45; // ZIP64 fields
constexpr uint16_t kDataDescriptorFlag = 1 << 3;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kDosTime = 0;                        // 00:00:00
// The year counts from 1980 in the bits from 9 up, the month starts at bit 5 and the day fills the
// low five bits: 20, 1, 1.
constexpr uint16_t kDosDate = (20 << 9) | (1 << 5) | 1; // 2000-01-01: files carry no date
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint32_t kInZip64 = 0xFFFFFFFF; // a 32-bit field whose value is in the ZIP64 fields

} // namespace

// Defined here so that the header needs no zlib types. `open` is true while deflateEnd is still
// owed.
struct TZipWriter::TStream {
    z_stream z{};
    bool open = false;
};

// A limit above kZip32Limit is cut down to it: a caller can bring ZIP64 in sooner, but not later
// than the format demands.
TZipWriter::TZipWriter(TByteOutput& out, uint64_t zip32Limit)
    : FOut(out), FLimit(std::min(zip32Limit, kZip32Limit)), FStream(new TStream), FBuffer(1 << 18) {
}

// An exception during an entry leaves its stream open, and zlib's memory is freed here. The
// archive itself is not completed.
TZipWriter::~TZipWriter() {
    if (FStream->open)
        deflateEnd(&FStream->z);
}

void TZipWriter::BeginEntry(const std::string& name, uint64_t sizeBound) {
    FStream->z = z_stream{};
    // Raw deflate (no zlib wrapper), as zip wants; level 1 keeps large models quick.
    if (deflateInit2(&FStream->z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EOutOfMemory(Messages::OutOfMemory());
    FStream->open = true;

    TEntry entry;
    entry.name = name;
    entry.offset = FOut.Written();
    // The local header goes out before the data, so only the bound can decide. Deflate can make
    // incompressible data slightly larger, so zlib's worst case must fit too: a bound of
    // 4294967290 fits by itself but its worst case does not, which gives ZIP64. deflateBound reads
    // the stream's settings, so deflateInit2 comes first. A bound of 0 means 32-bit sizes, which
    // EndEntry checks.
    entry.zip64 = sizeBound > 0 &&
                  !(Fits(sizeBound) && Fits(uint64_t(deflateBound(&FStream->z, uLong(sizeBound)))));
    FEntries.push_back(entry);

    FOut.U32(0x04034b50);
    FOut.U16(entry.zip64 ? kVersionNeededZip64 : kVersionNeeded);
    FOut.U16(kDataDescriptorFlag);
    FOut.U16(kDeflated);
    FOut.U16(kDosTime);
    FOut.U16(kDosDate);
    // The CRC and sizes follow the data; a ZIP64 entry's sizes are in its extra field.
    FOut.U32(0);
    FOut.U32(entry.zip64 ? kInZip64 : 0);
    FOut.U32(entry.zip64 ? kInZip64 : 0);
    FOut.U16(uint16_t(name.size()));
    // 2 bytes of id, 2 of length and 16 for the two sizes.
    FOut.U16(entry.zip64 ? 20 : 0);
    FOut.Text(name);
    if (entry.zip64) {
        FOut.U16(kZip64ExtraId);
        FOut.U16(16);
        FOut.U64(0); // uncompressed and compressed sizes: in the data descriptor
        FOut.U64(0);
    }
}

// Adds to the CRC and totals of the last entry and passes on what zlib yields. Without `finish`
// zlib may hold input back, so a call can write nothing; the finishing call drains it.
void TZipWriter::Deflate(const void* data, size_t size, bool finish) {
    TEntry& entry = FEntries.back();
    z_stream& z = FStream->z;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The finishing call passes null, for which crc32_z returns its initial value and would wipe
    // the CRC.
    if (size)
        entry.crc = uint32_t(crc32_z(entry.crc, bytes, size));
    entry.size += size;
    z.next_in = const_cast<unsigned char*>(bytes);
    z.avail_in = uInt(size); // Write hands over at most 1 GiB at a time
    for (;;) {
        z.next_out = FBuffer.data();
        z.avail_out = uInt(FBuffer.size());
        const int result = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
        // Z_BUF_ERROR is no failure: when a round uses up the input and exactly fills the buffer,
        // the next has nothing to do, returns it and leaves the buffer empty, which ends the loop.
        if (result == Z_STREAM_ERROR)
            throw EWriteError(Messages::StreamWriteError());
        const size_t produced = FBuffer.size() - z.avail_out;
        FOut.Bytes(FBuffer.data(), produced);
        entry.compressed += produced;
        // Room left in the buffer shows that all input was taken, but only Z_STREAM_END shows that
        // the final block is out.
        if (finish ? result == Z_STREAM_END : z.avail_out != 0)
            break;
    }
}

void TZipWriter::Write(const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size) {
        // zlib's avail_in is a 32-bit count, so 2.5 GiB goes as 1, 1 and 0.5 GiB.
        const size_t take = std::min<size_t>(size, size_t(1) << 30);
        Deflate(bytes, take, false);
        bytes += take;
        size -= take;
    }
}

void TZipWriter::EndEntry() {
    Deflate(nullptr, 0, true);
    deflateEnd(&FStream->z);
    // Cleared before the descriptor is written, so that an exception there does not make the
    // destructor end the stream twice.
    FStream->open = false;
    const TEntry& entry = FEntries.back();
    FOut.U32(0x08074b50);
    FOut.U32(entry.crc);
    // The descriptor's sizes must be as wide as the local header announced. The compressed size
    // comes first here, the uncompressed one in the ZIP64 extra field.
    if (entry.zip64) {
        FOut.U64(entry.compressed);
        FOut.U64(entry.size);
        return;
    }
    // Its local header promised 32-bit sizes.
    if (!Fits(entry.size) || !Fits(entry.compressed))
        throw EMeshTooLarge(Messages::MeshTooLarge(QStringLiteral("3MF")));
    FOut.U32(uint32_t(entry.compressed));
    FOut.U32(uint32_t(entry.size));
}

void TZipWriter::Finish() {
    const uint64_t start = FOut.Written();
    for (const TEntry& entry : FEntries) {
        // A small entry can still start beyond the limit, so the offset is judged apart from the
        // sizes.
        const bool farOffset = !Fits(entry.offset);
        const uint16_t version = entry.zip64 || farOffset ? kVersionNeededZip64 : kVersionNeeded;
        // Counts the values alone: 24 when both sizes and the offset are moved. The record's
        // length field adds 4 for the id and length, giving 28.
        const uint16_t extra = uint16_t((entry.zip64 ? 16 : 0) + (farOffset ? 8 : 0));
        FOut.U32(0x02014b50);
        FOut.U16(version);
        FOut.U16(version);
        FOut.U16(kDataDescriptorFlag);
        FOut.U16(kDeflated);
        FOut.U16(kDosTime);
        FOut.U16(kDosDate);
        FOut.U32(entry.crc);
        FOut.U32(entry.zip64 ? kInZip64 : uint32_t(entry.compressed));
        FOut.U32(entry.zip64 ? kInZip64 : uint32_t(entry.size));
        FOut.U16(uint16_t(entry.name.size()));
        FOut.U16(extra ? uint16_t(extra + 4) : 0);
        FOut.U16(0); // comment
        FOut.U16(0); // disk
        FOut.U16(0); // internal attributes
        FOut.U32(0); // external attributes
        FOut.U32(farOffset ? kInZip64 : uint32_t(entry.offset));
        FOut.Text(entry.name);
        if (extra) {
            // The values whose 32-bit fields say kInZip64, in this order.
            FOut.U16(kZip64ExtraId);
            FOut.U16(extra);
            if (entry.zip64) {
                FOut.U64(entry.size);
                FOut.U64(entry.compressed);
            }
            if (farOffset)
                FOut.U64(entry.offset);
        }
    }
    const uint64_t size = FOut.Written() - start;
    const uint64_t count = FEntries.size();
    // 0xFFFF in the 16-bit count is itself the ZIP64 mark, so 65535 entries already need these
    // records.
    const bool zip64End = !Fits(start) || !Fits(size) || count >= 0xFFFF;
    if (zip64End) {
        const uint64_t record = FOut.Written();
        FOut.U32(0x06064b50);
        // Two 2-byte versions, two 4-byte disk numbers and four 8-byte values make 44.
        FOut.U64(44); // the record's size after this field
        FOut.U16(kVersionNeededZip64);
        FOut.U16(kVersionNeededZip64);
        FOut.U32(0); // this disk
        FOut.U32(0); // the directory's disk
        FOut.U64(count);
        FOut.U64(count);
        FOut.U64(size);
        FOut.U64(start);
        FOut.U32(0x07064b50); // its locator
        FOut.U32(0);
        FOut.U64(record);
        FOut.U32(1); // disks
    }
    // This record ends the archive in either case. A field that overflowed holds its mark and
    // sends the reader to the ZIP64 record.
    FOut.U32(0x06054b50);
    FOut.U16(0);
    FOut.U16(0);
    FOut.U16(count >= 0xFFFF ? 0xFFFF : uint16_t(count));
    FOut.U16(count >= 0xFFFF ? 0xFFFF : uint16_t(count));
    FOut.U32(zip64End && !Fits(size) ? kInZip64 : uint32_t(size));
    FOut.U32(zip64End && !Fits(start) ? kInZip64 : uint32_t(start));
    FOut.U16(0);
}
