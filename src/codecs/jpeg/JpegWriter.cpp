// The JPEG writer: a 24-bit copy of the picture compressed by libjpeg into memory, then handed to
// the file in one write that replaces the old file only once it is complete.
#include "codecs/jpeg/JpegWriter.h"

#include "base/Errors.h"
#include "codecs/ReplacingFile.h"
#include "codecs/jpeg/JpegErrorManager.h"

#include <cstdlib>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <jerror.h>

namespace {

// What the destination hook tracks of jpeg_mem_dest's buffer. The library frees the buffers it
// grows away from, but after a fatal error nobody frees the one it grew into: only its start is
// known to us, and only through this record.
struct JpegMemoryTracker {
    boolean (*grow)(j_compress_ptr) = nullptr; // jpeg_mem_dest's own handler
    size_t size = 0;                           // size of the buffer now in use
    unsigned char* grown = nullptr;            // the library's buffer, once it has grown one
};

// Called when the buffer is full: the library copies everything into a larger one and points
// next_output_byte just after the copied bytes, which gives that buffer's start.
boolean GrowJpegBuffer(j_compress_ptr cinfo) {
    auto* tracker = static_cast<JpegMemoryTracker*>(cinfo->client_data);
    const size_t written = tracker->size; // the buffer was full
    const boolean result = tracker->grow(cinfo);
    tracker->grown = cinfo->dest->next_output_byte - written;
    tracker->size = written + cinfo->dest->free_in_buffer;
    return result;
}

struct JpegEncodeJob {
    const QRgb* pixels = nullptr; // 32-bit rows from the top
    int width = 0, height = 0;
    qsizetype stride = 0; // in pixels
    int quality = 50;
    bool grayscale = false;
    // Output: the encoded bytes (malloc'ed, owned by the caller) or the library's message code.
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    int errorCode = 0;
    char errorText[JMSG_LENGTH_MAX] = {}; // the library's text for errorCode
    // Lives outside the frame that owns the setjmp, so its values survive a longjmp.
    JpegMemoryTracker tracker;
};

// One row of 32-bit pixels as red, green, blue bytes. The target holds 16 bytes more than the
// row needs, for the vector copy's last store.
void CopyRowTo24BitsPlain(const QRgb* __restrict source, unsigned char* __restrict target,
                          int width) {
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = source[x];
        target[0] = uchar(qRed(pixel));
        target[1] = uchar(qGreen(pixel));
        target[2] = uchar(qBlue(pixel));
        target += 3;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels at a time: their 16 bytes (blue, green, red, unused each) shuffled into 12.
__attribute__((target("ssse3"))) void
CopyRowTo24BitsSsse3(const QRgb* __restrict source, unsigned char* __restrict target, int width) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 3 * x), _mm_shuffle_epi8(four, order));
    }
    CopyRowTo24BitsPlain(source + x, target + 3 * x, width - x);
}
#endif

void CopyRowTo24Bits(const QRgb* source, unsigned char* target, int width) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        CopyRowTo24BitsSsse3(source, target, width);
        return;
    }
#endif
    CopyRowTo24BitsPlain(source, target, width);
}

// Every libjpeg call of the writer, in one frame that owns the setjmp and holds nothing with a
// destructor, so that the library's longjmp skips no clean-up. Returns false on a fatal error.
bool RunJpegCompression(JpegEncodeJob& job) {
    JpegErrorManager errors;
    jpeg_compress_struct cinfo;
    JpegMemoryTracker& tracker = job.tracker;
    // The first buffer is ours, so the library never frees it; it only ever frees its own.
    const size_t firstSize = 64 * 1024;
    unsigned char* first = static_cast<unsigned char*>(std::malloc(firstSize));
    // Each row goes to the library as a 24-bit copy: red, green, blue bytes per pixel.
    unsigned char* row = static_cast<unsigned char*>(std::malloc(size_t(job.width) * 3 + 16));
    if (!first || !row) {
        std::free(first);
        std::free(row);
        job.errorCode = JERR_OUT_OF_MEMORY;
        std::strcpy(job.errorText, "Insufficient memory");
        return false;
    }
    cinfo.err = InitJpegErrors(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(tracker.grown);
        std::free(first);
        std::free(row);
        job.errorCode = errors.messageCode;
        std::memcpy(job.errorText, errors.messageText, sizeof job.errorText);
        return false;
    }
    jpeg_create_compress(&cinfo);
    cinfo.client_data = &tracker;

    unsigned char* output = first;
    unsigned long outputSize = firstSize;
    jpeg_mem_dest(&cinfo, &output, &outputSize);
    tracker.grow = cinfo.dest->empty_output_buffer;
    tracker.size = firstSize;
    cinfo.dest->empty_output_buffer = GrowJpegBuffer;

    cinfo.image_width = JDIMENSION(job.width);
    cinfo.image_height = JDIMENSION(job.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job.quality, TRUE);
    if (job.grayscale)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        CopyRowTo24Bits(job.pixels + qsizetype(cinfo.next_scanline) * job.stride, row, job.width);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::free(row);

    // The bytes lie in our first buffer, or in the library's last one.
    if (output != first)
        std::free(first);
    job.output = output;
    job.outputSize = outputSize;
    return true;
}

} // namespace

QByteArray EncodeJpeg(const QImage& picture, const JpegSettings& settings) {
    // Snapshots are 32-bit already; other pictures are brought to 32 bits first. The encoder
    // copies each row to 24 bits as it goes, so no second picture is held.
    const QImage rgb =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    JpegEncodeJob job;
    job.pixels = reinterpret_cast<const QRgb*>(rgb.constBits());
    job.width = rgb.width();
    job.height = rgb.height();
    job.stride = rgb.bytesPerLine() / qsizetype(sizeof(QRgb));
    job.quality = settings.quality;
    job.grayscale = settings.grayscale;
    if (!RunJpegCompression(job))
        throw EJPEG(Messages::JpegError(job.errorCode), QString::fromLatin1(job.errorText));
    QByteArray bytes;
    try {
        bytes = QByteArray(reinterpret_cast<const char*>(job.output), qsizetype(job.outputSize));
    } catch (...) {
        std::free(job.output);
        throw;
    }
    std::free(job.output);
    return bytes;
}

void SaveJpegToFile(const QImage& picture, const JpegSettings& settings, const QString& fileName) {
    // The file is opened first, so that a name that cannot be written is told before any work.
    TReplacingFile file(fileName);
    const QByteArray bytes = EncodeJpeg(picture, settings);
    // The whole buffer in one write.
    if (file.Device().write(bytes) != bytes.size())
        throw EWriteError(Messages::StreamWriteError());
    file.Commit();
}
