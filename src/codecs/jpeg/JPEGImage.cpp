// The JPEG picture kind: every libjpeg call sits in one C-style function that owns the setjmp;
// the bitmap is wrapped around the decoded rows and errors are thrown once that function is done.
#include "codecs/jpeg/JPEGImage.h"

#include "base/DisplayDepth.h"
#include "base/Errors.h"
#include "codecs/jpeg/JpegErrorManager.h"

#include <QIODevice>
#include <QList>
#include <QtEndian>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kQuantizedColors = 236;

enum class JpegOutput { Rgb32, Indexed, Cmyk };

// What one run of the decoder is asked and gives back. It lives in the caller's frame, so its
// values survive the library's longjmp.
struct JpegDecodeJob {
    const unsigned char* data = nullptr;
    unsigned long size = 0;
    bool headerOnly = false;
    bool quantize = false;
    qint64 maxPixels = kMaxPicturePixels;
    int scaleDenom = 1;

    int errorCode = 0;                    // the library's message code after a fatal error
    char errorText[JMSG_LENGTH_MAX] = {}; // and its text
    char warningText[JMSG_LENGTH_MAX] = {}; // the first warning's text, after a decoding
    bool tooLarge = false; // the picture exceeds the budget or its memory cannot be had
    bool tooManyScans = false;
    int imageWidth = 0, imageHeight = 0; // the picture's size at full scale
    JpegOutput output = JpegOutput::Rgb32;
    bool adobeInverted = false; // CMYK stored inverted, as Adobe writes it
    int width = 0, height = 0;
    size_t stride = 0;
    unsigned char* pixels = nullptr; // rows from the top, malloc'ed; owned by the caller
    int colorCount = 0;
    int mapComponents = 0;
    unsigned char colormap[3][256] = {};
};

// Counts the scans and the blocks they decode while a file of several scans is taken in, and stops
// the decoding past either limit. The library calls it once for every row of blocks of every scan
// then, and also for the rows of output passes, which are not counted.
struct ScanGuard {
    jpeg_progress_mgr pub;
    bool absorbing = false; // only jpeg_start_decompress takes in the scans of a multi-scan file
    bool tripped = false;
    qint64 blocks = 0;
    qint64 maxBlocks = kJpegScanBlocks;
};

void MonitorScans(j_common_ptr common) {
    auto* guard = reinterpret_cast<ScanGuard*>(common->progress);
    if (!common->is_decompressor || !guard->absorbing)
        return;
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    // Once the scans are all in, jpeg_start_decompress may still run the quantizer's first pass.
    if (!jpeg_has_multiple_scans(cinfo) || jpeg_input_complete(cinfo))
        return;
    guard->blocks += qint64(cinfo->MCUs_per_row) * cinfo->blocks_in_MCU;
    if (cinfo->input_scan_number > kJpegMaxScans || guard->blocks > guard->maxBlocks) {
        guard->tripped = true;
        common->err->msg_code = 0;
        common->err->error_exit(common);
    }
}

// The bytes the library keeps beside the rows: for a file whose scans are all taken in before any
// row comes out, the coefficients of every block (64 of 2 bytes each); for two-pass colour
// quantization, the whole picture in red, green and blue.
uint64_t LibraryBytes(const jpeg_decompress_struct& cinfo) {
    uint64_t bytes = 0;
    if (cinfo.quantize_colors && cinfo.two_pass_quantize && cinfo.out_color_components == 3)
        bytes += uint64_t(cinfo.output_width) * cinfo.output_height * 3;
    if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo)))
        return bytes;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        const uint64_t rows = (uint64_t(comp.height_in_blocks) + comp.v_samp_factor - 1) /
                              comp.v_samp_factor * comp.v_samp_factor;
        const uint64_t columns = (uint64_t(comp.width_in_blocks) + comp.h_samp_factor - 1) /
                                 comp.h_samp_factor * comp.h_samp_factor;
        bytes += rows * columns * 128;
    }
    return bytes;
}

// Every libjpeg call of the reader, in one frame that holds nothing with a destructor, so that
// the library's longjmp skips no clean-up. Returns false on a fatal error or a picture too large.
bool RunJpegDecompression(JpegDecodeJob& job) {
    JpegErrorManager errors;
    ScanGuard guard;
    guard.pub.progress_monitor = MonitorScans;
    guard.maxBlocks = std::max<qint64>(kJpegScanBlocks, qint64(job.size) * kJpegScanBlocksPerByte);
    jpeg_decompress_struct cinfo;
    cinfo.err = InitJpegErrors(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(job.pixels);
        job.pixels = nullptr;
        job.errorCode = errors.messageCode;
        std::memcpy(job.errorText, errors.messageText, sizeof job.errorText);
        job.tooManyScans = guard.tripped;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &guard.pub;
    // Raises "Empty input file" itself for 0 bytes.
    jpeg_mem_src(&cinfo, job.data, job.size);
    jpeg_read_header(&cinfo, TRUE);
    job.imageWidth = int(cinfo.image_width);
    job.imageHeight = int(cinfo.image_height);
    // The picture's claimed size against the budget, before any of its memory is taken. The
    // memory figure is read once for this check and the one below.
    const qint64 available = MemoryAvailableNow();
    if (!FitsPixelBudget(cinfo.image_width, cinfo.image_height, 1, job.maxPixels, available)) {
        jpeg_destroy_decompress(&cinfo);
        job.tooLarge = true;
        return false;
    }
    if (job.headerOnly) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }

    // The library's defaults stay, except for the layout of the output and the quantizer.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        cinfo.out_color_space = JCS_CMYK;
        job.output = JpegOutput::Cmyk;
        job.adobeInverted = cinfo.saw_Adobe_marker;
    } else if (cinfo.num_components == 1 || job.quantize) {
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = kQuantizedColors;
        job.output = JpegOutput::Indexed;
    } else {
        // Red, green and blue laid out as a Format_RGB32 word, alpha set to 0xFF.
        cinfo.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    }

    if (job.scaleDenom > 1) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = unsigned(job.scaleDenom);
    }

    jpeg_calc_output_dimensions(&cinfo);
    const uint64_t width = cinfo.output_width, height = cinfo.output_height;
    const uint64_t bytesPerPixel = job.output == JpegOutput::Indexed ? 1 : 4;
    const uint64_t stride = (width * bytesPerPixel + 3) / 4 * 4;
    // The rows and, for a file of several scans, the coefficients the library keeps meanwhile.
    const bool fits = available < 0 || stride * height + LibraryBytes(cinfo) <= uint64_t(available);
    if (width == 0 || height == 0 || uint64_t(cinfo.output_components) > bytesPerPixel || !fits ||
        stride > uint64_t(INT_MAX)) {
        jpeg_destroy_decompress(&cinfo);
        job.tooLarge = true;
        return false;
    }
    // Every row is written by the library (it makes up the rows of a file cut short), so the
    // memory is cleared first only where rows end in padding.
    const bool padded = stride != width * bytesPerPixel;
    job.pixels = static_cast<unsigned char*>(padded ? std::calloc(size_t(height), size_t(stride))
                                                    : std::malloc(size_t(height * stride)));
    if (!job.pixels) {
        jpeg_destroy_decompress(&cinfo);
        job.tooLarge = true;
        return false;
    }
    job.width = int(width);
    job.height = int(height);
    job.stride = size_t(stride);

    guard.absorbing = true;
    jpeg_start_decompress(&cinfo);
    guard.absorbing = false;
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
        JDIMENSION count = std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
        for (JDIMENSION r = 0; r < count; ++r)
            rows[r] = job.pixels + size_t(cinfo.output_scanline + r) * job.stride;
        if (jpeg_read_scanlines(&cinfo, rows, count) == 0)
            break; // a memory source never suspends; this only guards the loop
    }
    if (job.output == JpegOutput::Indexed) {
        job.colorCount = std::min(cinfo.actual_number_of_colors, 256);
        job.mapComponents = std::min(cinfo.out_color_components, 3);
        for (int c = 0; c < job.mapComponents; ++c)
            std::memcpy(job.colormap[c], cinfo.colormap[c], size_t(job.colorCount));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::memcpy(job.warningText, errors.warningText, sizeof job.warningText);
    return true;
}

JpegDecodeJob MakeJob(QByteArrayView data) {
    JpegDecodeJob job;
    job.data = reinterpret_cast<const unsigned char*>(data.data());
    job.size = static_cast<unsigned long>(data.size());
    return job;
}

void ThrowJobError(const JpegDecodeJob& job) {
    if (job.tooLarge)
        throw EOutOfMemory(Messages::OutOfMemory());
    if (job.tooManyScans)
        throw EJPEG(JpegTooManyScans());
    throw EJPEG(Messages::JpegError(job.errorCode), QString::fromLatin1(job.errorText));
}

// CMYK pixels to red, green and blue in place. Adobe writes the inks inverted (0 = full ink).
void ConvertCmykRows(JpegDecodeJob& job) {
    for (int y = 0; y < job.height; ++y) {
        unsigned char* p = job.pixels + size_t(y) * job.stride;
        for (int x = 0; x < job.width; ++x, p += 4) {
            int c = p[0], m = p[1], yl = p[2], k = p[3];
            if (!job.adobeInverted) {
                c = 255 - c;
                m = 255 - m;
                yl = 255 - yl;
                k = 255 - k;
            }
            const QRgb rgb = qRgb(c * k / 255, m * k / 255, yl * k / 255);
            std::memcpy(p, &rgb, 4);
        }
    }
}

} // namespace

QString JpegTooManyScans() {
    return QStringLiteral("JPEG image has too many scans");
}

QImage DecodeJpeg(QByteArrayView data, bool quantize, qint64 maxPixels, int scaleDenom,
                  QString* warning) {
    JpegDecodeJob job = MakeJob(data);
    job.quantize = quantize;
    job.maxPixels = maxPixels;
    job.scaleDenom = scaleDenom == 2 || scaleDenom == 4 || scaleDenom == 8 ? scaleDenom : 1;
    if (!RunJpegDecompression(job))
        ThrowJobError(job);
    if (warning)
        *warning = QString::fromLatin1(job.warningText);

    if (job.output == JpegOutput::Cmyk)
        ConvertCmykRows(job);
    const QImage::Format format =
        job.output == JpegOutput::Indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32;
    // The image takes over the rows; they are freed with its last copy.
    QImage image(job.pixels, job.width, job.height, qsizetype(job.stride), format, std::free,
                 job.pixels);
    if (image.isNull()) {
        std::free(job.pixels);
        throw EOutOfMemory(Messages::OutOfMemory());
    }
    if (job.output == JpegOutput::Indexed) {
        QList<QRgb> table(job.colorCount);
        for (int i = 0; i < job.colorCount; ++i)
            table[i] = job.mapComponents == 1
                           ? qRgb(job.colormap[0][i], job.colormap[0][i], job.colormap[0][i])
                           : qRgb(job.colormap[0][i], job.colormap[1][i], job.colormap[2][i]);
        image.setColorTable(table);
    } else if (job.output == JpegOutput::Cmyk && quantize) {
        return image.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    }
    return image;
}

QSize CheckJpegHeader(QByteArrayView data, qint64 maxPixels) {
    JpegDecodeJob job = MakeJob(data);
    job.headerOnly = true;
    job.maxPixels = maxPixels;
    if (!RunJpegDecompression(job))
        ThrowJobError(job);
    return QSize(job.imageWidth, job.imageHeight);
}

void TJPEGImage::LoadFromStream(QIODevice& stream) {
    QByteArray data = stream.readAll();
    const QSize size = data.isEmpty() ? QSize(0, 0) : CheckJpegHeader(data);
    FData = std::move(data);
    FSize = size;
}

QImage TJPEGImage::AssignToBitmap() const {
    return DecodeJpeg(FData, DisplayDepth() <= 8);
}

QImage TJPEGImage::AssignToBitmap(QString& warning) const {
    return DecodeJpeg(FData, DisplayDepth() <= 8, kMaxPicturePixels, 1, &warning);
}
