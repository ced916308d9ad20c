// Reads a binary PPM (P6, maxval 255) into a 32-bit picture, as the snapshot holds it: the input
// of the whole-process tools that the side-by-side scripts time against ImageMagick.
#pragma once

#include "base/LargeMemory.h"

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace ppm_detail {
// The header's numbers, skipping white space and comments; consumes one byte after the number.
inline bool ReadNumber(const uint8_t*& at, const uint8_t* end, int& value) {
    while (at < end && (*at == '#' || *at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) {
        if (*at == '#')
            while (at < end && *at != '\n')
                ++at;
        if (at < end)
            ++at;
    }
    if (at == end || *at < '0' || *at > '9')
        return false;
    value = 0;
    for (; at < end && *at >= '0' && *at <= '9'; ++at) {
        if (value > 100000000)
            return false;
        value = value * 10 + (*at - '0');
    }
    if (at == end)
        return false;
    ++at;
    return true;
}

// One row of red, green, blue bytes into 0xffRRGGBB pixels. All but the last pixel are read as
// a 4-byte word, whose byte-swapped top three bytes are the pixel's channels in place.
inline void ConvertRowPlain(const uint8_t* in, QRgb* out, int width) {
    int x = 0;
    for (; x + 1 < width; ++x, in += 3) {
        uint32_t word;
        std::memcpy(&word, in, 4);
        out[x] = 0xFF000000u | (__builtin_bswap32(word) >> 8);
    }
    if (x < width)
        out[x] = qRgb(in[0], in[1], in[2]);
}

#if defined(__x86_64__) || defined(__i386__)
// The same, four pixels at a time with one byte shuffle. It reads 16 bytes for every 12 it uses,
// so it leaves the last two pixels or more to the plain loop.
__attribute__((target("ssse3"))) inline void ConvertRowSsse3(const uint8_t* in, QRgb* out,
                                                             int width) {
    const __m128i shuffle = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    int x = 0;
    for (; x + 6 <= width; x += 4, in += 12) {
        const __m128i rgb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_shuffle_epi8(rgb, shuffle), opaque));
    }
    ConvertRowPlain(in, out + x, width - x);
}
#endif

inline void ConvertRow(const uint8_t* in, QRgb* out, int width) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3)
        return ConvertRowSsse3(in, out, width);
#endif
    ConvertRowPlain(in, out, width);
}

// Reads `size` bytes at `offset`, however many calls that takes.
inline bool ReadWhole(int fd, uint8_t* to, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, to, size, offset);
        if (got <= 0)
            return false;
        to += got;
        size -= size_t(got);
        offset += got;
    }
    return true;
}
} // namespace ppm_detail

// A null picture when the file cannot be read as a binary PPM. The rows are read a few at a time
// into a small buffer that stays in the cache and converted from there into a picture in large
// pages (LargeMemory): reading the input costs little beside the work that is timed.
inline QImage ReadPpm(const char* name) {
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    QImage picture;
    uint8_t head[4096];
    const ssize_t headSize = ::fstat(fd, &info) == 0 ? ::pread(fd, head, sizeof head, 0) : -1;
    if (headSize > 2) {
        const uint8_t* at = head;
        const uint8_t* end = head + headSize;
        int width = 0, height = 0, maxval = 0;
        const bool magic = at[0] == 'P' && at[1] == '6';
        at += 2;
        const bool header = magic && ppm_detail::ReadNumber(at, end, width) &&
                            ppm_detail::ReadNumber(at, end, height) &&
                            ppm_detail::ReadNumber(at, end, maxval) && maxval == 255 &&
                            width > 0 && height > 0;
        const off_t start = at - head;
        const size_t rowBytes = size_t(width) * 3;
        if (header && size_t(info.st_size - start) / rowBytes >= size_t(height))
            picture = LargeMemory::Image(width, height, QImage::Format_RGB32);
        // About 96 KB of rows at a time, and 16 bytes to spare for the shuffle's reads.
        const int rowsAtOnce = picture.isNull() ? 1 : int(std::max<size_t>(1, 98304 / rowBytes));
        std::vector<uint8_t> buffer(picture.isNull() ? 0 : rowsAtOnce * rowBytes + 16);
        for (int y = 0; y < height && !picture.isNull(); y += rowsAtOnce) {
            const int rows = std::min(rowsAtOnce, height - y);
            if (!ppm_detail::ReadWhole(fd, buffer.data(), rows * rowBytes,
                                       start + off_t(y) * off_t(rowBytes))) {
                picture = QImage();
                break;
            }
            for (int k = 0; k < rows; ++k)
                ppm_detail::ConvertRow(buffer.data() + k * rowBytes,
                                       reinterpret_cast<QRgb*>(picture.scanLine(y + k)), width);
        }
    }
    ::close(fd);
    return picture;
}
