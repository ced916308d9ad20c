// libjpeg called directly, with no code of the program's own in between: the tests and the
// benchmarks make their JPEG fixtures with it and hold the program's writer and decoder against it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

struct DirectJpegOptions {
    int quality = 75;
    bool grayscale = false;   // jpeg_set_colorspace(JCS_GRAYSCALE) after the defaults
    bool fullChroma = false;  // no chroma subsampling
    bool progressive = false; // jpeg_simple_progression after the rest
};

// Compresses rows of `components` bytes per pixel, `stride` bytes apart, in colour space `space`
// with the library's defaults and the options; the file's bytes go to `out` when it is given.
// Returns the file's size.
inline size_t DirectJpegEncode(const unsigned char* pixels, int width, int height, int stride,
                               int components, J_COLOR_SPACE space,
                               const DirectJpegOptions& options, QByteArray* out = nullptr) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.grayscale)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    if (options.fullChroma)
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    if (options.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels) + size_t(cinfo.next_scanline) * size_t(stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (out)
        *out = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return size;
}

// A picture's pixels as red, green, blue.
inline QByteArray DirectJpegEncode(const QImage& picture, const DirectJpegOptions& options) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    DirectJpegEncode(rgb.constBits(), rgb.width(), rgb.height(), int(rgb.bytesPerLine()), 3,
                     JCS_RGB, options, &bytes);
    return bytes;
}

// libjpeg's own decode of `bytes` into `space` pixels at 1 / `denom` of the size: the reference the
// program's decoder is held against, and the floor its benchmarks compare with.
class DirectJpegDecoder {
public:
    DirectJpegDecoder(const QByteArray& bytes, J_COLOR_SPACE space, unsigned denom = 1) {
        FInfo.err = jpeg_std_error(&FError);
        jpeg_create_decompress(&FInfo);
        jpeg_mem_src(&FInfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&FInfo, TRUE);
        FInfo.out_color_space = space;
        FInfo.scale_num = 1;
        FInfo.scale_denom = denom;
        jpeg_start_decompress(&FInfo);
    }
    ~DirectJpegDecoder() { jpeg_destroy_decompress(&FInfo); }
    DirectJpegDecoder(const DirectJpegDecoder&) = delete;
    DirectJpegDecoder& operator=(const DirectJpegDecoder&) = delete;

    int Width() const { return int(FInfo.output_width); }
    int Height() const { return int(FInfo.output_height); }
    int Components() const { return FInfo.output_components; }

    // Reads every row into `pixels`, `stride` bytes apart, and ends the decode.
    void ReadRows(unsigned char* pixels, size_t stride) {
        while (FInfo.output_scanline < FInfo.output_height) {
            JSAMPROW row = pixels + stride * FInfo.output_scanline;
            jpeg_read_scanlines(&FInfo, &row, 1);
        }
        jpeg_finish_decompress(&FInfo);
    }

private:
    jpeg_decompress_struct FInfo;
    jpeg_error_mgr FError;
};
